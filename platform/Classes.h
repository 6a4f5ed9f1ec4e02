// Objects, components, ownership and weak references.
//
// Every scene object is a TComponent owned by the main window. Destroying a
// component takes it out of the game at once: it leaves its owner and its
// parent, its name is free again and every Ref<> to it reads as empty. The
// memory itself is released when the outermost game event has returned
// (see DeletionScope), so a handler that destroys the very person whose step
// is running never leaves that step running on freed memory.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vesk {

class PropertyTable;

// The kind of an object's own class, set by that class's constructor, so that
// hot paths ask "what is this" in one compare instead of comparing class
// names. The scene kit's classes are listed here beside the platform's. Each
// kind names exactly one class: an object whose class sets no kind of its own
// (a descendant keeping its base's) is of kind Other, and the name tests
// decide for it.
enum class TClassKind : std::uint8_t {
  Other,
  Component,
  Control,
  WinControl,
  Panel,
  Shape,
  Image,
  Label,
  StatusBar,
  ListBox,
  Form,
  Timer,
  ApplicationEvents,
  VeskObject,
  VeskWall,
  VeskHiddenWall,
  VeskDoor,
  VeskPortal,
  VeskSpikes,
  VeskTrigger,
  VeskItem,
  VeskPerson,
  VeskBadguy,
  Vesk,
};

// The class name of a kind ("TVeskWall"); empty for Other. The text lives as
// long as the program, so lists can refer to it instead of copying it.
namespace detail {
const std::string* MakeKindNames();
}
inline const std::string& KindClassName(TClassKind kind) {
  static const std::string* names = detail::MakeKindNames();
  return names[static_cast<std::size_t>(kind)];
}
// True for the kinds whose classes derive from TControl.
constexpr bool KindIsControl(TClassKind kind) {
  return kind != TClassKind::Other && kind != TClassKind::Component && kind != TClassKind::Timer &&
         kind != TClassKind::ApplicationEvents;
}

// True for the kinds whose classes derive from TWinControl.
constexpr bool KindIsWinControl(TClassKind kind) {
  return kind == TClassKind::WinControl || kind == TClassKind::Panel || kind == TClassKind::StatusBar ||
         kind == TClassKind::ListBox || kind == TClassKind::Form;
}

namespace detail {
// By slot: the serial of the object living there, 0 for a free slot. Slot 0
// holds a serial no object has, for tokens of no object. The current table
// is never freed, so objects that outlive static destruction can still end.
inline std::uint64_t firstLifeSerials[1] = {~std::uint64_t{0}};
inline std::uint64_t* lifeSerials = firstLifeSerials;
// How many objects have ended their lives so far: a list that saw every one
// of its objects alive at some count knows them all alive while it stands.
inline std::uint64_t lifeEnds = 0;
}  // namespace detail

// A handle on an object's life: it reads as alive until the object is
// destroyed, and never again afterwards, even when a new object takes the old
// one's place in memory. The game runs on one thread, so this is plain data
// checked against one table, no atomic counting.
class LifeToken {
 public:
  LifeToken() = default;
  bool Alive() const { return detail::lifeSerials[slot_] == (std::uint64_t{serialHigh_} << 32 | serialLow_); }

 private:
  friend class TObject;
  LifeToken(std::uint32_t slot, std::uint64_t serial)
      : slot_(slot),
        serialLow_(static_cast<std::uint32_t>(serial)),
        serialHigh_(static_cast<std::uint32_t>(serial >> 32)) {}
  // Three words, not a word and a wide one: list entries hold a token each.
  std::uint32_t slot_ = 0;
  std::uint32_t serialLow_ = 0, serialHigh_ = 0;  // 0: no object
};

// ASCII case-insensitive equality, the rule for class names and list look-ups.
bool SameTextAscii(std::string_view a, std::string_view b);
// The platform's case-insensitive ordering of texts (ASCII letters folded).
int CompareTextAscii(std::string_view a, std::string_view b);

class TObject {
 public:
  TObject();
  virtual ~TObject();
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;

