#include "platform/StringList.h"

#include <algorithm>

namespace vesk {

TStringList::TStringList(const TStringList& other) { *this = other; }

TStringList& TStringList::operator=(const TStringList& other) {
  if (this == &other) return *this;
  std::vector<Entry> copy;
  copy.reserve(other.entries_.size());
  for (const Entry& entry : other.entries_) {
    Entry& added = copy.emplace_back();
    if (entry.owned) added.owned = std::make_unique<std::string>(*entry.owned);
    added.object = entry.object;
    added.token = entry.token;
    added.kind = entry.kind;
  }
  entries_ = std::move(copy);
  aliveAt_ = other.aliveAt_;
  return *this;
}

void TStringList::AddObject(const std::string& text, TObject* object) {
  Entry& entry = entries_.emplace_back();
  entry.owned = std::make_unique<std::string>(text);
  entry.object = object;
  if (object) {
    entry.token = object->Life();
    entry.kind = object->Kind();
  }
  aliveAt_ = LivesUnknown;
}

void TStringList::NoteAllAlive() const {
  for (const Entry& entry : entries_)
    if (!entry.token.Alive()) {
      aliveAt_ = NotAllAlive;
      return;
    }
  aliveAt_ = detail::lifeEnds;
}

void TStringList::AddKindless(TObject* object) { AddObject(object->ClassName(), object); }

void TStringList::SetString(int index, const std::string& text) {
  Entry& entry = entries_.at(static_cast<std::size_t>(index));
  if (entry.owned)
    *entry.owned = text;
  else
    entry.owned = std::make_unique<std::string>(text);
}

int TStringList::IndexOf(const std::string& text) const {
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (SameTextAscii(entries_[i].Text(), text)) return static_cast<int>(i);
  return -1;
}

void TStringList::Sort() {
  std::stable_sort(entries_.begin(), entries_.end(),
                   [](const Entry& a, const Entry& b) { return CompareTextAscii(a.Text(), b.Text()) < 0; });
}

std::vector<std::string> TStringList::Texts() const {
  std::vector<std::string> texts;
  texts.reserve(entries_.size());
  for (const Entry& entry : entries_) texts.push_back(entry.Text());
  return texts;
}

}  // namespace vesk
