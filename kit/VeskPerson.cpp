/*
 * Moves a person in fixed steps and settles what each step runs into. A step shifts the rectangle,
 * collects the overlapping entries of SceneObjects, hands them one by one to ProcessObject and is
 * taken back when something blocking was among them. ProcessObject raises the touch event and then
 * branches to a fight, a spikes question, an item or a trigger, which change the statistics in
 * FStats and may destroy objects. Event handlers can destroy the person or the touched object
 * midway, so Destroyed() is asked again after events, under a DeletionScope.
 */
#include "kit/VeskPerson.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "kit/VeskItem.h"
#include "kit/VeskObject.h"
#include "kit/VeskSpikes.h"
#include "kit/VeskTrigger.h"
#include "platform/Arith.h"
#include "platform/Properties.h"
#include "platform/Random.h"
#include "platform/Services.h"

namespace vesk {
namespace {

constexpr std::int32_t StepSize = 10;

// The kinds a person's scene list collects, in the order they are tested.
constexpr const char* CollectedKinds[] = {"TVesk",     "TVeskPortal", "TVeskWall",  "TVeskTrigger",
                                          "TVeskItem", "TVeskBadGuy", "TVeskSpikes"};

constexpr std::uint32_t Bit(TClassKind kind) { return std::uint32_t{1} << static_cast<unsigned>(kind); }
// The masks are 32 bits wide, and Vesk is the last kind NotControlKinds walks, so its number has
// to fit.
static_assert(static_cast<unsigned>(TClassKind::Vesk) < 32);

// Has to cover the same classes as CollectedKinds: the bits judge objects with a kind of their
// own, the names those of kind Other.
constexpr std::uint32_t CollectedKindBits =
    Bit(TClassKind::Vesk) | Bit(TClassKind::VeskPortal) | Bit(TClassKind::VeskWall) | Bit(TClassKind::VeskTrigger) |
    Bit(TClassKind::VeskItem) | Bit(TClassKind::VeskBadguy) | Bit(TClassKind::VeskSpikes);

// A class without a kind of its own is judged by its name.
bool IsCollectedByName(const TControl& control) {
  for (const char* kind : CollectedKinds)
    if (control.ClassNameIs(kind)) return true;
  return false;
}

constexpr std::uint32_t NotControlKinds() {
  std::uint32_t bits = 0;
  for (unsigned kind = 0; kind <= static_cast<unsigned>(TClassKind::Vesk); ++kind)
    if (!KindIsControl(static_cast<TClassKind>(kind))) bits |= Bit(static_cast<TClassKind>(kind));
  return bits;
}

// The name test (letter case ignored), answered by the kind where the object has one.
bool IsKind(const TObject& object, TClassKind kind) {
  const TClassKind own = object.Kind();
  return own == kind || (own == TClassKind::Other && object.ClassNameIs(KindClassName(kind)));
}

// A blow's damage: (attack - defence, at least 0) + RandomBelow(attack) /
// (RandomBelow(defence) + 1) + RandomBelow(attack mod 5), drawn in that
// order. Summed wide and capped, so a blow never heals however large the
// statistics have grown.
std::int32_t BlowDamage(std::int32_t attack, std::int32_t defence) {
  // With attack 12 and defence 5 the base is 7; draws of 9 and 2 add 9 / 3 = 3, and the last draw,
  // below 12 mod 5 = 2, adds 0 or 1, so the blow does 10 or 11.
  std::int64_t damage = std::max<std::int64_t>(0, std::int64_t{attack} - defence);
  std::int64_t a = RandomBelow(attack);
  // The added 1 keeps the divisor from being zero when the draw is 0.
  std::int64_t b = std::int64_t{RandomBelow(defence)} + 1;
  damage += a / b;
  damage += RandomBelow(WrapMod(attack, 5));
  return static_cast<std::int32_t>(std::min<std::int64_t>(damage, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

TVeskPerson::TVeskPerson(TComponent* owner) : TImage(owner), SceneObjects(std::make_unique<TStringList>()) {
  SetKind(TClassKind::VeskPerson);
  FStats = std::make_unique<TVeskPersInfo>();
  // Both pointers are views into lists that FStats owns, so they hold only as long as FStats is
  // not replaced.
  FItemList = &FStats->Items();
  FSpellList = &FStats->Spells();
  SetTransparent(true);
  SetAutoSize(true);
}

TVeskPerson::~TVeskPerson() = default;

// ---- Movement -------------------------------------------------------------

void TVeskPerson::MoveLeft() { Step(Axis::Horizontal, -StepSize); }
void TVeskPerson::MoveRight() { Step(Axis::Horizontal, StepSize); }
void TVeskPerson::MoveUp() { Step(Axis::Vertical, -StepSize); }
void TVeskPerson::MoveDown() { Step(Axis::Vertical, StepSize); }

// Moves first and tests afterwards, so that AreaIsClear measures the new rectangle and its
// handlers find the person at the new place.
void TVeskPerson::Step(Axis axis, std::int32_t change) {
  DeletionScope scope;
  if (axis == Axis::Horizontal)
    SetLeft(WrapAdd(Left(), change));
  else
    SetTop(WrapAdd(Top(), change));
  // Handlers run in here may destroy the person, and then neither the coordinate nor OnMove may be
  // used any more.
  const bool clear = AreaIsClear();
  if (Destroyed()) return;
  // The coordinate is read again: a handler may have placed the person elsewhere.
  if (!clear) {
    // From Left 40 a step right gives 50 and, when blocked, 40 again; a person whom a handler put
    // at 200 ends at 190.
    if (axis == Axis::Horizontal)
      SetLeft(WrapSub(Left(), change));
    else
      SetTop(WrapSub(Top(), change));
  }
  // Raised after a blocked step too, once the coordinate has been set back.
  OnMove(this);
}

// Tells whether the step may stand, but also processes the touched objects, so it is no mere test.
// A wall without a trigger in the list ends it at once, with nothing processed. A wall together
// with a trigger lets the objects be processed first and blocks the step afterwards.
bool TVeskPerson::AreaIsClear() {
  DeletionScope scope;
  // The touched list is kept from step to step; a step that a handler of
  // this one takes gets a list of its own.
  struct Borrowed {
    // The guard writes to the person when it ends; being declared after scope, it ends before
    // scope does.
    TVeskPerson& person;
    std::unique_ptr<TStringList> list;
    ~Borrowed() {
      // A nested step has already handed its list back here, so this one is freed with its
      // unique_ptr instead.
      if (person.FSpareTouched) return;
      list->Clear();
      person.FSpareTouched = std::move(list);
    }
  } borrowed{*this, FSpareTouched ? std::move(FSpareTouched) : std::make_unique<TStringList>()};
  TStringList* touched = borrowed.list.get();
  CollectTouched(*touched);
  const bool wall = touched->IndexOf("TVeskWall") >= 0;
  if (wall && touched->IndexOf("TVeskTrigger") < 0) return false;

  // Later objects of the description first, up to the first spikes met.
  for (int i = touched->Count() - 1; i >= 0 && !Destroyed(); --i) {
    TObject* object = touched->Objects(i);
    if (!object) continue;  // destroyed by a handler earlier in this pass
    // Asked before ProcessObject, which may destroy the spikes.
    const bool spikes = IsKind(*object, TClassKind::VeskSpikes);
    ProcessObject(object);
    if (spikes) break;
  }
  // The list as built: what a handler removed still blocks this step.
  return !(wall || touched->IndexOf("TVeskSpikes") >= 0 || touched->IndexOf("TVeskBadGuy") >= 0);
}

// Takes one of two routes: the panel's index, when SceneObjects was built from it and Near can
// answer, or else the whole of SceneObjects. Both use the same two masks: asked drops kinds before
// anything is measured, and notQuick chooses between the plain rectangle test and TouchesByName.
template <class Visit>
void TVeskPerson::ForEachTouched(Visit visit) {
  const TRect mine = BoundsRect();
  // For a person of kind Vesk, a wall is in asked but not in notQuick, so only rectangles are
  // compared; another Vesk is not in asked and is skipped; an object of kind Other is in both and
  // goes to TouchesByName.
  const TClassKind own = Kind();
  // One bit per kind that the quick way does not take: entries of the
  // person's own kind (one kind, one class name: the same kind is the same
  // name) and of kinds that are no controls are skipped, and kindless objects
  // or a kindless person are judged by their names.
  const std::uint32_t notQuick =
      own == TClassKind::Other ? ~std::uint32_t{0} : Bit(TClassKind::Other) | Bit(own) | NotControlKinds();
  // The kinds skipped outright never reach the visit.
  const std::uint32_t asked =
      own == TClassKind::Other ? ~std::uint32_t{0} : ~(Bit(own) | NotControlKinds()) | Bit(TClassKind::Other);
  const TWinControl* panel = Parent();
  const SceneIndex* scene = panel ? panel->Scene() : nullptr;
  if (SceneObjects->BuiltFrom(scene) && scene->Near(mine, FNear)) {
    // The panel's entries near the person, in the list's order, with their
    // rectangles at hand; the list holds those of the collected kinds.
    for (const SceneIndex::Id id : FNear) {
      const SceneIndex::Entry& entry = scene->At(id);
      const TClassKind kind = entry.Kind();
      if (!(asked & Bit(kind))) continue;
      // SceneObjects was filtered to the collected kinds when it was filled; the panel's index was
      // not, so the same filter is applied here.
      if (!(CollectedKindBits & Bit(kind)) && !(kind == TClassKind::Other && IsCollectedByName(*entry.control)))
        continue;
      if (!entry.life.Alive()) continue;
      const bool touches = notQuick & Bit(kind)
                               ? TouchesByName(mine, *entry.control)
                               : RectsTouch(mine, TRect{entry.left, entry.top, entry.right, entry.bottom});
      if (touches) visit(*entry.control);
    }
    return;
  }
  SceneObjects->ForEachObject(
      asked,
      [&](TObject& object, TClassKind kind) {
        // The unchecked cast relies on notQuick holding Other and the kinds that are no controls.
        // Those go to TouchesByName, whose dynamic_cast turns down anything else, so the visit
        // below receives controls only.
        if (!(notQuick & Bit(kind))) return Touches(mine, static_cast<TControl&>(object));
        return TouchesByName(mine, object);
      },
      [&](TObject& object, TClassKind) { visit(static_cast<TControl&>(object)); });
}

// The scan's way for kindless objects, or for a kindless person.
bool TVeskPerson::TouchesByName(const TRect& mine, TObject& object) const {
  auto* control = dynamic_cast<TControl*>(&object);
  if (!control) return false;
  if (std::strcmp(control->ClassName(), ClassName()) == 0) return false;  // not itself, nor its own kind
  return Touches(mine, *control);
}

// Only appends, so the list passed in has to be empty; AreaIsClear counts on Borrowed having
// cleared its list.
void TVeskPerson::CollectTouched(TStringList& touched) {
  ForEachTouched([&](TControl& control) { touched.AddClassEntry(&control); });
}

std::unique_ptr<TStringList> TVeskPerson::GetTouchedObjects() {
  auto touched = std::make_unique<TStringList>();
  CollectTouched(*touched);
  return touched;
}

// Uses the text of an entry twice: first as the area to sort by, then as the class name, so the
// result reads like that of GetTouchedObjects.
std::unique_ptr<TStringList> TVeskPerson::GetTouchedObjsByArea() {
  auto touched = std::make_unique<TStringList>();
  ForEachTouched([&](TControl& control) {
    // Widened before multiplying, so 100000 by 100000 gives 10000000000 instead of overflowing.
    const std::int64_t area = std::int64_t{control.Width()} * control.Height();
    touched->AddObject(std::to_string(area), &control);
  });
  touched->Sort();  // as text: "1000" sorts before "25"
  for (int i = 0; i < touched->Count(); ++i) {
    TObject* object = touched->Objects(i);
    if (object) touched->SetString(i, object->ClassName());
  }
  return touched;
}

std::unique_ptr<TStringList> TVeskPerson::GetTouchedObjsByDistance() { return std::make_unique<TStringList>(); }

// Chooses by class rather than by list order: with an item and a trigger both touched, the trigger
// is returned. Gives null when nothing is touched.
TObject* TVeskPerson::GetTouchObject() {
  std::unique_ptr<TStringList> touched = GetTouchedObjects();
  if (touched->Count() == 0) return nullptr;
  for (const char* kind : {"TVeskTrigger", "TVeskWall", "TVeskSpikes", "TVeskBadguy", "TVeskItem", "TVeskPortal"}) {
    int index = touched->IndexOf(kind);
    if (index >= 0) return touched->Objects(index);
  }
  // Reached when none of the classes above was touched, for instance when a person of another kind
  // meets only a TVesk.
  return touched->Objects(0);
}

// Clears before looking for the panel, so a person without one gets an empty list rather than the
// entries of an earlier panel.
void TVeskPerson::FillVeskComponents(TStringList& list) {
  list.Clear();
  TWinControl* panel = Parent();
  if (!panel) return;
  list.AddClassEntries(panel->ControlList(), CollectedKindBits, IsCollectedByName);
  // Remembers which scene the entries came from; ForEachTouched asks BuiltFrom about it before
  // using the panel's index in place of the list.
  list.SetSceneSource(panel->Scene());
}

std::unique_ptr<TStringList> TVeskPerson::GetVeskComponents() {
  auto list = std::make_unique<TStringList>();
  FillVeskComponents(*list);
  return list;
}

void TVeskPerson::SetParent(TWinControl* parent) {
  // Has to come first, because the list is filled from Parent().
  TImage::SetParent(parent);
  if (!parent) return;
  if (!SceneObjects) SceneObjects = std::make_unique<TStringList>();
  FillVeskComponents(*SceneObjects);
}

void TVeskPerson::RebuildSceneObjects() {
  // Callers end with this method even when their handlers destroyed the person, and then no list
  // is needed.
  if (Destroyed()) return;
  if (!SceneObjects) SceneObjects = std::make_unique<TStringList>();
  FillVeskComponents(*SceneObjects);
}

// ---- Interaction ----------------------------------------------------------

void TVeskPerson::ProcessObject(TObject* Obj) {
  // The flag keeps touches from nesting: a handler that moves the person still gets its step
  // tested for obstacles, but what that step touches is not processed. Null is ignored, so callers
  // can pass on list entries unchecked.
  if (FProcessing || !Obj) return;
  DeletionScope scope;
  FProcessing = true;
  // Clears the flag on every way out, including an exception passed on by Fight; if it stayed set,
  // the person would ignore all later touches.
  struct ClearOnExit {
    bool& flag;
    ~ClearOnExit() { flag = false; }
  } clear{FProcessing};

  OnObjectTouch(Obj);
  // The handler may have destroyed either side, and everything below uses both.
  if (Destroyed() || Obj->Destroyed()) return;

  if (IsKind(*Obj, TClassKind::VeskBadguy) || IsKind(*Obj, TClassKind::Vesk)) {
    // A TVesk also comes this way: Fight trades no blows with it but still raises OnAfterObjTouch,
    // and AfterFight follows with won false.
    const bool won = Fight(Obj);
    AfterFight(Obj, won);
  } else if (IsKind(*Obj, TClassKind::VeskSpikes)) {
    AskSpikes(static_cast<TVeskSpikes&>(*Obj));
  } else if (Obj->Kind() == TClassKind::VeskItem ||
             (Obj->Kind() == TClassKind::Other && std::strcmp(Obj->ClassName(), "TVeskItem") == 0)) {
    TakeItem(static_cast<TVeskItem&>(*Obj));
  } else if (IsKind(*Obj, TClassKind::VeskTrigger)) {
    FireTrigger(static_cast<TVeskTrigger&>(*Obj));
  }
}

void TVeskPerson::AskSpikes(TVeskSpikes& spikes) {
  // Both figures are read before the dialog opens, so the guess is judged by the range that was
  // shown.
  const std::int32_t total = spikes.Total;
  const std::int32_t correct = spikes.Correct();
  // Suggests half of Total, rounded down: 2 for a Total of 5.
  std::string answer = IntToStr(total / 2);
  if (InputQuery("You hit spikes!", "Enter a number from 1 to " + IntToStr(total), answer)) {
    // Text that is no number counts as 999, which for any smaller Total is out of range and costs
    // nothing.
    const std::int32_t guess = StrToIntDef(answer, 999);
    if (guess == correct) {
      FStats->Score = WrapAdd(FStats->Score, total);
      OnAfterObjTouch(&spikes);
      if (Destroyed()) return;
      DestroySpikes(&spikes);
    } else if (guess >= 1 && guess <= total) {
      // A wrong guess within the range costs as much life as it is off: 5 for a number of 2 takes
      // 3. This may raise OnDie, hence the test of Destroyed() below.
      SetLife(WrapSub(GetLife(), WrapDistance(correct, guess)));
    }
  }
  // Raised whatever the answer was, also after a cancelled dialog; after a right guess the spikes
  // have already been destroyed.
  if (!Destroyed()) OnAfterSpikes(&spikes);
}

void TVeskPerson::TakeItem(TVeskItem& item) {
  const std::string name = item.ItemName;
  // Refuses an item whose name is already carried or whose price is beyond the cash. A negative
  // CashValue is a price: with 30 cash, -50 is refused while -30 is accepted and leaves 0. The sum
  // is 64 bits wide so that wrapping cannot change its sign.
  if (FStats->Items().IndexOf(name) >= 0 || std::int64_t{FStats->Cash} + std::int64_t{item.CashValue} < 0) {
    OnAfterObjTouch(&item);
    return;
  }
  // The item's values as they were when it was touched, even if a death
  // handler run by SetLife changes the scene meanwhile.
  const std::int32_t cash = item.CashValue, life = item.LifePoints, attack = item.AttackValue,
                     defence = item.DefendValue;
  SetCash(WrapAdd(GetCash(), cash));
  SetLife(WrapAdd(GetLife(), life));
  // Of the setters used here only SetLife raises an event, so this is where the person may turn
  // out to be gone.
  if (Destroyed()) return;
  SetAttack(WrapAdd(GetAttack(), attack));
  SetDefense(WrapAdd(GetDefense(), defence));
  // A nameless item is not listed, so taking it does not make the next nameless one a duplicate.
  if (!name.empty()) FItemList->Add(name);
  FStats->Score = WrapAdd(FStats->Score, 5);
  PickupItem(&item);
}

void TVeskPerson::FireTrigger(TVeskTrigger& trigger) {
  FStats->Score = WrapAdd(FStats->Score, 50);
  OnAfterObjTouch(&trigger);
  // The event before this may have destroyed the trigger, which then does not fire.
  if (!trigger.Destroyed()) trigger.Trigger();
  // The handler may have changed the scene, whether or not the trigger is gone.
  RebuildSceneObjects();
}

// The person's event and then the item's own run while the item still exists; the rebuild comes
// last so that the scene list drops the destroyed item.
void TVeskPerson::PickupItem(TObject* Obj) {
  DeletionScope scope;
  OnItemPickUp(Obj);
  auto* item = dynamic_cast<TVeskItem*>(Obj);
  if (item && !item->Destroyed() && !Destroyed()) item->OnItemPickUp(this);
  // Does not ask about the person: the item is used up even if a handler destroyed whoever took
  // it.
  if (item && !item->Destroyed()) item->Destroy();
  RebuildSceneObjects();
}

void TVeskPerson::DestroySpikes(TObject* Obj) {
  DeletionScope scope;
  OnDestroySpikes(Obj);
  // A handler may have destroyed the spikes itself, and they must not be destroyed twice.
  if (auto* spikes = dynamic_cast<TComponent*>(Obj); spikes && !spikes->Destroyed()) spikes->Destroy();
  RebuildSceneObjects();
}

// Raises events and destroys nothing itself. The person's event comes first, then the object's own
// with the person as sender: OnTrigger for a trigger, OnObjectTouch for a TVeskObject, none for
// other classes.
void TVeskPerson::Trigger(TObject* Obj) {
  DeletionScope scope;
  OnTrigger(Obj);
  if (Obj && !Obj->Destroyed() && !Destroyed()) {
    if (auto* trigger = dynamic_cast<TVeskTrigger*>(Obj))
      trigger->OnTrigger(this);
    else if (auto* object = dynamic_cast<TVeskObject*>(Obj))
      object->OnObjectTouch(this);
  }
  RebuildSceneObjects();
}

// Goes through the list from the front, the opposite of AreaIsClear, and moves nothing back.
void TVeskPerson::ProcessAllObjects() {
  DeletionScope scope;
  std::unique_ptr<TStringList> touched = GetTouchedObjects();
  for (int i = 0; i < touched->Count() && !Destroyed(); ++i) {
    ProcessObject(touched->Objects(i));  // null for an object destroyed meanwhile: nothing happens
    // Goes by the entry's text, since the spikes may just have been destroyed.
    if (touched->Strings(i) == "TVeskSpikes") break;
  }
}

void TVeskPerson::ProcessImportantObject() {
  DeletionScope scope;
  // With nothing touched this passes null, which ProcessObject ignores.
  ProcessObject(GetTouchObject());
}

// ---- Combat ---------------------------------------------------------------

bool TVeskPerson::Fight(TObject* Obj) {
  DeletionScope scope;
  bool won = false;
  try {
    // Blows are traded only when a Vesk meets a bad guy; every other pairing returns false.
    if (Obj && IsKind(*Obj, TClassKind::VeskBadguy) && IsKind(*this, TClassKind::Vesk))
      won = Blows(static_cast<TVeskPerson&>(*Obj));
  } catch (...) {
    // The touch is reported even when a handler throws; the exception then goes on to the caller.
    if (!Destroyed()) OnAfterObjTouch(Obj);
    throw;
  }
  if (!Destroyed()) OnAfterObjTouch(Obj);
  return won;
}

// One exchange rather than a fight to the end: the person strikes first, and an enemy left
// standing strikes back. Both OnBeforeFight events share one Abort, so the enemy's handler has the
// last word on it. True means that the enemy's life fell to 0 or less.
bool TVeskPerson::Blows(TVeskPerson& enemy) {
  bool Abort = false;
  OnBeforeFight(&enemy, Abort);
  if (Destroyed() || enemy.Destroyed()) return false;
  enemy.OnBeforeFight(this, Abort);
  if (Destroyed() || enemy.Destroyed() || Abort) return false;

  // Read after OnBeforeFight, so what its handlers changed counts, while handlers run by SetLife
  // below cannot alter the attack and defence of this exchange.
  const std::int32_t EA = enemy.GetAttack();
  const std::int32_t ED = enemy.GetDefense();
  std::int32_t EL = enemy.GetLife();
  const std::int32_t HA = GetAttack();
  const std::int32_t HD = GetDefense();

  // The draw is 0 to 9, so 7 blows in 10 land. A miss goes straight on to the enemy's blow, which
  // has no such draw.
  if (RandomBelow(10) <= 6) {
    EL = WrapSub(EL, BlowDamage(HA, ED));
    enemy.SetLife(EL);
    if (EL <= 0) {
      // OnDie may have destroyed either side; the win still counts, but cash and score are
      // collected only while both exist.
      if (!Destroyed() && !enemy.Destroyed()) {
        FStats->Cash = WrapAdd(FStats->Cash, enemy.GetCash());
        // An enemy with score 20, attack 8 and defence 3 is worth 31 points.
        FStats->Score = WrapAdd(FStats->Score, WrapAdd(enemy.Stats()->Score, WrapAdd(EA, ED)));
      }
      return true;
    }
    if (Destroyed() || enemy.Destroyed()) return false;
  }
  SetLife(WrapSub(GetLife(), BlowDamage(EA, HD)));
  return false;
}

void TVeskPerson::AfterFight(TObject* Obj, bool Won) {
  DeletionScope scope;
  if (!Destroyed()) OnAfterFight(Obj);
  auto* other = dynamic_cast<TVeskPerson*>(Obj);
  if (other && !other->Destroyed() && !Destroyed()) other->OnAfterFight(this);
  if (Won) {
    // The loser is destroyed only after both OnAfterFight events, so their handlers can still use
    // it.
    if (other && !other->Destroyed()) other->Destroy();
    RebuildSceneObjects();
  }
}

void TVeskPerson::SetLife(std::int32_t Value) {
  // Stored before the event, so an OnDie handler reads the new value. The person may be gone when
  // SetLife returns, which callers have to check.
  FStats->SetLifePoints(Value);
  if (Value <= 0) OnDie(this);
}

// ---- Published properties -------------------------------------------------

const PropertyTable& TVeskPerson::Properties() const {
  // Builds the accessor for one integer of the statistics: stat("Cash", ...) publishes
  // "Stats.Cash". The member pointer is captured by value because the accessors outlive this call.
  auto stat = [](const char* name, std::int32_t TVeskPersInfo::*field) {
    return Accessor<TVeskPerson>(
        std::string("Stats.") + name, PropKind::Integer, [field](const TVeskPerson& o) { return o.Stats()->*field; },
        [field](TVeskPerson& o, std::int32_t v) { o.Stats()->*field = v; });
  };
  // Built at the first call and shared by all persons. LifePoints is written through
  // SetLifePoints, so loading a value of 0 raises no OnDie.
  static const PropertyTable table(
      &TImage::Properties(),
      {
          Accessor<TVeskPerson>(
              "Stats.PersonName", PropKind::Text, [](const TVeskPerson& o) { return o.Stats()->PersonName; },
              [](TVeskPerson& o, std::string v) { o.Stats()->PersonName = std::move(v); }),
          stat("Magic", &TVeskPersInfo::Magic),
          stat("Experience", &TVeskPersInfo::Experience),
          Accessor<TVeskPerson>(
              "Stats.LifePoints", PropKind::Integer, [](const TVeskPerson& o) { return o.Stats()->LifePoints; },
              [](TVeskPerson& o, std::int32_t v) { o.Stats()->SetLifePoints(v); }),
          stat("AttackPower", &TVeskPersInfo::AttackPower),
          stat("DefendPower", &TVeskPersInfo::DefendPower),
          stat("Cash", &TVeskPersInfo::Cash),
          stat("Score", &TVeskPersInfo::Score),
          BeforeFightProperty<TVeskPerson>("OnBeforeFight", &TVeskPerson::OnBeforeFight),
          NotifyProperty<TVeskPerson>("OnAfterFight", &TVeskPerson::OnAfterFight),
          NotifyProperty<TVeskPerson>("OnObjectTouch", &TVeskPerson::OnObjectTouch),
          NotifyProperty<TVeskPerson>("OnDie", &TVeskPerson::OnDie),
          NotifyProperty<TVeskPerson>("OnDestroySpikes", &TVeskPerson::OnDestroySpikes),
          NotifyProperty<TVeskPerson>("OnTrigger", &TVeskPerson::OnTrigger),
          NotifyProperty<TVeskPerson>("OnItemPickUp", &TVeskPerson::OnItemPickUp),
          NotifyProperty<TVeskPerson>("OnAfterSpikes", &TVeskPerson::OnAfterSpikes),
          NotifyProperty<TVeskPerson>("OnAfterObjTouch", &TVeskPerson::OnAfterObjTouch),
          NotifyProperty<TVeskPerson>("OnMove", &TVeskPerson::OnMove),
      });
  return table;
}

}  // namespace vesk
