// An ordered list of entries, each a text and an object reference. Object
// references are weak: an entry whose object has been destroyed reads as
// having no object, so a list built before a handler ran never hands out a
// destroyed object.
#pragma once

#include <string>
#include <vector>

#include "platform/Classes.h"

namespace vesk {

class TStringList {
 public:
  int Count() const { return static_cast<int>(entries_.size()); }
  void Add(const std::string& text) { AddObject(text, nullptr); }
  void AddObject(const std::string& text, TObject* object);
  const std::string& Strings(int index) const { return entries_.at(static_cast<std::size_t>(index)).text; }
  void SetString(int index, const std::string& text) { entries_.at(static_cast<std::size_t>(index)).text = text; }
  // The entry's object, or null when it has none or it has been destroyed.
  TObject* Objects(int index) const;
  // Index of the first entry whose text equals `text` ignoring ASCII case, or -1.
  int IndexOf(const std::string& text) const;
  // Sorts by text with the case-insensitive comparison; equal texts keep their order.
  void Sort();
  void Clear() { entries_.clear(); }
  std::vector<std::string> Texts() const;

 private:
  struct Entry {
    std::string text;
    TObject* object = nullptr;
    std::weak_ptr<void> token;
  };
  std::vector<Entry> entries_;
};

}  // namespace vesk
