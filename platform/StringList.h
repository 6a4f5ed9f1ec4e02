// An ordered list of entries, each a text and an object reference. Object
// references are weak: an entry whose object has been destroyed reads as
// having no object, so a list built before a handler ran never hands out a
// destroyed object.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Classes.h"

namespace vesk {

class TStringList {
 public:
  TStringList() = default;
  TStringList(const TStringList& other);
  TStringList& operator=(const TStringList& other);
  TStringList(TStringList&&) noexcept = default;
  TStringList& operator=(TStringList&&) noexcept = default;

  int Count() const { return static_cast<int>(entries_.size()); }
  void Add(const std::string& text) { AddObject(text, nullptr); }
  void AddObject(const std::string& text, TObject* object);
  // Appends the object with its class name as the text. The scene lists are
  // built this way on every step, so the name of a known kind is shared, not
  // copied.
  void AddClassEntry(TObject* object) {
    const TClassKind kind = object->Kind();
    if (kind == TClassKind::Other) return AddKindless(object);
    Entry& entry = entries_.emplace_back();
    entry.object = object;
    entry.token = object->Life();
    entry.kind = kind;
  }
  const std::string& Strings(int index) const { return entries_.at(static_cast<std::size_t>(index)).Text(); }
  void SetString(int index, const std::string& text);
  // The entry's object, or null when it has none or it has been destroyed.
  TObject* Objects(int index) const {
    const Entry& entry = entries_.at(static_cast<std::size_t>(index));
    return entry.token.Alive() ? entry.object : nullptr;
  }
  // The kind of the entry's object (Other when it has none); an object's kind
  // never changes, so the entry keeps it and a scan need not visit the object.
  TClassKind Kinds(int index) const { return entries_.at(static_cast<std::size_t>(index)).kind; }
  // Calls visit(object, kind) for each entry whose object is alive, in list
  // order; the count is read again before each entry. The scan of a step.
  template <class Visit>
  void ForEachObject(Visit visit) const {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      const Entry& entry = entries_[i];
      if (entry.token.Alive()) visit(*entry.object, entry.kind);
    }
  }
  // Index of the first entry whose text equals `text` ignoring ASCII case, or -1.
  int IndexOf(const std::string& text) const;
  // Sorts by text with the case-insensitive comparison; equal texts keep their order.
  void Sort();
  // Empties the list; the room it had stays for the next entries.
  void Clear() { entries_.clear(); }
  void Reserve(int count) { entries_.reserve(static_cast<std::size_t>(count)); }
  std::vector<std::string> Texts() const;

 private:
  void AddKindless(TObject* object);
  struct Entry {
    std::unique_ptr<std::string> owned;  // the text; when null, the class name of `kind`
    TObject* object = nullptr;
    LifeToken token;
    TClassKind kind = TClassKind::Other;
    const std::string& Text() const { return owned ? *owned : KindClassName(kind); }
  };
  std::vector<Entry> entries_;
};

}  // namespace vesk
