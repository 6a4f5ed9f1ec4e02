// Published properties and the class registry.
//
// Every class declares the properties that the level description may set, once,
// in a table: name, kind and how to write it (directly or through the class's
// setter). The loader looks names up here and never compares names itself.
// Tables chain to the table of the base class.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/Callable.h"
#include "platform/Controls.h"
#include "platform/Events.h"
#include "platform/Graphics.h"

namespace vesk {

enum class PropKind {
  Integer,
  Boolean,
  Text,
  Color,
  Enum,       // one of PropertyInfo::enumNames, value = its index
  FontStyle,  // a list of style names
  Picture,
  StatusPanels,
  Rect,  // [Left, Top, Width, Height]
  NotifyEvent,
  BeforeFightEvent,
  KeyEvent,
};

struct PropValue {
  std::int64_t integer = 0;
  bool boolean = false;
  std::string text;
  std::vector<std::string> list;
  std::vector<std::int32_t> numbers;
  std::vector<TStatusPanel> panels;
  const TPicture* picture = nullptr;
  TNotifyEvent notify;
  TBeforeFightEvent beforeFight;
  TKeyEvent key;
};

struct PropertyInfo {
  std::string name;
  PropKind kind = PropKind::Integer;
  std::vector<std::string> enumNames;
  Callable<void(TObject&, const PropValue&)> write;
  Callable<PropValue(const TObject&)> read;
  // For events: the name of the bound handler, empty when unbound.
  Callable<std::string(const TObject&)> boundHandler;
};

class PropertyTable {
 public:
  PropertyTable(const PropertyTable* base, std::vector<PropertyInfo> own);
  // The property of that exact name in this table or a base table, or null.
  const PropertyInfo* Find(std::string_view name) const;
  // Every property name, base tables first (for error messages and tests).
  std::vector<std::string> Names() const;
  // Every property, base tables first.
  std::vector<const PropertyInfo*> All() const;

  static const PropertyTable& Empty();
  static const PropertyTable& ForComponent();

