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

  // Liveness token: expires when the object is destroyed.
  std::weak_ptr<void> LifeToken() const { return life_; }
  bool Destroyed() const { return !life_; }

 protected:
  // Ends the object's life for every Ref<> at once.
  void EndLife() { life_.reset(); }

 private:
  std::shared_ptr<void> life_;
};

// A reference that becomes empty when its object is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(T* object) { Reset(object); }  // NOLINT: implicit on purpose, like a pointer
  void Reset(T* object) {
    object_ = object;
    token_ = object ? object->LifeToken() : std::weak_ptr<void>();
  }
  T* get() const { return token_.expired() ? nullptr : object_; }
  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  operator T*() const { return get(); }  // NOLINT

 private:
  T* object_ = nullptr;
  std::weak_ptr<void> token_;
};

class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;

  const char* ClassName() const override { return "TComponent"; }
  const PropertyTable& Properties() const override;

  const std::string& Name() const { return name_; }
  void SetName(const std::string& name) { name_ = name; }
  std::int32_t Tag = 0;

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