  // The name of the object's own class, e.g. "TVeskWall".
  virtual const char* ClassName() const = 0;
  // True when the own class name equals `name`, ignoring ASCII letter case.
  // A descendant never matches its ancestor's name.
  bool ClassNameIs(std::string_view name) const;
  // The published properties of the object's class, by name.
  virtual const PropertyTable& Properties() const;

  // The kind of the object's own class (see TClassKind). Not to be asked
  // while the object is being constructed: the answer is kept from the first
  // question on.
  TClassKind Kind() const {
    if (!kindChecked_) CheckKind();
    return kind_;
  }

  // Liveness token: stops reading as alive when the object is destroyed.
  LifeToken Life() const { return LifeToken(slot_, serial_); }
  bool Destroyed() const { return !Life().Alive(); }

 protected:
  // Ends the object's life for every Ref<> at once.
  void EndLife();
  // Each class with a kind of its own sets it first thing in its constructor.
  void SetKind(TClassKind kind) {
    kind_ = kind;
    kindChecked_ = false;
  }

 private:
  // Once per object, when the class is complete: a kind set by a base class
  // only is no kind of this class.
  void CheckKind() const;

  std::uint64_t serial_ = 0;
  std::uint32_t slot_ = 0;
  mutable TClassKind kind_ = TClassKind::Other;
  mutable bool kindChecked_ = false;
};

// dynamic_cast<T*>(object) for a class T of kind `own` from which no class
// with a kind of its own derives: an object whose class has another kind of
// its own is of that very class, not a T, so only kind Other needs the cast.
template <class T, class From>
T* CastByKind(From* object, TClassKind own) {
  if (!object) return nullptr;
  const TClassKind kind = object->Kind();
  if (kind == own) return static_cast<T*>(object);
  return kind == TClassKind::Other ? dynamic_cast<T*>(object) : nullptr;
}

// A reference that becomes empty when its object is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(T* object) { Reset(object); }  // NOLINT: implicit on purpose, like a pointer
  void Reset(T* object) {
    object_ = object;
    token_ = object ? object->Life() : LifeToken();
  }
  T* get() const { return token_.Alive() ? object_ : nullptr; }
  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  operator T*() const { return get(); }  // NOLINT

 private:
  T* object_ = nullptr;
  LifeToken token_;
};

class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;

  const char* ClassName() const override { return "TComponent"; }
  const PropertyTable& Properties() const override;

  // Components come and go by the thousand (a level's walls, a box's
  // objects): their memory comes from a pool of its own (see Classes.cpp).
  static void* operator new(std::size_t size);
  static void operator delete(void* memory, std::size_t size) noexcept;

  const std::string& Name() const { return name_; }
  void SetName(const std::string& name) { name_ = name; }

  TComponent* Owner() const { return owner_; }
  int ComponentCount() const { return static_cast<int>(components_.size()); }
  TComponent* Components(int index) const { return components_[static_cast<std::size_t>(index)]; }

  // Takes the component out of the game now (see the file comment). Owned
  // components go first, the last one first. Destroying twice does nothing.
  void Destroy();

 protected:
  // Called first by Destroy, while the object is still whole.
  virtual void BeforeDestruction() {}

 private:
  void InsertComponent(TComponent* component);
  void RemoveComponent(TComponent* component);

  std::string name_;
  TComponent* owner_ = nullptr;
  std::vector<TComponent*> components_;
  // While Destroy takes the owned components out: one that leaves now (a
  // child control going with its parent) keeps its entry, and the rest of
  // Destroy skips it, so taking out a form of thousands stays linear.
  bool destroying_ = false;

 public:
  std::int32_t Tag = 0;  // here, beside the flag, where it costs no room
};

// Destroy(obj) for possibly empty references: the scripts' "if it still exists".
inline void FreeAndNil(TComponent* component) {
  if (component) component->Destroy();
}

// While a scope is open, destroyed components are kept in memory; the
// outermost scope releases them when it closes. Every entry from the outside
// (a key, a tick, a click, a script command) opens one.
class DeletionScope {
 public:
  DeletionScope();
  ~DeletionScope();
  DeletionScope(const DeletionScope&) = delete;
  DeletionScope& operator=(const DeletionScope&) = delete;
  // Releases what is pending when no scope is open (used at shutdown).
  static void ReleasePending();
};

}  // namespace vesk
