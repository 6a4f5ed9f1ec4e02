// Creation of the main window, its handler tables, keyboard and game clock.
#include "game/Unit1.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string_view>
#include <typeinfo>
#include <unordered_map>

#include "platform/Properties.h"
#include "platform/Random.h"
#include "platform/Services.h"

namespace vesk {
namespace {

using NotifyMethod = void (TForm1::*)(TObject*);
using BeforeFightMethod = void (TForm1::*)(TObject*, bool&);
using KeyMethod = void (TForm1::*)(TObject*, std::uint16_t&, std::uint32_t);

#define VESK_NOTIFY_HANDLER(Name)
#define VESK_BEFORE_FIGHT_HANDLER(Name)
#define VESK_KEY_HANDLER(Name)
// Each table is keyed by views of the names' literals.
#define HANDLER(Name) {#Name, &TForm1::Name},

const std::unordered_map<std::string_view, NotifyMethod>& NotifyHandlers() {
#undef VESK_NOTIFY_HANDLER
#define VESK_NOTIFY_HANDLER(Name) HANDLER(Name)
  static const std::unordered_map<std::string_view, NotifyMethod> handlers{
#include "game/Handlers.inc"
  };
#undef VESK_NOTIFY_HANDLER
#define VESK_NOTIFY_HANDLER(Name)
  return handlers;
}

const std::unordered_map<std::string_view, BeforeFightMethod>& BeforeFightHandlers() {
#undef VESK_BEFORE_FIGHT_HANDLER
#define VESK_BEFORE_FIGHT_HANDLER(Name) HANDLER(Name)
  static const std::unordered_map<std::string_view, BeforeFightMethod> handlers{
#include "game/Handlers.inc"
  };
#undef VESK_BEFORE_FIGHT_HANDLER
#define VESK_BEFORE_FIGHT_HANDLER(Name)
  return handlers;
}

const std::unordered_map<std::string_view, KeyMethod>& KeyHandlers() {
#undef VESK_KEY_HANDLER
#define VESK_KEY_HANDLER(Name) HANDLER(Name)
  static const std::unordered_map<std::string_view, KeyMethod> handlers{
#include "game/Handlers.inc"
  };
  return handlers;
}
#undef VESK_NOTIFY_HANDLER
#undef VESK_BEFORE_FIGHT_HANDLER
#undef VESK_KEY_HANDLER
#undef HANDLER

using FieldSetter = void (*)(TForm1&, TComponent&);

// dynamic_cast<Class*>, without the search through the class tree when the
// object is of that very class, as the description's objects usually are.
template <class Class>
Class* As(TComponent& object) {
  if (typeid(object) == typeid(Class)) return static_cast<Class*>(&object);
  return dynamic_cast<Class*>(&object);
}

// The window's fields in the order of game/Fields.inc, which is the index
// the build gives the records of their objects.
struct Field {
  std::string_view name;
  FieldSetter set;
};

constexpr Field kFields[] = {
#define VESK_FIELD(Class, Name) {#Name, [](TForm1& form, TComponent& object) { form.Name.Reset(As<Class>(object)); }},
#include "game/Fields.inc"
#undef VESK_FIELD
};

// For records read from text. Keyed by views of the names' literals:
// nothing is copied to build it.
const std::unordered_map<std::string_view, FieldSetter>& FieldSetters() {
  static const std::unordered_map<std::string_view, FieldSetter> setters = [] {
    std::unordered_map<std::string_view, FieldSetter> byName;
    for (const Field& field : kFields) byName.emplace(field.name, field.set);
    return byName;
  }();
  return setters;
}

void EnsureClassesRegistered() {
  static const bool registered = [] {
    RegisterPlatformClasses();
    RegisterKitClasses();
    return true;
  }();
  (void)registered;
}

}  // namespace

void Form1Deleter::operator()(TForm1* form) const {
  if (form) form->Destroy();
  DeletionScope::ReleasePending();
}

Form1Ptr TForm1::Create(const Resources& resources, std::optional<LoadError>& error) {
  EnsureClassesRegistered();
  Form1Ptr form(new TForm1());
  if (resources.Records().empty()) {
    error = LoadError{"Form1.yaml", 0, "", "these resources hold no description records"};
    return nullptr;
  }
  error = ApplyDescription(*form, resources.Records(), resources, *form);
  if (error) return nullptr;
  DeletionScope scope;
  form->OnCreate(form.get());
  return form;
}

bool TForm1::FindNotifyHandler(std::string_view name, TNotifyEvent& event) {
  auto it = NotifyHandlers().find(name);
  if (it == NotifyHandlers().end()) return false;
  // The handler keeps a pointer to the table's entry: two words, which the
  // event holds without a heap block, so raising it allocates nothing.
  const NotifyMethod* method = &it->second;
  event.Bind(name, [this, method](TObject* sender) { (this->**method)(sender); });
  return true;
}

bool TForm1::FindBeforeFightHandler(std::string_view name, TBeforeFightEvent& event) {
  auto it = BeforeFightHandlers().find(name);
  if (it == BeforeFightHandlers().end()) return false;
  const BeforeFightMethod* method = &it->second;
  event.Bind(name, [this, method](TObject* opponent, bool& abort) { (this->**method)(opponent, abort); });
  return true;
}

bool TForm1::FindKeyHandler(std::string_view name, TKeyEvent& event) {
  auto it = KeyHandlers().find(name);
  if (it == KeyHandlers().end()) return false;
  const KeyMethod* method = &it->second;
  event.Bind(name, [this, method](TObject* sender, std::uint16_t& key, std::uint32_t shift) {
    (this->**method)(sender, key, shift);
  });
  return true;
}

void TForm1::ObjectCreated(TComponent& object, std::int32_t field) {
  if (field == kNoField) return;
  // An index the build found is taken when it names this very object; any
  // other is looked up by name, as for records read from text.
  if (field >= 0 && static_cast<std::size_t>(field) < std::size(kFields) && kFields[field].name == object.Name()) {
    kFields[field].set(*this, object);
    return;
  }
  const auto& setters = FieldSetters();
  auto it = setters.find(std::string_view(object.Name()));
  if (it != setters.end()) it->second(*this, object);
}

std::vector<TPanel*> TForm1::LevelPanels() const {
  std::vector<TPanel*> panels;
  for (int i = 0; i < ControlCount(); ++i)
    if (auto* panel = dynamic_cast<TPanel*>(Controls(i))) panels.push_back(panel);
  return panels;
}

TComponent* TForm1::FindComponent(const std::string& name) const {
  for (int i = 0; i < ComponentCount(); ++i)
    if (Components(i)->Name() == name) return Components(i);
  return nullptr;
}

// ---- Start, keys and the game clock ----------------------------------------

void TForm1::FormCreate(TObject*) {
  SeedRandom();
  for (int i = 0; i < ComponentCount(); ++i) {
    TComponent* component = Components(i);
    const TClassKind kind = component->Kind();
    if (kind == TClassKind::VeskSpikes || (kind == TClassKind::Other && component->ClassNameIs("TVeskSpikes")))
      static_cast<TVeskSpikes*>(component)->SetCorrect(RandomBelow(3));
  }
  if (Vesk) Vesk->SceneObjects = Vesk->GetVeskComponents();
}

void TForm1::FormActivate(TObject*) {
  if (ControlTimer) ControlTimer->SetEnabled(true);
}

void TForm1::FormDeactivate(TObject*) {
  if (ControlTimer) ControlTimer->SetEnabled(false);
}

void TForm1::FormKeyDown(TObject*, std::uint16_t& Key, std::uint32_t) {
  // One test per key; the key itself is left as it is.
  if (Key == VK_LEFT && Vesk) Vesk->MoveLeft();
  if (Key == VK_RIGHT && Vesk) Vesk->MoveRight();
  if (Key == VK_UP && Vesk) Vesk->MoveUp();
  if (Key == VK_DOWN && Vesk) Vesk->MoveDown();
  if (Key == VK_A && Vesk2) Vesk2->MoveLeft();
  if (Key == VK_D && Vesk2) Vesk2->MoveRight();
  if (Key == VK_W && Vesk2) Vesk2->MoveUp();
  if (Key == VK_S && Vesk2) Vesk2->MoveDown();
  UpdateVeskInfo();
}

void TForm1::FormKeyUp(TObject*, std::uint16_t&, std::uint32_t) {}

void TForm1::ControlTimerTimer(TObject*) {
  IKeyboard& keyboard = Services().Keyboard();
  // Every key is asked, in this order, each tick; every one that is down or
  // was pressed since the last tick gives a step.
  struct Binding {
    VirtualKey key;
    Ref<TVesk> TForm1::*hero;
    void (TVeskPerson::*step)();
  };
  static const Binding bindings[] = {
      {VK_LEFT, &TForm1::Vesk, &TVeskPerson::MoveLeft}, {VK_RIGHT, &TForm1::Vesk, &TVeskPerson::MoveRight},
      {VK_UP, &TForm1::Vesk, &TVeskPerson::MoveUp},     {VK_DOWN, &TForm1::Vesk, &TVeskPerson::MoveDown},
      {VK_A, &TForm1::Vesk2, &TVeskPerson::MoveLeft},   {VK_D, &TForm1::Vesk2, &TVeskPerson::MoveRight},
      {VK_W, &TForm1::Vesk2, &TVeskPerson::MoveUp},     {VK_S, &TForm1::Vesk2, &TVeskPerson::MoveDown},
  };
  static constexpr int keys[] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_A, VK_D, VK_W, VK_S};
  static_assert(std::size(keys) == std::size(bindings));
  // A step may open a box, and the key state may change while it is open:
  // the keys after it are asked only once it is taken.
  for (std::size_t at = keyboard.NextKeyDown(keys, 0); at < std::size(keys); at = keyboard.NextKeyDown(keys, at + 1)) {
    const Binding& binding = bindings[at];
    TVesk* hero = (this->*binding.hero).get();
    if (hero) (hero->*binding.step)();
  }
}

void TForm1::VeskMove(TObject*) { UpdateVeskInfo(); }

}  // namespace vesk
