/*
 * Keeps the entries apart from their texts: an entry holds an index into texts_, or NoText for a
 * shared class name, and Text() turns either into a string. Sorting moves the entries alone, so
 * the indices stay valid.
 */
#include "platform/StringList.h"

#include <algorithm>

namespace vesk {

std::int32_t TStringList::AddText(const std::string& text) {
  texts_.push_back(text);
  return static_cast<std::int32_t>(texts_.size() - 1);
}

void TStringList::AddObject(const std::string& text, TObject* object) {
  const std::int32_t index = AddText(text);
  Entry& entry = entries_.emplace_back();
  entry.text = index;
  entry.object = object;
  if (object) {
    entry.token = object->Life();
    entry.kind = object->Kind();
  }
  // The count was taken without this entry, so the next ForEachObject has to look at the tokens
  // again.
  aliveAt_ = LivesUnknown;
  source_ = nullptr;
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
  // A shared class name must not be overwritten, so such an entry is given a text of its own.
  if (entry.text != NoText)
    texts_[static_cast<std::size_t>(entry.text)] = text;
  else
    entry.text = AddText(text);
}

int TStringList::IndexOf(const std::string& text) const {
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (SameTextAscii(Text(entries_[i]), text)) return static_cast<int>(i);
  return -1;
}

void TStringList::Sort() {
  // A sorted list no longer follows the index's order.
  source_ = nullptr;
  std::stable_sort(entries_.begin(), entries_.end(),
                   [this](const Entry& a, const Entry& b) { return CompareTextAscii(Text(a), Text(b)) < 0; });
}

std::vector<std::string> TStringList::Texts() const {
  std::vector<std::string> texts;
  texts.reserve(entries_.size());
  for (const Entry& entry : entries_) texts.push_back(Text(entry));
  return texts;
}

}  // namespace vesk
