#include "platform/StringList.h"

#include <algorithm>

namespace vesk {

void TStringList::AddObject(const std::string& text, TObject* object) {
  Entry entry;
  entry.text = text;
  entry.object = object;
  if (object) entry.token = object->LifeToken();
  entries_.push_back(std::move(entry));
}

TObject* TStringList::Objects(int index) const {
  const Entry& entry = entries_.at(static_cast<std::size_t>(index));
  if (!entry.object || entry.token.expired()) return nullptr;
  return entry.object;
}

int TStringList::IndexOf(const std::string& text) const {
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (SameTextAscii(entries_[i].text, text)) return static_cast<int>(i);
  return -1;
}

void TStringList::Sort() {
  std::stable_sort(entries_.begin(), entries_.end(),
                   [](const Entry& a, const Entry& b) { return CompareTextAscii(a.text, b.text) < 0; });
}

std::vector<std::string> TStringList::Texts() const {
  std::vector<std::string> texts;
  texts.reserve(entries_.size());
  for (const Entry& entry : entries_) texts.push_back(entry.text);
  return texts;
}

}  // namespace vesk
