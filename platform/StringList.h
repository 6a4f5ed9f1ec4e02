// An ordered list of entries, each a text and an object reference. Object
// references are weak: an entry whose object has been destroyed reads as
// having no object, so a list built before a handler ran never hands out a
// destroyed object.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/Classes.h"
#include "platform/SceneIndex.h"

namespace vesk {

class TStringList {
 public:
  TStringList() = default;

  int Count() const { return static_cast<int>(entries_.size()); }
  void Add(const std::string& text) { AddObject(text, nullptr); }
  void AddObject(const std::string& text, TObject* object);
  // Appends the object with its class name as the text. The scene lists are
  // built this way on every step, so the name of a known kind is shared, not
  // copied.
  void AddClassEntry(TObject* object) { AddClassEntry(object, object->Kind()); }
  // The same for an object whose kind the caller has asked already.
  void AddClassEntry(TObject* object, TClassKind kind) {
    if (kind == TClassKind::Other) return AddKindless(object);
    entries_.push_back(Entry{object, object->Life(), kind, NoText});
    aliveAt_ = LivesUnknown;
    source_ = nullptr;
  }
  // AddClassEntry for each object, in order, whose kind has its bit
  // (1 << kind) in `kinds`, and for each kindless one for which
  // kindless(object) holds. A scene list is built this way.
  template <class Object, class Kindless>
  void AddClassEntries(std::span<Object* const> objects, std::uint32_t kinds, Kindless kindless) {
    entries_.reserve(entries_.size() + objects.size());
    for (Object* object : objects) {
      const TClassKind kind = object->Kind();
      if (kinds >> static_cast<unsigned>(kind) & 1u)
        entries_.push_back(Entry{object, object->Life(), kind, NoText});
      else if (kind == TClassKind::Other && kindless(*object))
        AddKindless(object);
    }
    aliveAt_ = LivesUnknown;
    source_ = nullptr;
  }
  // A scene list names the index it was built from, all of that parent's
  // children of the kinds it collects, in its order. While the index's
  // revision stands, the list holds exactly those children still there, and
  // a search of the index answers for the list. Any later entry, sort or
  // clearing forgets the index.
  void SetSceneSource(const SceneIndex* index) {
    source_ = index;
    sourceRevision_ = index ? index->Revision() : 0;
  }
  bool BuiltFrom(const SceneIndex* index) const {
    return index && source_ == index && sourceRevision_ == index->Revision();
  }
  const std::string& Strings(int index) const { return Text(entries_.at(static_cast<std::size_t>(index))); }
  void SetString(int index, const std::string& text);
  // The entry's object, or null when it has none or it has been destroyed.
  TObject* Objects(int index) const {
    const Entry& entry = entries_.at(static_cast<std::size_t>(index));
    return entry.token.Alive() ? entry.object : nullptr;
  }
  // The kind of the entry's object (Other when it has none); an object's kind
  // never changes, so the entry keeps it and a scan need not visit the object.
  TClassKind Kinds(int index) const { return entries_.at(static_cast<std::size_t>(index)).kind; }
  // Calls visit(object, kind) for each entry whose object is alive, whose
  // kind has its bit (1 << kind) in `kinds` and for which test(object, kind)
  // holds, in list order; the count is read again before each entry. The
  // test must end no object's life; the visit may. The scan of a step: the
  // kind is asked first, from the entry itself, and while no object has
  // ended its life since every entry was last seen alive, no entry's life
  // is asked at all.
  template <class Test, class Visit>
  void ForEachObject(std::uint32_t kinds, Test test, Visit visit) const {
    if (aliveAt_ != detail::lifeEnds && aliveAt_ != NotAllAlive) NoteAllAlive();
    bool allAlive = aliveAt_ == detail::lifeEnds;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      const Entry& entry = entries_[i];
      if (!(kinds >> static_cast<unsigned>(entry.kind) & 1u)) continue;
      if (!allAlive && !entry.token.Alive()) continue;
      if (!test(*entry.object, entry.kind)) continue;
      visit(*entry.object, entry.kind);
      allAlive = aliveAt_ == detail::lifeEnds;
    }
  }
  // Index of the first entry whose text equals `text` ignoring ASCII case, or -1.
  int IndexOf(const std::string& text) const;
  // Sorts by text with the case-insensitive comparison; equal texts keep their order.
  void Sort();
  // Empties the list; the room it had stays for the next entries.
  void Clear() {
    entries_.clear();
    texts_.clear();
    aliveAt_ = detail::lifeEnds;
    source_ = nullptr;
  }
  void Reserve(int count) { entries_.reserve(static_cast<std::size_t>(count)); }
  std::vector<std::string> Texts() const;

 private:
  void AddKindless(TObject* object);
  static constexpr std::int32_t NoText = -1;
  // Plain data, so that a list is built and dropped without a word per entry.
  struct Entry {
    TObject* object = nullptr;
    LifeToken token;
    TClassKind kind = TClassKind::Other;
    std::int32_t text = NoText;  // index into texts_; NoText: the class name of `kind`
  };
  const std::string& Text(const Entry& entry) const {
    return entry.text == NoText ? KindClassName(entry.kind) : texts_[static_cast<std::size_t>(entry.text)];
  }
  std::int32_t AddText(const std::string& text);
  // Sets aliveAt_ to now when every entry's object is alive, else to
  // NotAllAlive: a dead entry stays dead.
  void NoteAllAlive() const;
  // Counts never reached: some entry's object is dead; not yet looked at.
  static constexpr std::uint64_t NotAllAlive = ~std::uint64_t{0};
  static constexpr std::uint64_t LivesUnknown = NotAllAlive - 1;
  std::vector<Entry> entries_;
  std::vector<std::string> texts_;  // the entries' own texts
  // A count of ended lives (detail::lifeEnds) at which every entry's object
  // was alive: while the count stands there, all still are.
  mutable std::uint64_t aliveAt_ = detail::lifeEnds;
  // Compared, never followed: revisions are never reused (see SceneIndex).
  const SceneIndex* source_ = nullptr;
  std::uint64_t sourceRevision_ = 0;
};

}  // namespace vesk