 private:
  const PropertyTable* base_;
  std::vector<PropertyInfo> own_;
};

// Conversions between a property's own type and the loader's PropValue.
inline PropValue ToValue(std::int32_t v) {
  PropValue value;
  value.integer = v;
  return value;
}
inline PropValue ToValue(bool v) {
  PropValue value;
  value.boolean = v;
  return value;
}
inline PropValue ToValue(const std::string& v) {
  PropValue value;
  value.text = v;
  return value;
}
inline PropValue ToValue(const TPicture* v) {
  PropValue value;
  value.picture = v;
  return value;
}
inline PropValue ToValue(const std::vector<TStatusPanel>& v) {
  PropValue value;
  value.panels = v;
  return value;
}
template <class E, class = std::enable_if_t<std::is_enum_v<E>>>
PropValue ToValue(E v) {
  return ToValue(static_cast<std::int32_t>(v));
}

template <class T>
T FromValue(const PropValue& value) {
  if constexpr (std::is_same_v<T, bool>)
    return value.boolean;
  else if constexpr (std::is_same_v<T, std::string>)
    return value.text;
  else if constexpr (std::is_same_v<T, const TPicture*>)
    return value.picture;
  else if constexpr (std::is_same_v<T, std::vector<TStatusPanel>>)
    return value.panels;
  else
    return static_cast<T>(value.integer);
}

// Small builders for table rows. `Object` is the class whose table it is; the
// loader only applies a table to objects of that class or its descendants.

// A property read by `get` and written by `set` (a setter or a plain store).
template <class Object, class Get, class Set>
PropertyInfo Accessor(std::string name, PropKind kind, Get get, Set set, std::vector<std::string> enumNames = {}) {
  using T = std::decay_t<decltype(get(std::declval<const Object&>()))>;
  PropertyInfo info;
  info.name = std::move(name);
  info.kind = kind;
  info.enumNames = std::move(enumNames);
  info.write = [set](TObject& object, const PropValue& value) {
    set(static_cast<Object&>(object), FromValue<T>(value));
  };
  info.read = [get](const TObject& object) { return ToValue(get(static_cast<const Object&>(object))); };
  return info;
}

// A property that reads and writes a field directly.
template <class Object, class T>
PropertyInfo FieldProperty(std::string name, PropKind kind, T Object::*field, std::vector<std::string> enumNames = {}) {
  return Accessor<Object>(
      std::move(name), kind, [field](const Object& o) { return o.*field; }, [field](Object& o, T v) { o.*field = v; },
      std::move(enumNames));
}

template <class Object>
PropertyInfo IntegerProperty(std::string name, std::int32_t Object::*field) {
  return FieldProperty<Object>(std::move(name), PropKind::Integer, field);
}

template <class Object>
PropertyInfo BoolProperty(std::string name, bool Object::*field) {
  return FieldProperty<Object>(std::move(name), PropKind::Boolean, field);
}

template <class Object>
PropertyInfo TextProperty(std::string name, std::string Object::*field) {
  return FieldProperty<Object>(std::move(name), PropKind::Text, field);
}

template <class Object, class E>
PropertyInfo EnumProperty(std::string name, E Object::*field, const std::vector<std::string>& enumNames) {
  return FieldProperty<Object>(std::move(name), PropKind::Enum, field, enumNames);
}

template <class Object, class Event>
PropertyInfo EventProperty(std::string name, PropKind kind, Event Object::*field,
                           void (*assign)(Event&, const PropValue&)) {
  PropertyInfo info;
  info.name = std::move(name);
  info.kind = kind;
  info.write = [field, assign](TObject& o, const PropValue& v) { assign(static_cast<Object&>(o).*field, v); };
  info.boundHandler = [field](const TObject& o) { return (static_cast<const Object&>(o).*field).HandlerName(); };
  return info;
}

template <class Object>
PropertyInfo NotifyProperty(std::string name, TNotifyEvent Object::*field) {
  return EventProperty<Object, TNotifyEvent>(std::move(name), PropKind::NotifyEvent, field,
                                             [](TNotifyEvent& e, const PropValue& v) { e = v.notify; });
}

template <class Object>
PropertyInfo BeforeFightProperty(std::string name, TBeforeFightEvent Object::*field) {
  return EventProperty<Object, TBeforeFightEvent>(std::move(name), PropKind::BeforeFightEvent, field,
                                                  [](TBeforeFightEvent& e, const PropValue& v) { e = v.beforeFight; });
}

template <class Object>
PropertyInfo KeyProperty(std::string name, TKeyEvent Object::*field) {
  return EventProperty<Object, TKeyEvent>(std::move(name), PropKind::KeyEvent, field,
                                          [](TKeyEvent& e, const PropValue& v) { e = v.key; });
}

// Enum names in declaration order, shared by the tables and vesk-sim.
const std::vector<std::string>& BrushStyleNames();
const std::vector<std::string>& PenStyleNames();
const std::vector<std::string>& ShapeTypeNames();
const std::vector<std::string>& AlignNames();
const std::vector<std::string>& CursorNames();
const std::vector<std::string>& BorderStyleNames();
const std::vector<std::string>& BevelCutNames();
const std::vector<std::string>& BevelKindNames();

// Creates components by class name.
class ClassRegistry {
 public:
  using Factory = TComponent* (*)(TComponent* owner);
  static ClassRegistry& Instance();
  void Register(const std::string& className, Factory factory);
  // A new component of that class owned by `owner`, or null for an unknown name.
  TComponent* Create(const std::string& className, TComponent* owner) const;
  // The factory of that class, or null.
  const Factory* Find(const std::string& className) const;

 private:
  std::map<std::string, Factory> factories_;
};

template <class T>
void RegisterClass(const char* className) {
  ClassRegistry::Instance().Register(className, [](TComponent* owner) -> TComponent* { return new T(owner); });
}

// Registers the platform's own controls (TLabel, TShape, TImage, TPanel, ...).
void RegisterPlatformClasses();

}  // namespace vesk
