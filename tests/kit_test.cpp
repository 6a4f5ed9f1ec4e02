// The scene kit: construction values, a person's step and the blocking
// rule, touching items, triggers and spikes, fights, and handlers that
// destroy things while a step is under way.
//
// Every scene is a small panel owned by a plain component; the hero is added
// last so that its scene list holds what is already on the panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "kit/Vesk.h"
#include "kit/VeskBadguy.h"
#include "kit/VeskDoor.h"
#include "kit/VeskHiddenWall.h"
#include "kit/VeskItem.h"
#include "kit/VeskPortal.h"
#include "kit/VeskSpikes.h"
#include "kit/VeskTrigger.h"
#include "kit/VeskWall.h"
#include "platform/Properties.h"
#include "platform/Random.h"
#include "platform/headless/Headless.h"

namespace vesk {
namespace {

using Kind = HeadlessPlatform::AnswerKind;
using Move = void (*)(TVeskPerson&);
// The lambdas capture nothing, so they convert to the plain function pointer type Move. That lets
// a table row carry the direction of its step and the loop run it as c.move(*hero).
constexpr Move Left = [](TVeskPerson& p) { p.MoveLeft(); };
constexpr Move Right = [](TVeskPerson& p) { p.MoveRight(); };
constexpr Move Up = [](TVeskPerson& p) { p.MoveUp(); };
constexpr Move Down = [](TVeskPerson& p) { p.MoveDown(); };
using Names = std::vector<std::string>;

// Null and objects that are not components both give "-", because dynamic_cast of a null pointer
// is null. Lists of names can therefore show a destroyed entry as "-" instead of failing on it.
std::string NameOf(TObject* object) {
  auto* component = dynamic_cast<TComponent*>(object);
  return component ? component->Name() : "-";
}

// A seed whose first draw of ten decides the exchange as wanted: 0 to 6 the
// hero strikes first, 7 to 9 only the enemy strikes.
std::uint32_t SeedWhere(bool heroStrikes) {
  // The loop has no upper bound; it ends at the first seed whose draw falls on the wanted side,
  // which for a draw of ten takes a few tries.
  for (std::uint32_t seed = 1;; ++seed) {
    SeedRandomWith(seed);
    if ((RandomBelow(10) <= 6) == heroStrikes) {
      // Testing the seed used up its first draw. Seeding again hands that same draw to the fight
      // that follows, so nothing else may draw in between.
      SeedRandomWith(seed);
      return seed;
    }
  }
}

// Common fixture. It registers the classes, installs a headless platform and builds one panel; the
// Add methods fill that panel, and the tests then call the hero's methods and compare what was
// collected in boxes and events. Scene objects belong to owner and have panel as parent, so
// destroying either one takes them along. Handlers made here keep a pointer to the fixture or
// references to a test's locals and must not run after those are gone.
class Kit : public ::testing::Test {
 public:
  Kit() {
    // Both registrations must come before the first AddByClass or ClassRegistry call, which look
    // classes up by name.
    RegisterPlatformClasses();
    RegisterKitClasses();
    platform.Install();
    // Lines printed by the platform land in boxes, which is how the spikes tests read the exact
    // text of a question and its preset.
    platform.Print = [this](const std::string& line) { boxes.push_back(line); };
    // A fixed seed makes tests that never seed for themselves repeat the same draws on each run.
    SeedRandomWith(1234);
    panel->SetName("Panel");
    panel->SetBounds(0, 0, 600, 400);
  }
  // Destroys the whole scene through its owner. The destructor body runs before the members are
  // destroyed, so platform, boxes and events still exist if a handler runs during this.
  ~Kit() override { owner->Destroy(); }

  // Creates a T on the panel. The parent is set before the bounds, so a person's scene list is
  // built by SetParent while it still has its construction size; the list depends on the panel's
  // contents, not on position. The given size replaces the one from the constructor.
  template <class T>
  T* Add(const std::string& name, int left, int top, int width, int height) {
    auto* object = new T(owner);
    object->SetName(name);
    object->SetParent(panel);
    object->SetBounds(left, top, width, height);
    return object;
  }
  // The same as Add for a class known only by its registered name, so that a table can list
  // classes as text. The result is a TControl; callers cast it further when they need a kit type.
  TControl* AddByClass(const std::string& className, const std::string& name, int left, int top, int width,
                       int height) {
    auto* control = dynamic_cast<TControl*>(ClassRegistry::Instance().Create(className, owner));
    EXPECT_NE(control, nullptr) << className;
    control->SetName(name);
    control->SetParent(panel);
    control->SetBounds(left, top, width, height);
    return control;
  }
  // Also sets hero, replacing any earlier pointer without destroying that hero. Tests that loop
  // call hero->Destroy() at the end of a round so that the next hero does not find the old one in
  // its scene.
  TVesk* AddHero(int left, int top) { return hero = Add<TVesk>("Vesk", left, top, 20, 20); }
  // Life goes in through Stats()->SetLifePoints, not SetLife: SetLife at zero or below raises
  // OnDie, while this only stores the number. An enemy can thus start at life 0 without a death
  // being announced.
  TVeskBadguy* AddEnemy(const std::string& name, int left, int top, int life, int attack, int defence) {
    auto* enemy = Add<TVeskBadguy>(name, left, top, 30, 30);
    enemy->Stats()->SetLifePoints(life);
    enemy->SetAttack(attack);
    enemy->SetDefense(defence);
    return enemy;
  }
  // CRandom and Total must be set before SetCorrect, which reads both. With CRandom still true it
  // would draw a number and ignore the one given, and with a stale Total it would judge the number
  // against the wrong limit. The constructor has already spent one random draw, so seed after this
  // call, not before.
  TVeskSpikes* AddSpikes(const std::string& name, int left, int top, int correct, int total = 5) {
    auto* spikes = Add<TVeskSpikes>(name, left, top, 30, 30);
    spikes->CRandom = false;
    spikes->Total = total;
    spikes->SetCorrect(correct);
    return spikes;
  }
  // name is the component's name, seen in events and NamesIn; itemName is what enters the hero's
  // item list. Left empty, the item is applied but not listed.
  TVeskItem* AddItem(const std::string& name, int left, int top, const std::string& itemName = "") {
    auto* item = Add<TVeskItem>(name, left, top, 10, 10);
    item->ItemName = itemName;
    return item;
  }
  // The scene list is a snapshot taken when the person gets its parent. Objects added to the panel
  // after that are missed until the list is rebuilt here or by another SetParent.
  static void Rescan(TVeskPerson& person) { person.SceneObjects = person.GetVeskComponents(); }

  // Makes a handler that logs "what:sender name". The sender differs between the two sides of an
  // interaction: the hero's events carry the object, the object's own events mostly carry the
  // hero, and the log shows which one came.
  TNotifyEvent Note(const std::string& what) {
    return TNotifyEvent(what, [this, what](TObject* sender) { events.push_back(what + ":" + NameOf(sender)); });
  }
  // Wraps an action that needs no sender. The action itself is copied into the event, but locals
  // it captures by reference must outlive the last time the event can fire.
  TNotifyEvent Do(std::function<void()> action) {
    return TNotifyEvent("action", [action](TObject*) { action(); });
  }
  // Queues one reply for one question. Tests later check that PendingAnswers() is zero, which
  // shows that the question was asked and took its answer.
  void Answer(const std::string& text) { platform.QueueAnswer({Kind::Ok, text}); }
  void Cancel() { platform.QueueAnswer({Kind::Cancel, ""}); }

  // Entries whose object has been destroyed read as "-", so the result has as many names as the
  // list has entries.
  static Names NamesIn(const TStringList& list) {
    Names names;
    for (int i = 0; i < list.Count(); ++i) names.push_back(NameOf(list.Objects(i)));
    return names;
  }
  // Gives the children in the parent's drawing order, from the bottom up.
  static Names ControlNames(const TWinControl& parent) {
    Names names;
    for (int i = 0; i < parent.ControlCount(); ++i) names.push_back(parent.Controls(i)->Name());
    return names;
  }

  // Members are initialised in the order they are declared, before the constructor body. owner
  // must stay above panel, which is built from it.
  HeadlessPlatform platform;
  std::vector<std::string> boxes;
  std::vector<std::string> events;
  // A raw pointer on purpose of the ownership model: components free what they own, so only owner
  // is destroyed by hand.
  TComponent* owner = new TComponent(nullptr);
  TPanel* panel = new TPanel(owner);
  // Null until AddHero. It does not become null when the hero is destroyed; a test whose handlers
  // may destroy the hero keeps a Ref beside it.
  TVesk* hero = nullptr;
};

// ---- Construction ------------------------------------------------------------------

TEST_F(Kit, ShapeClassesStartWithTheirOwnValues) {
  // The shapes are created through the registry with an owner but no parent, so the rows describe
  // bare construction values, before placement could change a size. Visible is false for the
  // hidden wall and the trigger only.
  struct {
    const char* className;
    int width, height;
    TColor color;
    TBrushStyle brush;
    TShapeType figure;
    int tag;
    bool visible;
  } const cases[] = {
      {"TVeskObject", 65, 65, RGBColor(255, 255, 255), TBrushStyle::bsSolid, TShapeType::stRectangle, 0, true},
      {"TVeskWall", 30, 30, RGBColor(0, 0, 0), TBrushStyle::bsSolid, TShapeType::stRectangle, 1, true},
      {"TVeskHiddenWall", 30, 30, RGBColor(128, 0, 0), TBrushStyle::bsSolid, TShapeType::stRectangle, 1, false},
      {"TVeskDoor", 65, 65, RGBColor(255, 255, 0), TBrushStyle::bsVertical, TShapeType::stRectangle, 0, true},
      {"TVeskPortal", 60, 30, RGBColor(0, 0, 128), TBrushStyle::bsDiagCross, TShapeType::stEllipse, 4, true},
      {"TVeskSpikes", 65, 65, RGBColor(0, 0, 0), TBrushStyle::bsBDiagonal, TShapeType::stRectangle, 0, true},
      {"TVeskTrigger", 15, 15, RGBColor(255, 0, 0), TBrushStyle::bsSolid, TShapeType::stCircle, 5, false},
  };
  for (const auto& c : cases) {
    auto* shape = dynamic_cast<TShape*>(ClassRegistry::Instance().Create(c.className, owner));
    // ASSERT, not EXPECT: the checks below dereference shape, so the test has to stop if the class
    // is not registered or is no shape.
    ASSERT_NE(shape, nullptr) << c.className;
    EXPECT_STREQ(shape->ClassName(), c.className);
    EXPECT_EQ(shape->Width(), c.width) << c.className;
    EXPECT_EQ(shape->Height(), c.height) << c.className;
    EXPECT_EQ(shape->Brush().Color, c.color) << c.className;
    EXPECT_EQ(shape->Brush().Style, c.brush) << c.className;
    EXPECT_EQ(shape->Shape(), c.figure) << c.className;
    EXPECT_EQ(shape->Tag, c.tag) << c.className;
    EXPECT_EQ(shape->Visible(), c.visible) << c.className;
    EXPECT_EQ(shape->Pen().Color, clBlack) << c.className;
    EXPECT_EQ(shape->Pen().Style, TPenStyle::psSolid) << c.className;
    EXPECT_EQ(shape->Pen().Width, 1) << c.className;
  }
  // These fields belong to single classes and do not fit the common table, so fresh objects are
  // made for them.
  auto* trigger = new TVeskTrigger(owner);
  EXPECT_TRUE(trigger->DeleteOnTrigger);
  EXPECT_EQ((new TVeskPortal(owner))->World, "");
  EXPECT_EQ((new TVeskDoor(owner))->KeyNum, 0);
}

// Seeds 0 to 59 each build fresh spikes. Seeding restarts the draw counter, so a count of 1
// belongs to the constructor alone. A set holding five different values, all within 1 to 5, proves
// that both ends of the range can be drawn.
TEST_F(Kit, NewSpikesDrawTheirNumberFromOneToFive) {
  std::set<int> seen;
  for (std::uint32_t seed = 0; seed < 60; ++seed) {
    SeedRandomWith(seed);
    auto* spikes = new TVeskSpikes(owner);
    EXPECT_EQ(RandomDrawCount(), 1u);  // one draw, the 3 given to SetCorrect ignored
    EXPECT_TRUE(spikes->CRandom);
    EXPECT_EQ(spikes->Total, 5);
    EXPECT_EQ(spikes->WrongPenalty, 0);
    ASSERT_GE(spikes->Correct(), 1);
    ASSERT_LE(spikes->Correct(), 5);
    seen.insert(spikes->Correct());
  }
  EXPECT_EQ(seen.size(), 5u);
}

TEST_F(Kit, PictureClassesStartWithTheirOwnValues) {
  // personName does double duty: a null pointer marks the row as an item, which has no statistics,
  // while "" means a person whose name is empty.
  struct {
    const char* className;
    int life, attack;
    const char* personName;
  } const cases[] = {
      {"TVeskItem", 0, 0, nullptr},
      {"TVeskPerson", 0, 0, ""},
      {"TVeskBadguy", 25, 0, ""},
      {"TVesk", 20, 1, "Vesk"},
  };
  for (const auto& c : cases) {
    auto* image = dynamic_cast<TImage*>(ClassRegistry::Instance().Create(c.className, owner));
    ASSERT_NE(image, nullptr) << c.className;
    EXPECT_TRUE(image->AutoSize()) << c.className;
    EXPECT_TRUE(image->Transparent()) << c.className;
    EXPECT_EQ(image->Width(), 105) << c.className;
    EXPECT_EQ(image->Height(), 105) << c.className;
    EXPECT_EQ(image->Tag, 0) << c.className;
    EXPECT_TRUE(image->Visible()) << c.className;
    auto* person = dynamic_cast<TVeskPerson*>(image);
    if (!c.personName) {
      auto* item = dynamic_cast<TVeskItem*>(image);
      ASSERT_NE(item, nullptr);
      EXPECT_EQ(item->ItemName, "");
      // The bitwise OR of the four numbers is zero only when each of them is zero, so one
      // comparison covers them all.
      EXPECT_EQ(item->CashValue | item->LifePoints | item->AttackValue | item->DefendValue, 0);
      // An item is not a TVeskPerson, so the person checks below would stop at the null cast.
      continue;
    }
    ASSERT_NE(person, nullptr) << c.className;
    EXPECT_EQ(person->GetLife(), c.life) << c.className;
    EXPECT_EQ(person->GetAttack(), c.attack) << c.className;
    EXPECT_EQ(person->Stats()->PersonName, c.personName) << c.className;
    EXPECT_EQ(person->GetDefense(), 0) << c.className;
    EXPECT_EQ(person->GetCash(), 0) << c.className;
    EXPECT_EQ(person->GetMagic(), 0) << c.className;
    EXPECT_EQ(person->GetExp(), 0) << c.className;
    EXPECT_EQ(person->Stats()->Score, 0) << c.className;
    EXPECT_EQ(person->Stats()->Items().Count(), 0) << c.className;
    EXPECT_EQ(person->SceneObjects->Count(), 0) << c.className;  // not on a panel yet
    EXPECT_FALSE(person->Processing()) << c.className;
  }
}

// Tries to change the credit line in two ways, by ShowAbout with another text and by writing
// through the property table. Both must leave About() as it was.
TEST_F(Kit, HeroStartsWithoutContinuesAndKeepsItsCreditLine) {
  auto* vesk = new TVesk(owner);
  EXPECT_EQ(vesk->Continues, 0);
  const std::string credit = vesk->About();
  EXPECT_FALSE(credit.empty());
  vesk->ShowAbout("someone else");
  EXPECT_EQ(vesk->About(), credit);
  const PropertyInfo* about = vesk->Properties().Find("About");
  ASSERT_NE(about, nullptr);
  PropValue value;
  value.text = "written over";
  // This calls the property's own writer, the route by which a value is set by property name. It
  // must accept the value and drop it.
  about->write(*vesk, value);
  EXPECT_EQ(vesk->About(), credit);
}

// Compares addresses, not contents: ItemList() and SpellList() are the statistics' own lists, so
// adding through one is seen through the other without copying.
TEST_F(Kit, ItemListIsTheStatisticsItemList) {
  auto* vesk = new TVesk(owner);
  EXPECT_EQ(vesk->ItemList(), &vesk->Stats()->Items());
  EXPECT_EQ(vesk->SpellList(), &vesk->Stats()->Spells());
  vesk->ItemList()->Add("Knife");
  // The item was added as "Knife" and is found as "KNIFE": the list's search ignores letter case.
  EXPECT_EQ(vesk->Stats()->Items().IndexOf("KNIFE"), 0);
}

// Separates the two ways of setting life. Stats()->SetLifePoints stores silently; SetLife stores
// and then raises OnDie when the stored value is zero or less. Neither clamps, and neither do the
// other setters.
TEST_F(Kit, OnlySetLifeAtZeroOrBelowAnnouncesADeathAndNothingIsLimited) {
  auto* person = new TVeskBadguy(owner);
  int deaths = 0;
  person->OnDie = TNotifyEvent("die", [&](TObject* sender) {
    EXPECT_EQ(sender, person);
    EXPECT_LE(person->GetLife(), 0);  // stored before the event
    ++deaths;
  });
  // Life -5 with no death announced: the statistics object raises nothing by itself.
  person->Stats()->SetLifePoints(-5);
  EXPECT_EQ(person->GetLife(), -5);
  EXPECT_EQ(deaths, 0);
  struct {
    // deaths is a running total. Setting 0 twice raises it from 0 to 1 and then to 2, so the event
    // follows from the value being set, not from a change from alive to dead. Going to 7 leaves it
    // at 4.
    int value, deaths;
  } const steps[] = {{1, 0}, {0, 1}, {0, 2}, {-5, 3}, {INT32_MIN, 4}, {7, 4}};
  for (const auto& s : steps) {
    person->SetLife(s.value);
    EXPECT_EQ(person->GetLife(), s.value);
    EXPECT_EQ(deaths, s.deaths) << "after SetLife(" << s.value << ")";
  }
  // Negative values and the largest integer are stored as they are; the checks read the statistics
  // directly to show that the getters hide nothing.
  person->SetAttack(-3);
  person->SetDefense(-4);
  person->SetCash(-5);
  person->SetMagic(-6);
  person->SetExp(INT32_MAX);
  EXPECT_EQ(person->Stats()->AttackPower, -3);
  EXPECT_EQ(person->Stats()->DefendPower, -4);
  EXPECT_EQ(person->Stats()->Cash, -5);
  EXPECT_EQ(person->Stats()->Magic, -6);
  EXPECT_EQ(person->Stats()->Experience, INT32_MAX);
}

TEST_F(Kit, SetCorrectKeepsTheNumberWithinOneAndTotal) {
  // With random off, values below 1 become 1, and values above Total raise Total: 9 against a
  // total of 5 gives correct 9 and total 9. With random on, the value is ignored and Total never
  // moves: total 8 with value 100 gives some number from 1 to 8, and total 0 still gives 1.
  struct {
    bool random;
    int total, value;
    int correct, totalAfter;  // correct 0: any number from 1 to total
  } const cases[] = {
      {false, 5, 3, 3, 5},  {false, 5, 5, 5, 5},  {false, 5, 1, 1, 5}, {false, 5, 0, 1, 5},
      {false, 5, -3, 1, 5}, {false, 5, 9, 9, 9},  {false, 5, 6, 6, 6}, {true, 1, 7, 1, 1},
      {true, 0, 4, 1, 0},   {true, 8, 100, 0, 8}, {true, 8, -1, 0, 8},
  };
  for (const auto& c : cases) {
    // A random row is tried forty times, since a single draw within range would prove little; a
    // fixed row gives the same answer each time.
    for (int round = 0; round < (c.random ? 40 : 1); ++round) {
      // Fresh spikes for each round, because SetCorrect may have raised Total on the previous
      // ones.
      auto* spikes = new TVeskSpikes(owner);
      spikes->CRandom = c.random;
      spikes->Total = c.total;
      spikes->SetCorrect(c.value);
      EXPECT_EQ(spikes->Total, c.totalAfter) << c.value;
      if (c.correct) {
        EXPECT_EQ(spikes->Correct(), c.correct)
            << "random " << c.random << " total " << c.total << " value " << c.value;
      } else {
        EXPECT_GE(spikes->Correct(), 1);
        EXPECT_LE(spikes->Correct(), c.total);
      }
      spikes->Destroy();
    }
  }
}

// ---- Movement and blocking ------------------------------------------------------------

TEST_F(Kit, WallStopsAStepThatWouldOverlapItButNotOneThatOnlyMeetsItsEdge) {
  // The wall covers x and y from 100 to 130, and a step is 10. From left 75 the hero's right edge
  // goes from 95 to 105, past 100, so the step is refused. From left 70 it goes from 90 to exactly
  // 100, which only meets the edge, so the hero ends at 80.
  Add<TVeskWall>("Wall", 100, 100, 30, 30);
  AddHero(0, 0);
  struct {
    const char* what;
    Move move;
    int left, top, endLeft, endTop;
  } const cases[] = {
      {"right, 5 px gap", Right, 75, 105, 75, 105},    {"right, 10 px gap", Right, 70, 105, 80, 105},
      {"left, 5 px gap", Left, 135, 105, 135, 105},    {"left, 10 px gap", Left, 140, 105, 130, 105},
      {"down, 5 px gap", Down, 105, 75, 105, 75},      {"down, 10 px gap", Down, 105, 70, 105, 80},
      {"up, 5 px gap", Up, 105, 135, 105, 135},        {"up, 10 px gap", Up, 105, 140, 105, 130},
      {"along the left edge", Down, 80, 100, 80, 110}, {"along the top edge", Right, 100, 80, 110, 80},
      {"past the panel's edge", Left, 0, 0, -10, 0},   {"past the panel's top", Up, 0, 0, 0, -10},
  };
  for (const auto& c : cases) {
    // One hero serves all rows. It is put in place directly, without a step, and its scene list
    // stays valid because the wall does not change.
    hero->SetBounds(c.left, c.top, 20, 20);
    c.move(*hero);
    EXPECT_EQ(hero->Left(), c.endLeft) << c.what;
    EXPECT_EQ(hero->Top(), c.endTop) << c.what;
  }
}

// The event comes after the outcome is settled: the blocked step reports 75, where the hero
// stayed, and the free one 65. A handler that counts steps thus counts blocked ones too.
TEST_F(Kit, OnMoveFollowsEveryStepWithTheHeroWhereItEnded) {
  Add<TVeskWall>("Wall", 100, 100, 30, 30);
  AddHero(75, 100);
  std::vector<int> lefts;
  hero->OnMove = TNotifyEvent("move", [&](TObject* sender) {
    EXPECT_EQ(sender, hero);
    lefts.push_back(hero->Left());
  });
  hero->MoveRight();  // blocked
  hero->MoveLeft();   // free
  EXPECT_EQ(lefts, (std::vector<int>{75, 65}));
}

// At left 85 the hero's right edge is 105, which overlaps both the coin from 96 and the wall from
// 100. With a wall and no trigger among the touched objects, the step is refused before any of
// them is processed: no touch event, no item, no score.
TEST_F(Kit, WallWithoutATriggerRefusesTheStepBeforeAnythingIsProcessed) {
  Add<TVeskWall>("Wall", 100, 100, 30, 30);
  Ref<TVeskItem> coin = AddItem("Coin", 96, 100, "Coin");  // touched only together with the wall
  AddHero(75, 100);
  hero->OnObjectTouch = Note("touch");
  hero->MoveRight();
  EXPECT_EQ(hero->Left(), 75);
  EXPECT_TRUE(coin);
  EXPECT_EQ(hero->Stats()->Items().Count(), 0);
  EXPECT_EQ(hero->Stats()->Score, 0);
  EXPECT_TRUE(events.empty());
}

// A trigger among the touched objects lifts the early refusal: everything touched is processed,
// but the wall still costs the hero the step. The score of 55 is 50 for the trigger and 5 for the
// coin.
TEST_F(Kit, TriggerBesideAWallIsProcessedWithEverythingElseAndTheStepIsStillTakenBack) {
  Ref<TVeskWall> wall = Add<TVeskWall>("SecretWall", 100, 100, 30, 30);
  Ref<TVeskTrigger> trigger = Add<TVeskTrigger>("Opener", 96, 100, 8, 8);
  Ref<TVeskItem> coin = AddItem("Coin", 96, 110, "Coin");
  AddHero(75, 100);
  trigger->OnTrigger = Do([&] { wall->Destroy(); });
  hero->MoveRight();
  EXPECT_EQ(hero->Left(), 75);  // the wall was in the list when the step began
  EXPECT_FALSE(wall);
  EXPECT_FALSE(trigger);
  EXPECT_FALSE(coin);
  EXPECT_EQ(hero->Stats()->Score, 55);
  // The wall is really gone now, so the same step succeeds and ends at 85.
  hero->MoveRight();
  EXPECT_EQ(hero->Left(), 85);
}

// The question is asked with the hero already moved to 85, and the step is undone after the
// answer, whatever it was. Guess 1 against 3 costs 2 life, cancelling costs nothing, and guess 3
// removes the spikes, which leaves life at 18 and the way free for the next step.
TEST_F(Kit, SpikesAskWhileTheHeroOverlapsThemAndAlwaysTakeTheStepBack) {
  Ref<TVeskSpikes> spikes = AddSpikes("Spikes", 100, 100, 3);
  AddHero(75, 100);
  std::vector<int> leftAtBox;
  struct {
    Kind kind;
    const char* text;
  } const answers[] = {{Kind::Ok, "1"}, {Kind::Cancel, ""}, {Kind::Ok, "3"}};
  for (const auto& a : answers) {
    // FetchAnswer is called when the box wants an answer, so it can look at the hero during the
    // question. It refers to the loop's own a and is therefore set anew in each round.
    platform.FetchAnswer = [&] {
      leftAtBox.push_back(hero->Left());
      platform.QueueAnswer({a.kind, a.text});
      return true;
    };
    hero->MoveRight();
    EXPECT_EQ(hero->Left(), 75) << a.text;
  }
  // The last callback still refers to a loop variable that no longer exists, so it must be removed
  // before another question could call it.
  platform.FetchAnswer = nullptr;
  EXPECT_EQ(leftAtBox, (std::vector<int>{85, 85, 85}));
  EXPECT_FALSE(spikes);
  EXPECT_EQ(hero->GetLife(), 18);
  hero->MoveRight();
  EXPECT_EQ(hero->Left(), 85);
}

// Hero attack 1 against defence 0 does exactly 1 point when the hero strikes, so life 3 needs at
// least three steps; exchanges in which only the enemy strikes make it more. The enemy's attack of
// 0 does no damage, which keeps the hero at 20.
TEST_F(Kit, EnemyIsFoughtOncePerStepAndTheStepIsTakenBackUntilItFalls) {
  Ref<TVeskBadguy> enemy = AddEnemy("Bat", 100, 100, 3, 0, 0);
  AddHero(75, 100);
  int fights = 0;
  hero->OnBeforeFight = TBeforeFightEvent("count", [&](TObject*, bool&) { ++fights; });
  int steps = 0;
  // enemy is a Ref and turns false once the enemy is destroyed. The limit of 200 only keeps the
  // loop from running on if the enemy never fell.
  while (enemy && steps < 200) {
    hero->MoveRight();
    ++steps;
    ASSERT_EQ(fights, steps);
    ASSERT_EQ(hero->Left(), 75) << "the step that kills is taken back too";
  }
  ASSERT_FALSE(enemy);
  EXPECT_GE(steps, 3);  // one point of damage per blow
  EXPECT_EQ(hero->GetLife(), 20);
  hero->MoveRight();
  EXPECT_EQ(hero->Left(), 85);
  EXPECT_EQ(fights, steps);
}

// The ghost covers x 50 to 70 and y 42 to 60, and the hero starts inside that. A step left still
// overlaps, so there is a fight and the step is taken back. A step down puts the hero's top at 60,
// which only meets the ghost's bottom edge, so nothing is touched. The test is made at the new
// place, not the old one.
TEST_F(Kit, EnemyPlacedOnTheHeroIsFoughtOnlyByAStepThatStillOverlapsIt) {
  AddEnemy("Ghost", 50, 42, 25, 0, 0)->SetBounds(50, 42, 20, 18);  // bottom edge at y 60
  AddHero(50, 50);
  // With attack 0 against defence 0 the hero's blow does nothing, so the ghost is sure to be there
  // for the second step.
  hero->SetAttack(0);
  int fights = 0;
  hero->OnBeforeFight = TBeforeFightEvent("count", [&](TObject*, bool&) { ++fights; });
  hero->MoveLeft();  // still overlaps
  EXPECT_EQ(fights, 1);
  EXPECT_EQ(hero->Left(), 50);
  hero->MoveDown();  // leaves the overlap
  EXPECT_EQ(fights, 1);
  EXPECT_EQ(hero->Top(), 60);
}

// A step walks its touched objects from the end of the list to the start. Processing removes
// objects and rebuilds the scene list, and both the events and the item list show the resulting
// order. Items do not block, so the hero ends at 85.
TEST_F(Kit, ObjectsLaterInThePanelAreProcessedFirst) {
  AddItem("Alpha", 90, 100, "Alpha");
  AddItem("Bravo", 95, 105, "Bravo");
  AddHero(75, 100);
  hero->OnItemPickUp = Note("pickup");
  hero->MoveRight();
  EXPECT_EQ(events, (Names{"pickup:Bravo", "pickup:Alpha"}));
  EXPECT_EQ(hero->Stats()->Items().Texts(), (Names{"Bravo", "Alpha"}));
  EXPECT_EQ(hero->Left(), 85);
}

// Because a step works from the end, an item added before the spikes is not reached, while one
// added after them is picked up first. Spikes end the step's processing even when the question is
// cancelled.
TEST_F(Kit, StepStopsAtTheFirstSpikesMetFromTheEnd) {
  struct {
    bool itemFirst;
    Names expected;
  } const cases[] = {
      {true, {"touch:Spikes"}},
      {false, {"touch:Knife", "touch:Spikes"}},
  };
  for (const auto& c : cases) {
    Ref<TVeskItem> item = c.itemFirst ? AddItem("Knife", 90, 100, "Knife") : nullptr;
    Ref<TVeskSpikes> spikes = AddSpikes("Spikes", 95, 100, 3);
    if (!c.itemFirst) item = AddItem("Knife", 90, 100, "Knife");
    AddHero(75, 100);
    hero->OnObjectTouch = Note("touch");
    Cancel();
    hero->MoveRight();
    EXPECT_EQ(events, c.expected) << "item first: " << c.itemFirst;
    EXPECT_EQ(bool(item), c.itemFirst) << "the item is picked only when it lies after the spikes";
    EXPECT_EQ(platform.PendingAnswers(), 0u);
    EXPECT_EQ(hero->Left(), 75);
    events.clear();
    FreeAndNil(item);
    FreeAndNil(spikes);
    // The next round adds a new hero, so this one has to leave the panel first.
    hero->Destroy();
  }
}

// Visibility plays no part in touching: the hidden wall blocks the step right, and the hidden gem
// at x 60 to 70 is picked up when the step left brings the hero to 65.
TEST_F(Kit, InvisibleObjectsActLikeVisibleOnes) {
  auto* wall = Add<TVeskWall>("Wall", 100, 100, 30, 30);
  Ref<TVeskItem> item = AddItem("Gem", 60, 100, "Gem");
  wall->SetVisible(false);
  item->SetVisible(false);
  AddHero(75, 100);
  hero->MoveRight();
  EXPECT_EQ(hero->Left(), 75);
  hero->MoveLeft();
  EXPECT_FALSE(item);
  EXPECT_EQ(hero->Stats()->Items().IndexOf("Gem"), 0);
}

// Each of these classes is placed across the hero's path and must neither stop it nor raise a
// touch. Only another TVesk enters the scene list at all; it is listed but never counted as
// touched.
TEST_F(Kit, ObjectsOfOtherKindsNeitherBlockNorAreTouched) {
  for (const char* className : {"TVesk", "TVeskHiddenWall", "TVeskDoor", "TVeskObject", "TVeskPerson", "TShape",
                                "TLabel", "TImage", "TPanel"}) {
    Ref<TControl> other = AddByClass(className, "Other", 90, 100, 30, 30);
    AddHero(75, 100);
    hero->OnObjectTouch = Note("touch");
    other->SetVisible(true);  // a hidden wall that is shown stays a hidden wall
    hero->MoveRight();
    EXPECT_EQ(hero->Left(), 85) << className;
    EXPECT_TRUE(events.empty()) << className;
    const Names listed = NamesIn(*hero->SceneObjects);
    const bool inList = std::find(listed.begin(), listed.end(), "Other") != listed.end();
    EXPECT_EQ(inList, std::string(className) == "TVesk") << className;
    events.clear();
    hero->Destroy();
    FreeAndNil(other);
  }
}

// The step back is a shift by 10 at the place where the hero stands, not a return to a remembered
// position. Guess 1 against 3 takes the hero from life 2 to 0, OnDie puts it at 300, and undoing
// the step left adds 10, which gives 310.
TEST_F(Kit, StepBackIsAppliedWhereAHandlerPutTheHero) {
  AddSpikes("Spikes", 100, 100, 3);
  AddHero(135, 100);
  hero->Stats()->SetLifePoints(2);
  hero->OnDie = Do([&] { hero->SetBounds(300, 300, 20, 20); });
  Answer("1");
  hero->MoveLeft();
  EXPECT_EQ(hero->GetLife(), 0);
  EXPECT_EQ(hero->Left(), 310);
  EXPECT_EQ(hero->Top(), 300);
}

// The list of touched objects is made once, before processing. The trigger comes first, since it
// was added last before the hero, and moves the hero away; the coin and wall from the old panel
// still count. Undoing the step right takes 10 from the new left of 10.
TEST_F(Kit, HeroMovedToAnotherPanelStillProcessesWhatItTouchedOnTheOldOne) {
  auto* elsewhere = new TPanel(owner);
  Ref<TVeskItem> coin = AddItem("Coin", 90, 100, "Coin");
  Add<TVeskWall>("Wall", 100, 100, 30, 30);
  Ref<TVeskTrigger> exit = Add<TVeskTrigger>("Exit", 95, 100, 10, 10);
  AddHero(75, 100);
  exit->OnTrigger = Do([&] {
    hero->SetParent(elsewhere);
    hero->SetBounds(10, 10, 20, 20);
  });
  hero->MoveRight();
  EXPECT_EQ(hero->Parent(), elsewhere);
  EXPECT_FALSE(coin) << "touched on the old panel, processed after the trigger";
  EXPECT_EQ(hero->Left(), 0) << "the old panel's wall still blocks; the step back happens at the new place";
  EXPECT_EQ(NamesIn(*hero->SceneObjects), (Names{"Vesk"}));
}

// Setting the same parent again is a way to refresh the scene list without changing the drawing
// order. Moving to another panel and back does change it.
TEST_F(Kit, SettingTheSameParentKeepsTheDrawingPlaceAndRebuildsTheSceneList) {
  Add<TVeskWall>("Wall", 0, 0, 10, 10);
  AddHero(100, 100);
  Add<TVeskItem>("Item", 200, 200, 10, 10);
  Add<TPanel>("Box", 300, 300, 50, 50);
  Add<TVeskTrigger>("Trigger", 250, 250, 10, 10);
  // Only what was on the panel when the hero came is listed: the item, box and trigger were added
  // later.
  EXPECT_EQ(NamesIn(*hero->SceneObjects), (Names{"Wall", "Vesk"}));
  hero->SetParent(panel);
  // Box was added before Trigger yet comes last: panels are kept after the plain graphic controls,
  // whatever the order of adding. Box is also missing from the scene list below, since a panel is
  // not a kit object.
  EXPECT_EQ(ControlNames(*panel), (Names{"Wall", "Vesk", "Item", "Trigger", "Box"}));
  EXPECT_EQ(NamesIn(*hero->SceneObjects), (Names{"Wall", "Vesk", "Item", "Trigger"}));
  EXPECT_EQ(hero->SceneObjects->Texts(), (Names{"TVeskWall", "TVesk", "TVeskItem", "TVeskTrigger"}));

  auto* other = new TPanel(owner);
  hero->SetParent(other);
  EXPECT_EQ(NamesIn(*hero->SceneObjects), (Names{"Vesk"}));
  hero->SetParent(panel);  // back: drawn above everything already there
  EXPECT_EQ(ControlNames(*panel), (Names{"Wall", "Item", "Trigger", "Vesk", "Box"}));
  EXPECT_EQ(NamesIn(*hero->SceneObjects), (Names{"Wall", "Item", "Trigger", "Vesk"}));
}

// The scene list supplies the candidates and their order; the rectangles are read fresh at each
// call. The second hero, the destroyed wall and the far wall drop out, while the invisible portal
// stays in.
TEST_F(Kit, TouchedListFollowsTheSceneListAndCurrentRectangles) {
  AddItem("A", 50, 50);
  auto* far = Add<TVeskWall>("Far", 300, 300, 10, 10);
  Add<TVesk>("Vesk2", 55, 55, 20, 20);
  auto* gone = Add<TVeskWall>("Gone", 50, 50, 10, 10);
  auto* b = Add<TVeskPortal>("B", 60, 60, 5, 5);
  b->SetVisible(false);
  AddHero(50, 50);
  gone->Destroy();
  auto touched = hero->GetTouchedObjects();
  EXPECT_EQ(NamesIn(*touched), (Names{"A", "B"}));
  EXPECT_EQ(touched->Texts(), (Names{"TVeskItem", "TVeskPortal"}));
  far->SetBounds(65, 65, 10, 10);  // moved by a script: tested where it is now
  // Far now covers 65 to 75 and overlaps the hero's 50 to 70. It comes between A and B because the
  // result keeps the scene list's order, not the order of being touched.
  EXPECT_EQ(NamesIn(*hero->GetTouchedObjects()), (Names{"A", "Far", "B"}));
  // This variant returns an empty list here even though three objects are touched.
  EXPECT_EQ(hero->GetTouchedObjsByDistance()->Count(), 0);
}

TEST_F(Kit, AnObjectDestroyedAfterAScanIsLeftOutOfTheNextOne) {
  // The scene list is not rebuilt here: each scan must see the deaths since
  // the one before, also when every object was alive at that one.
  struct Case {
    const char* destroyed;
    Names before, after;
  } const cases[] = {
      {"A", {"A", "B", "C"}, {"B", "C"}},
      {"C", {"A", "B", "C"}, {"A", "B"}},
      {"Elsewhere", {"A", "B", "C"}, {"A", "B", "C"}},
  };
  for (const Case& c : cases) {
    // The entries of a braced list are evaluated from left to right, so the hero is created last
    // and its scene list already holds the other four.
    std::map<std::string, Ref<TComponent>> made{
        {"A", Add<TVeskWall>("A", 50, 50, 10, 10)},
        {"B", Add<TVeskPortal>("B", 55, 55, 10, 10)},
        {"C", AddItem("C", 60, 60)},
        {"Elsewhere", Add<TVeskWall>("Elsewhere", 500, 500, 10, 10)},
        {"Vesk", AddHero(50, 50)},
    };
    EXPECT_EQ(NamesIn(*hero->GetTouchedObjects()), c.before) << c.destroyed;
    // The second scan follows one in which nothing had died. Whatever is remembered between scans
    // must not hide the death that comes next.
    EXPECT_EQ(NamesIn(*hero->GetTouchedObjects()), c.before) << c.destroyed;
    made[c.destroyed]->Destroy();
    DeletionScope::ReleasePending();  // its memory goes too
    EXPECT_EQ(NamesIn(*hero->GetTouchedObjects()), c.after) << c.destroyed;
    // Clears the panel for the next case; the entry already destroyed has an empty Ref, and
    // freeing that does nothing.
    for (auto& [name, object] : made) FreeAndNil(object);
    DeletionScope::ReleasePending();
  }
}

// The order of choice that follows from the rows is trigger, wall, spikes, enemy, item, portal.
// The position in the list does not matter between kinds, as the rows list the wanted object last
// or first alike.
TEST_F(Kit, GetTouchObjectPicksByKindPriority) {
  AddHero(100, 100);
  struct {
    Names kinds;
    const char* expected;
  } const cases[] = {
      {{"TVeskWall", "TVeskTrigger"}, "TVeskTrigger"},
      {{"TVeskPortal", "TVeskItem"}, "TVeskItem"},
      {{}, nullptr},
      {{"TVeskPortal", "TVeskItem", "TVeskBadguy", "TVeskSpikes", "TVeskWall"}, "TVeskWall"},
      {{"TVeskItem", "TVeskBadguy", "TVeskSpikes"}, "TVeskSpikes"},
      {{"TVeskPortal", "TVeskItem", "TVeskBadguy"}, "TVeskBadguy"},
      {{"TVeskPortal"}, "TVeskPortal"},
  };
  for (const auto& c : cases) {
    std::vector<Ref<TControl>> made;
    // An untouched trigger is present in each row. If distance were not checked, it would win
    // everywhere, since a trigger has the highest priority.
    made.push_back(AddByClass("TVeskTrigger", "FarTrigger", 400, 400, 10, 10));  // not touched
    for (std::size_t i = 0; i < c.kinds.size(); ++i)
      made.push_back(AddByClass(c.kinds[i], "Obj" + std::to_string(i), 105, 105, 10, 10));
    // The objects were added after the hero, so without a new scan its list would not contain
    // them.
    Rescan(*hero);
    TObject* chosen = hero->GetTouchObject();
    if (!c.expected) {
      EXPECT_EQ(chosen, nullptr);
    } else {
      ASSERT_NE(chosen, nullptr) << c.expected;
      EXPECT_STREQ(chosen->ClassName(), c.expected);
    }
    for (auto& object : made) FreeAndNil(object);
  }
  // Of two walls the first; a person of another class touching only a hero gets the hero.
  Ref<TControl> w1 = AddByClass("TVeskWall", "W1", 105, 105, 5, 5);
  Ref<TControl> w2 = AddByClass("TVeskWall", "W2", 100, 100, 5, 5);
  Rescan(*hero);
  EXPECT_EQ(NameOf(hero->GetTouchObject()), "W1");
  FreeAndNil(w1);
  FreeAndNil(w2);
  auto* enemy = Add<TVeskBadguy>("Bad", 90, 90, 20, 20);
  // The enemy's own list is rebuilt, since each person keeps its own. A hero counts as touched for
  // an enemy, though a hero does not count another hero.
  Rescan(*enemy);
  EXPECT_EQ(NameOf(enemy->GetTouchObject()), "Vesk");
}

// The areas are compared as text: "1000" comes before "25", and "25" before "300". By number the
// order would be 25, 300, 1000, so code that reads this list must not take the first entry as the
// largest or smallest.
TEST_F(Kit, TouchedObjectsByAreaAreSortedAsText) {
  Add<TVeskItem>("Small", 100, 100, 5, 5);     // 25
  Add<TVeskWall>("Large", 90, 90, 50, 20);     // 1000
  Add<TVeskPortal>("Middle", 95, 95, 15, 20);  // 300
  Add<TVeskWall>("Untouched", 300, 300, 1, 1);
  AddHero(100, 100);
  auto byArea = hero->GetTouchedObjsByArea();
  EXPECT_EQ(NamesIn(*byArea), (Names{"Large", "Small", "Middle"}));
  // The areas serve only for sorting; the finished list carries class names again.
  EXPECT_EQ(byArea->Texts(), (Names{"TVeskWall", "TVeskItem", "TVeskPortal"}));
}

// ---- Interaction: spikes ---------------------------------------------------------------

TEST_F(Kit, SpikesQuestionAndEveryKindOfAnswer) {
  // The secret number is 3 of 5. A wrong guess within 1 to 5 costs its distance from 3: 5 costs 2
  // and 4 costs 1. Numbers outside the range, text that is no number, a leading space and
  // cancelling cost nothing. Only the right guess scores 5 and removes the spikes.
  struct {
    Kind kind;
    const char* text;
    int life, score;
    bool gone;
  } const cases[] = {
      {Kind::Ok, "3", 20, 5, true},  {Kind::Ok, "5", 18, 0, false},  {Kind::Ok, "1", 18, 0, false},
      {Kind::Ok, "4", 19, 0, false}, {Kind::Ok, "2", 19, 0, false},  {Kind::Ok, "0", 20, 0, false},
      {Kind::Ok, "6", 20, 0, false}, {Kind::Ok, "-3", 20, 0, false}, {Kind::Ok, "abc", 20, 0, false},
      {Kind::Ok, "", 20, 0, false},  {Kind::Ok, " 3", 20, 0, false}, {Kind::Cancel, "", 20, 0, false},
  };
  for (const auto& c : cases) {
    Ref<TVeskSpikes> spikes = AddSpikes("Spikes", 100, 100, 3);
    AddHero(0, 0);
    hero->OnObjectTouch = Note("touch");
    hero->OnAfterObjTouch = Note("after-touch");
    hero->OnDestroySpikes = Note("destroy-spikes");
    hero->OnAfterSpikes = TNotifyEvent("after", [&](TObject*) { events.push_back("after-spikes"); });
    platform.QueueAnswer({c.kind, c.text});
    boxes.clear();
    // Called directly, so the hero at (0, 0) need not overlap the spikes; ProcessObject does not
    // check the distance.
    hero->ProcessObject(spikes);
    const std::string what = std::string("answer '") + c.text + "'";
    ASSERT_EQ(boxes.size(), 1u) << what;
    // rfind with position 0 only matches at the start of the text, so this checks the beginning of
    // the line and ignores the answer printed after the arrow.
    EXPECT_EQ(boxes[0].rfind("input: You hit spikes! | Enter a number from 1 to 5 | 2 -> ", 0), 0u) << boxes[0];
    EXPECT_EQ(hero->GetLife(), c.life) << what;
    EXPECT_EQ(hero->Stats()->Score, c.score) << what;
    EXPECT_EQ(!spikes, c.gone) << what;
    // After a right guess the spikes must also be out of the scene list, which shows that it was
    // rebuilt; otherwise they are still in it.
    EXPECT_EQ(hero->SceneObjects->IndexOf("TVeskSpikes") < 0, c.gone) << what;
    const Names expected = c.gone ? Names{"touch:Spikes", "after-touch:Spikes", "destroy-spikes:Spikes", "after-spikes"}
                                  : Names{"touch:Spikes", "after-spikes"};
    EXPECT_EQ(events, expected) << what;
    if (spikes) {
      EXPECT_EQ(spikes->Correct(), 3) << "the secret number stays";
    }
    events.clear();
    FreeAndNil(spikes);
    hero->Destroy();
  }
}

// The preset is an integer division by two: 15 gives 7, and a total of 1 gives 0, which lies below
// the range the question names.
TEST_F(Kit, SpikesPresetIsHalfTheTotal) {
  struct {
    int total;
    const char* expected;
  } const cases[] = {{5, "input: You hit spikes! | Enter a number from 1 to 5 | 2 -> cancel"},
                     {15, "input: You hit spikes! | Enter a number from 1 to 15 | 7 -> cancel"},
                     {2, "input: You hit spikes! | Enter a number from 1 to 2 | 1 -> cancel"},
                     {1, "input: You hit spikes! | Enter a number from 1 to 1 | 0 -> cancel"}};
  AddHero(0, 0);
  for (const auto& c : cases) {
    auto* spikes = AddSpikes("S", 100, 100, 1, c.total);
    Cancel();
    boxes.clear();
    hero->ProcessObject(spikes);
    EXPECT_EQ(boxes, (Names{c.expected}));
    spikes->Destroy();
  }
}

// Guess 5 against 3 costs 2, so life 1 becomes -1; it is not held at zero. OnDie fires while the
// question is still being settled, before OnAfterSpikes.
TEST_F(Kit, DeathByAWrongGuessIsAnnouncedBeforeTheQuestionEnds) {
  auto* spikes = AddSpikes("Spikes", 100, 100, 3);
  AddHero(0, 0);
  hero->Stats()->SetLifePoints(1);
  hero->OnDie = Note("die");
  hero->OnAfterSpikes = Note("after-spikes");
  Answer("5");
  hero->ProcessObject(spikes);
  EXPECT_EQ(events, (Names{"die:Vesk", "after-spikes:Spikes"}));
  EXPECT_EQ(hero->GetLife(), -1);
}

// ---- Interaction: items -------------------------------------------------------------------

TEST_F(Kit, ItemsThatAreOwnedOrTooDearAreLeftAlone) {
  // An item is taken when it is not owned yet and cash plus its cash value is not negative. 34 -
  // 35 is -1, so it stays; 35 - 35 is 0, so it goes. The rule also hits gifts: with -10 in the
  // purse, a gift of 5 is refused because the sum is still below zero.
  struct {
    const char* what;
    const char* owned;
    const char* itemName;
    int cash, cashValue;
    bool picked;
    int cashAfter;
  } const cases[] = {
      {"owned in other letter case", "knife", "Knife", 0, 0, false, 0},
      {"owned exactly", "Knife", "Knife", 50, 5, false, 50},
      {"one short of the price", nullptr, "Helmet", 34, -35, false, 34},
      {"exactly the price", nullptr, "Helmet", 35, -35, true, 0},
      {"in debt, a gift too small", nullptr, "Coin", -10, 5, false, -10},
      {"in debt, a gift large enough", nullptr, "Coin", -10, 10, true, 0},
      {"free, nothing in the purse", "Other", "Knife", 0, 0, true, 0},
  };
  for (const auto& c : cases) {
    Ref<TVeskItem> item = AddItem("Item", 100, 100, c.itemName);
    item->CashValue = c.cashValue;
    item->LifePoints = 3;
    item->AttackValue = 4;
    AddHero(0, 0);
    if (c.owned) hero->Stats()->Items().Add(c.owned);
    hero->SetCash(c.cash);
    hero->OnObjectTouch = Note("touch");
    hero->OnAfterObjTouch = Note("after-touch");
    hero->OnItemPickUp = Note("pickup");
    const int itemsBefore = hero->Stats()->Items().Count();
    hero->ProcessObject(item);
    EXPECT_EQ(!item, c.picked) << c.what;
    EXPECT_EQ(hero->GetCash(), c.cashAfter) << c.what;
    // A picked item adds its 3 life to the starting 20 and its 4 attack to the starting 1; a
    // refused one changes neither.
    EXPECT_EQ(hero->GetLife(), c.picked ? 23 : 20) << c.what;
    EXPECT_EQ(hero->GetAttack(), c.picked ? 5 : 1) << c.what;
    EXPECT_EQ(hero->Stats()->Score, c.picked ? 5 : 0) << c.what;
    EXPECT_EQ(hero->Stats()->Items().Count(), itemsBefore + (c.picked ? 1 : 0)) << c.what;
    // The closing event differs by outcome: a pickup raises OnItemPickUp and no OnAfterObjTouch, a
    // refusal the other way round.
    const Names expected = c.picked ? Names{"touch:Item", "pickup:Item"} : Names{"touch:Item", "after-touch:Item"};
    EXPECT_EQ(events, expected) << c.what;
    events.clear();
    FreeAndNil(item);
    hero->Destroy();
  }
}

// When the hero's event fires, the item's values, its name and the score have already been
// applied, but the item is still on the panel. The item's own event comes second, with the hero as
// sender, and the item is removed only after both.
TEST_F(Kit, PickupAppliesTheItemThenAnnouncesItThenRemovesIt) {
  Ref<TVeskItem> knife = AddItem("Knife1", 100, 100, "Knife");
  knife->CashValue = 7;
  knife->LifePoints = 10;
  knife->AttackValue = 2;
  knife->DefendValue = 3;
  AddHero(0, 0);
  hero->SetCash(1);
  hero->Stats()->Items().Add("Shield");
  hero->OnItemPickUp = TNotifyEvent("hero", [&](TObject* sender) {
    events.push_back("hero-pickup:" + NameOf(sender));
    // 1 + 7 cash, 20 + 10 life, 1 + 2 attack, 0 + 3 defence.
    EXPECT_EQ(hero->GetCash(), 8);
    EXPECT_EQ(hero->GetLife(), 30);
    EXPECT_EQ(hero->GetAttack(), 3);
    EXPECT_EQ(hero->GetDefense(), 3);
    EXPECT_EQ(hero->Stats()->Items().Texts(), (Names{"Shield", "Knife"}));
    EXPECT_EQ(hero->Stats()->Score, 5);
    EXPECT_EQ(knife->Parent(), panel);
  });
  knife->OnItemPickUp = TNotifyEvent("item", [&](TObject* sender) {
    events.push_back("item-pickup:" + NameOf(sender));
    EXPECT_TRUE(knife);
  });
  hero->OnAfterObjTouch = Note("after-touch");
  hero->ProcessObject(knife);
  EXPECT_EQ(events, (Names{"hero-pickup:Knife1", "item-pickup:Vesk"}));
  EXPECT_FALSE(knife);
  EXPECT_EQ(ControlNames(*panel), (Names{"Vesk"}));
  EXPECT_EQ(hero->SceneObjects->IndexOf("TVeskItem"), -1);
}

// The order matters when an item kills. 20 - 20 gives life 0, and OnDie fires in the middle of the
// pickup: cash is already paid, while attack, defence, the item list and the score are still
// untouched. The pickup then goes on to its end.
TEST_F(Kit, ItemAppliesCashBeforeLifeAndLifeBeforeAttackAndDefence) {
  Ref<TVeskItem> poison = AddItem("Poison", 100, 100, "Poison");
  poison->CashValue = 5;
  poison->LifePoints = -20;
  poison->AttackValue = 2;
  poison->DefendValue = 3;
  AddHero(0, 0);
  hero->OnDie = TNotifyEvent("die", [&](TObject*) {
    events.push_back("die");
    EXPECT_EQ(hero->GetCash(), 5);
    EXPECT_EQ(hero->GetLife(), 0);
    EXPECT_EQ(hero->GetAttack(), 1);
    EXPECT_EQ(hero->GetDefense(), 0);
    EXPECT_EQ(hero->Stats()->Items().Count(), 0);
    EXPECT_EQ(hero->Stats()->Score, 0);
  });
  hero->ProcessObject(poison);
  EXPECT_EQ(events, (Names{"die"}));
  EXPECT_FALSE(poison) << "a deadly item is still taken";
  EXPECT_EQ(hero->GetAttack(), 3);
  EXPECT_EQ(hero->GetDefense(), 3);
  EXPECT_EQ(hero->Stats()->Score, 5);
}

// An empty name is neither added to the list nor compared with it, so any number of nameless items
// can be taken one after the other.
TEST_F(Kit, ItemWithoutANameIsTakenButNotListed) {
  Ref<TVeskItem> heart = AddItem("Heart", 100, 100, "");
  heart->LifePoints = 10;
  AddHero(0, 0);
  hero->ProcessObject(heart);
  EXPECT_FALSE(heart);
  EXPECT_EQ(hero->GetLife(), 30);
  EXPECT_EQ(hero->Stats()->Items().Count(), 0);
  Ref<TVeskItem> second = AddItem("Heart2", 100, 100, "");
  hero->ProcessObject(second);
  EXPECT_FALSE(second) << "no name, so never owned already";
}

// PickupItem on the item passes the item itself as sender, not a person, and neither applies nor
// removes anything. The real pickup runs through the person's ProcessObject.
TEST_F(Kit, ItemsOwnPickupOnlyRaisesItsEvent) {
  Ref<TVeskItem> item = AddItem("Gem", 100, 100, "Gem");
  item->OnItemPickUp = Note("item");
  item->PickupItem();
  EXPECT_EQ(events, (Names{"item:Gem"}));
  EXPECT_TRUE(item);
}

// ---- Interaction: triggers, walls, portals --------------------------------------------------

TEST_F(Kit, TriggerScoresThenFiresThenGoes) {
  Ref<TVeskTrigger> trigger = Add<TVeskTrigger>("T", 100, 100, 15, 15);
  AddHero(0, 0);
  hero->OnObjectTouch = Note("touch");
  hero->OnAfterObjTouch = Note("after-touch");
  hero->OnTrigger = Note("hero-trigger");
  trigger->OnTrigger = TNotifyEvent("fired", [&](TObject* sender) {
    events.push_back("fired:" + NameOf(sender));
    EXPECT_EQ(hero->Stats()->Score, 50);
    AddItem("Reward", 200, 200);  // the scene changes under the handler
  });
  // Brings the scene list up to date before processing, so that what it holds afterwards shows the
  // effect of the trigger alone.
  Rescan(*hero);
  hero->ProcessObject(trigger);
  // Both touch events come before the trigger fires, and the score is added before the handler
  // runs. The hero's own OnTrigger is not raised on this path; the person's Trigger method does
  // that.
  EXPECT_EQ(events, (Names{"touch:T", "after-touch:T", "fired:T"}));
  EXPECT_FALSE(trigger);
  EXPECT_EQ(hero->Stats()->Score, 50);
  // The list is rebuilt after the handler, so it has lost the trigger and gained the reward.
  EXPECT_EQ(NamesIn(*hero->SceneObjects), (Names{"Vesk", "Reward"}));
}

// With DeleteOnTrigger off, nothing limits repeated use: three passes give three events and 3 * 50
// points.
TEST_F(Kit, TriggerThatStaysFiresAndScoresEveryTime) {
  Ref<TVeskTrigger> shop = Add<TVeskTrigger>("Shop", 100, 100, 15, 15);
  shop->DeleteOnTrigger = false;
  shop->OnTrigger = Note("fired");
  AddHero(0, 0);
  for (int i = 0; i < 3; ++i) hero->ProcessObject(shop);
  EXPECT_TRUE(shop);
  EXPECT_EQ(events.size(), 3u);
  EXPECT_EQ(hero->Stats()->Score, 150);
}

// Processing a wall or portal raises the hero's OnObjectTouch and stops there: no closing event,
// no score, and the object's own OnObjectTouch stays silent.
TEST_F(Kit, WallsAndPortalsAreOnlyTouched) {
  for (const char* className : {"TVeskWall", "TVeskPortal"}) {
    auto* object = dynamic_cast<TVeskObject*>(AddByClass(className, "Obj", 100, 100, 10, 10));
    ASSERT_NE(object, nullptr);
    object->OnObjectTouch = Note("own-touch");
    AddHero(0, 0);
    hero->OnObjectTouch = Note("touch");
    hero->OnAfterObjTouch = Note("after-touch");
    hero->ProcessObject(object);
    EXPECT_EQ(events, (Names{"touch:Obj"})) << className;
    EXPECT_EQ(hero->Stats()->Score, 0);
    events.clear();
    object->Destroy();
    hero->Destroy();
  }
}

// Trigger on a person is a pure notification. The hero's OnTrigger gets the object, and then the
// object's own event gets the hero: OnTrigger for a trigger, OnObjectTouch for other shapes,
// nothing for an item.
TEST_F(Kit, PersonsTriggerRaisesBothSidesAndNeitherScoresNorDeletes) {
  AddHero(0, 0);
  hero->OnTrigger = Note("hero-trigger");
  struct {
    const char* className;
    Names expected;
  } const cases[] = {
      {"TVeskTrigger", {"hero-trigger:X", "own:Vesk"}},
      {"TVeskWall", {"hero-trigger:X", "own:Vesk"}},
      {"TVeskSpikes", {"hero-trigger:X", "own:Vesk"}},
      {"TVeskItem", {"hero-trigger:X"}},
  };
  for (const auto& c : cases) {
    Ref<TControl> x = AddByClass(c.className, "X", 100, 100, 10, 10);
    if (auto* trigger = dynamic_cast<TVeskTrigger*>(x.get())) trigger->OnTrigger = Note("own");
    // A trigger has both events set to the same note, yet "own" is expected once, so only one of
    // the two may fire.
    if (auto* object = dynamic_cast<TVeskObject*>(x.get())) object->OnObjectTouch = Note("own");
    if (auto* item = dynamic_cast<TVeskItem*>(x.get())) item->OnItemPickUp = Note("own");
    hero->Trigger(x);
    EXPECT_EQ(events, c.expected) << c.className;
    EXPECT_TRUE(x) << c.className;
    EXPECT_EQ(NamesIn(*hero->SceneObjects), (Names{"Vesk", "X"})) << "rebuilt: " << c.className;
    events.clear();
    FreeAndNil(x);
  }
  // Null is passed on to the hero's event as the sender and logged as "-"; there is no object
  // whose event could follow.
  hero->Trigger(nullptr);
  EXPECT_EQ(events, (Names{"hero-trigger:-"}));
  EXPECT_EQ(hero->Stats()->Score, 0);
}

// ---- Interaction: passes and the processing flag ------------------------------------------------

TEST_F(Kit, ProcessAllObjectsStopsAfterTheFirstSpikes) {
  // An empty string stands for cancelling. The pass has to stop at the spikes in both cases,
  // whether they stay or are removed by the right answer.
  for (const char* answer : {"", "3"}) {
    Ref<TVeskItem> item = AddItem("Item", 100, 100, "Item");
    Ref<TVeskSpikes> spikes = AddSpikes("Spikes", 100, 100, 3);
    Ref<TVeskTrigger> trigger = Add<TVeskTrigger>("Trigger", 100, 100, 10, 10);
    AddHero(95, 95);
    trigger->OnTrigger = Note("fired");
    if (*answer)
      Answer(answer);
    else
      Cancel();
    hero->ProcessAllObjects();
    // The item lies before the spikes and is taken, while the trigger after them is not reached: a
    // full pass goes from the start of the list, the opposite of a step.
    EXPECT_FALSE(item) << answer;
    EXPECT_EQ(!spikes, *answer != '\0') << answer;
    EXPECT_TRUE(trigger) << "not reached in this pass, answer '" << answer << "'";
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(platform.PendingAnswers(), 0u);
    FreeAndNil(item);
    FreeAndNil(spikes);
    FreeAndNil(trigger);
    hero->Destroy();
  }
}

// Each call processes one object, picked by GetTouchObject: the trigger first by its priority,
// then the item left over. With nothing touched, and for a null object, no event is raised.
TEST_F(Kit, ProcessImportantObjectTakesTheChosenOneOnly) {
  Ref<TVeskItem> item = AddItem("Item", 100, 100, "Item");
  Ref<TVeskTrigger> trigger = Add<TVeskTrigger>("Trigger", 100, 100, 10, 10);
  AddHero(95, 95);
  hero->ProcessImportantObject();
  EXPECT_FALSE(trigger);
  EXPECT_TRUE(item);
  hero->ProcessImportantObject();
  EXPECT_FALSE(item);
  hero->OnObjectTouch = Note("touch");
  hero->ProcessImportantObject();  // nothing left
  hero->ProcessObject(nullptr);
  EXPECT_TRUE(events.empty());
}

// The processing flag belongs to one person. While the hero is inside ProcessObject, a second call
// on the hero returns without effect, but the enemy can process the trigger in the meantime.
TEST_F(Kit, NestedProcessingOfTheSamePersonDoesNothing) {
  Ref<TVeskItem> first = AddItem("First", 100, 100, "First");
  Ref<TVeskItem> second = AddItem("Second", 100, 100, "Second");
  Ref<TVeskTrigger> trigger = Add<TVeskTrigger>("Trigger", 300, 300, 10, 10);
  auto* enemy = Add<TVeskBadguy>("Bad", 300, 300, 10, 10);
  AddHero(0, 0);
  trigger->OnTrigger = Note("fired");
  hero->OnObjectTouch = TNotifyEvent("nested", [&](TObject* sender) {
    events.push_back("touch:" + NameOf(sender));
    EXPECT_TRUE(hero->Processing());
    hero->ProcessObject(second);    // the same person: ignored
    enemy->ProcessObject(trigger);  // another person: goes ahead
  });
  hero->ProcessObject(first);
  EXPECT_EQ(events, (Names{"touch:First", "fired:Trigger"}));
  EXPECT_FALSE(first);
  EXPECT_TRUE(second);
  EXPECT_FALSE(hero->Processing());
  EXPECT_FALSE(enemy->Processing());
}

// The flag must be cleared when an exception leaves ProcessObject as well. If it stayed set, the
// hero would ignore every later call, which the final pickup in this test would reveal.
TEST_F(Kit, ExceptionFromAHandlerClearsTheProcessingFlag) {
  Ref<TVeskItem> item = AddItem("Item", 100, 100, "Item");
  auto* enemy = AddEnemy("Bad", 200, 200, 5, 0, 0);
  AddHero(0, 0);
  hero->OnObjectTouch = TNotifyEvent("boom", [](TObject*) { throw std::runtime_error("boom"); });
  EXPECT_THROW(hero->ProcessObject(item), std::runtime_error);
  EXPECT_FALSE(hero->Processing());
  EXPECT_TRUE(item);

  // Inside a fight the closing OnAfterObjTouch still comes; AfterFight does not.
  hero->OnObjectTouch = TNotifyEvent();
  hero->OnBeforeFight = TBeforeFightEvent("boom", [](TObject*, bool&) { throw std::runtime_error("fight"); });
  hero->OnAfterObjTouch = Note("after-touch");
  hero->OnAfterFight = Note("after-fight");
  EXPECT_THROW(hero->ProcessObject(enemy), std::runtime_error);
  EXPECT_EQ(events, (Names{"after-touch:Bad"}));
  EXPECT_FALSE(hero->Processing());

  // The same item that was left after the first exception can still be processed normally.
  hero->ProcessObject(item);
  EXPECT_FALSE(item);
}

// ---- Combat ------------------------------------------------------------------------------

// The rules' own arithmetic for one blow, drawn in their order.
int RuleBlow(int attack, int defence) {
  // The sure part of the damage, never below zero. Example with attack 7 and defence 4: 3 here,
  // then 0 to 6 divided by 1 to 4, then 0 or 1 from the remainder 7 % 5 = 2, together 3 to 10.
  int damage = std::max(0, attack - defence);
  // The three draws must stay separate statements in this order. Inside one expression the order
  // of evaluation would be open, and the results would no longer match the same seed.
  const int a = RandomBelow(attack);
  // The added 1 keeps the divisor from being zero when the defence is 0, because RandomBelow(0)
  // gives 0.
  const int b = RandomBelow(defence) + 1;
  damage += a / b;
  damage += RandomBelow(attack % 5);
  return damage;
}

// Computes each exchange by hand from a seed, then runs Fight from the same seed and compares
// life, result and number of draws. A draw added, dropped or moved inside Fight shows up here.
TEST_F(Kit, ExchangeDrawsInTheDocumentedOrder) {
  struct {
    int heroAttack, heroDefence, enemyAttack, enemyDefence, enemyLife;
  } const cases[] = {
      {7, 2, 9, 4, 40}, {13, 0, 4, 11, 30}, {-3, 2, -8, -1, 30}, {1, 0, 0, 0, 1}, {25, 5, 12, 3, 10}, {10, 10, 5, 5, 6},
  };
  auto* enemy = AddEnemy("Bad", 200, 200, 1, 0, 0);
  AddHero(0, 0);
  for (const auto& c : cases) {
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
      SeedRandomWith(seed);
      int enemyLife = c.enemyLife, heroLife = 50;
      bool won = false;
      if (RandomBelow(10) <= 6) {
        enemyLife -= RuleBlow(c.heroAttack, c.enemyDefence);
        won = enemyLife <= 0;
      }
      // The enemy strikes back unless it has just fallen, also when the hero did not strike at
      // all.
      if (!won) heroLife -= RuleBlow(c.enemyAttack, c.heroDefence);
      // Read before the next seeding, which starts the counter again.
      const auto draws = RandomDrawCount();

      hero->SetAttack(c.heroAttack);
      hero->SetDefense(c.heroDefence);
      // Life is restored through the statistics, so the many rounds leave no trace in each other;
      // Fight itself does not remove a beaten enemy.
      hero->Stats()->SetLifePoints(50);
      enemy->SetAttack(c.enemyAttack);
      enemy->SetDefense(c.enemyDefence);
      enemy->Stats()->SetLifePoints(c.enemyLife);
      SeedRandomWith(seed);
      EXPECT_EQ(hero->Fight(enemy), won) << "seed " << seed;
      EXPECT_EQ(enemy->GetLife(), enemyLife) << "seed " << seed;
      EXPECT_EQ(hero->GetLife(), heroLife) << "seed " << seed;
      EXPECT_EQ(RandomDrawCount(), draws) << "seed " << seed;
    }
  }
}

// Attack 1 against defence 0: 1 - 0 is the sure part, RandomBelow(1) is 0, and the remainder 1 % 5
// again draws 0. A blow is thus exactly 1, and a round without a hero's blow gives 0.
TEST_F(Kit, AttackOfOneAgainstNoDefenceDoesExactlyOnePoint) {
  auto* enemy = AddEnemy("Bad", 200, 200, 1000, 0, 0);
  AddHero(0, 0);
  int hits = 0;
  for (int i = 0; i < 300; ++i) {
    const int before = enemy->GetLife();
    ASSERT_FALSE(hero->Fight(enemy));
    const int damage = before - enemy->GetLife();
    ASSERT_TRUE(damage == 0 || damage == 1) << damage;
    hits += damage;
  }
  // Seven in ten of 300 is 210; the limits leave 40 on either side. Life 1000 makes sure that the
  // enemy cannot fall within the loop.
  EXPECT_GT(hits, 170);  // about seven exchanges in ten start with the hero's blow
  EXPECT_LT(hits, 250);
  EXPECT_EQ(hero->GetLife(), 20);
}

TEST_F(Kit, BlowDamageStaysWithinItsBoundsAndReachesThem) {
  // Hero 10 against 6: sure part 4, at most 9 / 1 more, and 10 % 5 = 0 adds nothing, so 4 to 13.
  // Enemy 6 against 3: 3 plus at most 5, and the remainder 1 draws 0, so 3 to 8. Attack 3 against
  // 7: sure part 0, then at most 2 and 2, so 0 to 4.
  struct {
    const char* what;
    int heroAttack, heroDefence, enemyAttack, enemyDefence;
    bool heroBlow;
    int low, high;
  } const cases[] = {
      {"hero 10 against defence 6", 10, 0, 0, 6, true, 4, 13},
      {"enemy 6 against defence 3", 0, 3, 6, 0, false, 3, 8},
      {"a multiple of five adds no third term", 5, 0, 0, 0, true, 5, 9},
      {"attack below defence: only the random part", 3, 0, 0, 7, true, 0, 4},
      {"a negative attack never heals", -3, 0, 0, 0, true, 0, 4},
  };
  auto* enemy = AddEnemy("Bad", 200, 200, 1, 0, 0);
  AddHero(0, 0);
  for (const auto& c : cases) {
    hero->SetAttack(c.heroAttack);
    hero->SetDefense(c.heroDefence);
    enemy->SetAttack(c.enemyAttack);
    enemy->SetDefense(c.enemyDefence);
    int low = INT32_MAX, high = INT32_MIN;
    // Both ends of the range must actually occur, not merely hold as limits, hence the many seeds.
    for (std::uint32_t seed = 1; seed <= 3000; ++seed) {
      SeedRandomWith(seed);
      const bool heroStrikes = RandomBelow(10) <= 6;
      // Without a hero's blow there would be a false 0 in the hero's rows. The enemy's rows need
      // no such filter: with this much life the hero never wins, so the enemy strikes in each
      // exchange.
      if (c.heroBlow && !heroStrikes) continue;
      hero->Stats()->SetLifePoints(1000000);
      enemy->Stats()->SetLifePoints(1000000);
      SeedRandomWith(seed);
      hero->Fight(enemy);
      const int damage = 1000000 - (c.heroBlow ? enemy->GetLife() : hero->GetLife());
      low = std::min(low, damage);
      high = std::max(high, damage);
    }
    EXPECT_EQ(low, c.low) << c.what;
    EXPECT_EQ(high, c.high) << c.what;
  }
}

// Hero attack 0 against defence 5 does no damage, so life 1 stays 1 and no death is announced. The
// enemy's answer has a sure part of 2 - 0, which takes the hero from 20 to 18 or less.
TEST_F(Kit, BlowOfNoDamageLeavesLifeOneAndTheEnemyStrikesBack) {
  auto* enemy = AddEnemy("Bad", 200, 200, 1, 2, 5);
  AddHero(0, 0);
  hero->SetAttack(0);
  int deaths = 0;
  enemy->OnDie = TNotifyEvent("die", [&](TObject*) { ++deaths; });
  SeedWhere(true);
  EXPECT_FALSE(hero->Fight(enemy));
  EXPECT_EQ(enemy->GetLife(), 1);
  EXPECT_EQ(deaths, 0);
  EXPECT_LE(hero->GetLife(), 18) << "the enemy strikes back with at least 2";
}

// The result depends on the life left after a hero's blow, not on the size of that blow. An enemy
// at 0 keeps striking until the hero strikes first; then 0 - 0 is still not above zero, and the
// fight is won.
TEST_F(Kit, EnemyAlreadyAtZeroFallsAtTheNextBlowEvenOfNoDamage) {
  Ref<TVeskBadguy> enemy = AddEnemy("Bad", 200, 200, 0, 3, 5);
  AddHero(0, 0);
  hero->SetAttack(0);
  SeedWhere(false);
  EXPECT_FALSE(hero->Fight(enemy));
  EXPECT_LE(hero->GetLife(), 17) << "until then it still strikes";
  SeedWhere(true);
  EXPECT_TRUE(hero->Fight(enemy));
}

// Follows a won fight to its end. The enemy's OnDie comes before the hero is paid. By the first
// closing event the hero has its cash, 2 + 30, and its score, 100 + 7 + 4 + 2. The enemy is
// destroyed only after its own OnAfterFight.
TEST_F(Kit, FallenEnemyPaysAfterItsDeathAndGoesAfterBothClosingEvents) {
  Ref<TVeskBadguy> enemy = AddEnemy("Bat", 200, 200, 1, 4, 2);
  enemy->SetCash(30);
  enemy->Stats()->Score = 7;
  AddHero(0, 0);
  // 5 - 2 gives a sure 3, enough for life 1, so the seed only has to grant the hero the blow.
  hero->SetAttack(5);  // at least 3 damage
  hero->SetCash(2);
  hero->Stats()->Score = 100;
  Rescan(*hero);
  enemy->OnDie = TNotifyEvent("die", [&](TObject* sender) {
    events.push_back("enemy-die:" + NameOf(sender));
    EXPECT_EQ(hero->GetCash(), 2) << "not paid yet";
  });
  hero->OnAfterObjTouch = TNotifyEvent("after", [&](TObject* sender) {
    events.push_back("after-touch:" + NameOf(sender));
    EXPECT_EQ(hero->GetCash(), 32);
    EXPECT_EQ(hero->Stats()->Score, 113);  // its score 7, attack 4, defence 2
  });
  hero->OnAfterFight = Note("hero-after-fight");
  enemy->OnAfterFight = TNotifyEvent("enemy", [&](TObject* sender) {
    events.push_back("enemy-after-fight:" + NameOf(sender));
    EXPECT_TRUE(enemy);
  });
  SeedWhere(true);
  const bool won = hero->Fight(enemy);
  EXPECT_TRUE(won);
  EXPECT_TRUE(enemy) << "Fight itself removes nothing";
  // Fight and AfterFight are two halves: the second needs the result of the first, removes a
  // beaten enemy and rebuilds the scene list. ProcessObject normally calls both.
  hero->AfterFight(enemy, won);
  EXPECT_EQ(events, (Names{"enemy-die:Bat", "after-touch:Bat", "hero-after-fight:Bat", "enemy-after-fight:Vesk"}));
  EXPECT_FALSE(enemy);
  EXPECT_EQ(hero->SceneObjects->IndexOf("TVeskBadguy"), -1);
}

TEST_F(Kit, RaisedAttackFromBeforeFightCountsInTheSameExchange) {
  // The enemy falls: the raised attack is paid in score.
  auto* bat = AddEnemy("Bat", 200, 200, 1, 4, 0);
  AddHero(0, 0);
  hero->OnBeforeFight =
      TBeforeFightEvent("raise", [&](TObject* opponent, bool&) { static_cast<TVeskPerson*>(opponent)->SetAttack(50); });
  SeedWhere(true);
  // The enemy had attack 4 when the fight was called and 50 after the event. The score of 50 shows
  // that the statistics are read after OnBeforeFight, not before.
  EXPECT_TRUE(hero->Fight(bat));
  EXPECT_EQ(hero->Stats()->Score, 50);

  // Only the enemy strikes: the raised attack hurts at once.
  auto* boss = AddEnemy("Boss", 200, 200, 100, 0, 0);
  // Takes away the first handler, which would raise the attack of any opponent and so hide the
  // effect of the boss's own event.
  hero->OnBeforeFight = TBeforeFightEvent();
  boss->OnBeforeFight = TBeforeFightEvent("rage", [&](TObject*, bool&) { boss->SetAttack(50); });
  SeedWhere(false);
  EXPECT_FALSE(hero->Fight(boss));
  // The sure part of the blow is 50 - 0, so 20 life becomes -30 or less.
  EXPECT_LE(hero->GetLife(), 20 - 50);
}

// The hero's death does not cut the fight short: the closing events still come in their usual
// order, and the enemy, which was not beaten, stays. The sure damage of 10 takes life 3 to -7 or
// less.
TEST_F(Kit, HeroDiesInAnExchangeAndTheFightStillCloses) {
  Ref<TVeskBadguy> enemy = AddEnemy("Bad", 200, 200, 50, 10, 0);
  AddHero(0, 0);
  hero->Stats()->SetLifePoints(3);
  hero->OnDie = Note("hero-die");
  hero->OnAfterObjTouch = Note("after-touch");
  hero->OnAfterFight = Note("hero-after-fight");
  enemy->OnAfterFight = Note("enemy-after-fight");
  SeedWhere(false);
  hero->ProcessObject(enemy);
  EXPECT_EQ(events, (Names{"hero-die:Vesk", "after-touch:Bad", "hero-after-fight:Bad", "enemy-after-fight:Vesk"}));
  EXPECT_TRUE(enemy);
  EXPECT_LE(hero->GetLife(), -7);
}

// Both sides get OnBeforeFight even if the first has already aborted, and they share one flag.
// With abort set no draw is made and no life changes, but OnAfterObjTouch and both OnAfterFight
// events still come.
TEST_F(Kit, AbortFromEitherSideStopsTheBlowsButNotTheClosingEvents) {
  for (bool heroAborts : {true, false}) {
    Ref<TVeskBadguy> enemy = AddEnemy("Bad", 200, 200, 1, 10, 0);
    AddHero(0, 0);
    bool enemySawAbort = false;
    hero->OnBeforeFight = TBeforeFightEvent("hero", [&, heroAborts](TObject* opponent, bool& abort) {
      events.push_back("hero-before:" + NameOf(opponent));
      if (heroAborts) abort = true;
    });
    enemy->OnBeforeFight = TBeforeFightEvent("enemy", [&, heroAborts](TObject* opponent, bool& abort) {
      events.push_back("enemy-before:" + NameOf(opponent));
      enemySawAbort = abort;
      if (!heroAborts) abort = true;
    });
    hero->OnAfterObjTouch = Note("after-touch");
    hero->OnAfterFight = Note("hero-after-fight");
    enemy->OnAfterFight = Note("enemy-after-fight");
    // Seeding sets the draw counter to zero, so the check below can show that not a single draw
    // was made.
    SeedRandomWith(3);
    hero->ProcessObject(enemy);
    EXPECT_EQ(events, (Names{"hero-before:Bad", "enemy-before:Vesk", "after-touch:Bad", "hero-after-fight:Bad",
                             "enemy-after-fight:Vesk"}));
    EXPECT_EQ(enemySawAbort, heroAborts) << "the second handler sees the first one's choice";
    EXPECT_EQ(RandomDrawCount(), 0u);
    EXPECT_TRUE(enemy);
    EXPECT_EQ(enemy->GetLife(), 1);
    EXPECT_EQ(hero->GetLife(), 20);
    events.clear();
    FreeAndNil(enemy);
    hero->Destroy();
  }
}

// Blows are exchanged only when a TVesk acts on a TVeskBadguy. The other pairs skip OnBeforeFight
// and the draws and raise just the touch and closing events.
TEST_F(Kit, PairsOtherThanHeroAgainstEnemyOnlyClose) {
  struct {
    const char* actor;
    const char* target;
  } const cases[] = {
      {"TVeskBadguy", "TVesk"}, {"TVesk", "TVesk"}, {"TVeskPerson", "TVeskBadguy"}, {"TVeskBadguy", "TVeskBadguy"}};
  for (const auto& c : cases) {
    auto* actor = dynamic_cast<TVeskPerson*>(AddByClass(c.actor, "A", 0, 0, 20, 20));
    auto* target = dynamic_cast<TVeskPerson*>(AddByClass(c.target, "B", 0, 0, 20, 20));
    ASSERT_TRUE(actor && target);
    // Both get a strong attack, so if a blow were struck by mistake the life totals would show it.
    target->SetAttack(10);
    actor->SetAttack(10);
    const int actorLife = actor->GetLife(), targetLife = target->GetLife();
    actor->OnBeforeFight = TBeforeFightEvent("x", [&](TObject*, bool&) { events.push_back("before"); });
    target->OnBeforeFight = actor->OnBeforeFight;
    actor->OnObjectTouch = Note("touch");
    actor->OnAfterObjTouch = Note("after-touch");
    actor->OnAfterFight = Note("a-after-fight");
    target->OnAfterFight = Note("b-after-fight");
    SeedRandomWith(3);
    actor->ProcessObject(target);
    const std::string what = std::string(c.actor) + " against " + c.target;
    EXPECT_EQ(events, (Names{"touch:B", "after-touch:B", "a-after-fight:B", "b-after-fight:A"})) << what;
    EXPECT_EQ(RandomDrawCount(), 0u) << what;
    EXPECT_EQ(actor->GetLife(), actorLife) << what;
    EXPECT_EQ(target->GetLife(), targetLife) << what;
    events.clear();
    actor->Destroy();
    target->Destroy();
  }
}

// ---- Kinds, liveness and the lists a step builds -------------------------------------

// Descendants that keep their base's kind: the kit judges them by their names.
class TLikeWall : public TVeskWall {
 public:
  using TVeskWall::TVeskWall;
  // The C++ base is a real wall, but the name matches no kit class, so the object's kind is Other.
  const char* ClassName() const override { return "TLikeWall"; }
};
// Derives from the general kit shape, not from the wall, so whatever makes it act as a wall can
// only come from its name.
class TShoutedWall : public TVeskObject {
 public:
  using TVeskObject::TVeskObject;
  const char* ClassName() const override { return "TVESKWALL"; }
};
class TShoutedItem : public TVeskItem {
 public:
  using TVeskItem::TVeskItem;
  const char* ClassName() const override { return "TVESKITEM"; }
};

// Checks that Kind() follows from ClassName() and that the way back, KindClassName and
// KindIsControl, agrees with the real object. Building through a function per row allows classes
// made directly and by the registry in one table.
TEST_F(Kit, EveryClassHasTheKindOfItsOwnName) {
  const struct {
    std::function<TComponent*(TComponent*)> make;
    TClassKind kind;
  } cases[] = {
      {[](TComponent* o) { return new TComponent(o); }, TClassKind::Component},
      {[](TComponent* o) { return new TControl(o); }, TClassKind::Control},
      {[](TComponent* o) { return new TWinControl(o); }, TClassKind::WinControl},
      {[](TComponent* o) { return new TForm(o); }, TClassKind::Form},
      {[](TComponent* o) { return ClassRegistry::Instance().Create("TPanel", o); }, TClassKind::Panel},
      {[](TComponent* o) { return ClassRegistry::Instance().Create("TShape", o); }, TClassKind::Shape},
      {[](TComponent* o) { return ClassRegistry::Instance().Create("TImage", o); }, TClassKind::Image},
      {[](TComponent* o) { return ClassRegistry::Instance().Create("TLabel", o); }, TClassKind::Label},
      {[](TComponent* o) { return ClassRegistry::Instance().Create("TStatusBar", o); }, TClassKind::StatusBar},
      {[](TComponent* o) { return ClassRegistry::Instance().Create("TListBox", o); }, TClassKind::ListBox},
      {[](TComponent* o) { return ClassRegistry::Instance().Create("TTimer", o); }, TClassKind::Timer},
      {[](TComponent* o) { return ClassRegistry::Instance().Create("TApplicationEvents", o); },
       TClassKind::ApplicationEvents},
      {[](TComponent* o) { return ClassRegistry::Instance().Create("TVeskObject", o); }, TClassKind::VeskObject},
      {[](TComponent* o) { return ClassRegistry::Instance().Create("TVeskWall", o); }, TClassKind::VeskWall},
      {[](TComponent* o) { return ClassRegistry::Instance().Create("TVeskHiddenWall", o); },
       TClassKind::VeskHiddenWall},
      {[](TComponent* o) { return ClassRegistry::Instance().Create("TVeskDoor", o); }, TClassKind::VeskDoor},
      {[](TComponent* o) { return ClassRegistry::Instance().Create("TVeskPortal", o); }, TClassKind::VeskPortal},
      {[](TComponent* o) { return ClassRegistry::Instance().Create("TVeskSpikes", o); }, TClassKind::VeskSpikes},
      {[](TComponent* o) { return ClassRegistry::Instance().Create("TVeskTrigger", o); }, TClassKind::VeskTrigger},
      {[](TComponent* o) { return ClassRegistry::Instance().Create("TVeskItem", o); }, TClassKind::VeskItem},
      {[](TComponent* o) { return ClassRegistry::Instance().Create("TVeskPerson", o); }, TClassKind::VeskPerson},
      {[](TComponent* o) { return ClassRegistry::Instance().Create("TVeskBadguy", o); }, TClassKind::VeskBadguy},
      {[](TComponent* o) { return ClassRegistry::Instance().Create("TVesk", o); }, TClassKind::Vesk},
      {[](TComponent* o) { return new TLikeWall(o); }, TClassKind::Other},
      {[](TComponent* o) { return new TShoutedItem(o); }, TClassKind::Other},
      // A class's answer is kept: a wall and a renamed one, each right after the other.
      {[](TComponent* o) { return ClassRegistry::Instance().Create("TVeskWall", o); }, TClassKind::VeskWall},
      {[](TComponent* o) { return new TLikeWall(o); }, TClassKind::Other},
      {[](TComponent* o) { return ClassRegistry::Instance().Create("TVeskWall", o); }, TClassKind::VeskWall},
  };
  for (const auto& c : cases) {
    TComponent* object = c.make(owner);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->Kind(), c.kind) << object->ClassName();
    // Other covers any unlisted name, so there is no single class name to lead back to.
    if (c.kind == TClassKind::Other) continue;
    EXPECT_EQ(KindClassName(object->Kind()), object->ClassName());
    const bool isControl = dynamic_cast<TControl*>(object) != nullptr;
    EXPECT_EQ(KindIsControl(object->Kind()), isControl) << object->ClassName();
  }
}

TEST_F(Kit, DescendantsWithoutAKindOfTheirOwnCountByTheirNames) {
  // A renamed wall is no wall; an object named like a wall in capitals is
  // one (the name tests ignore letter case); an item named in capitals is
  // collected and touched but not picked up (that test minds letter case).
  Add<TLikeWall>("Renamed", 120, 100, 10, 20);
  AddHero(100, 100);
  Rescan(*hero);
  // The renamed wall is absent from the list although it derives from TVeskWall, so the step right
  // to x 110 to 130 passes over it at 120.
  EXPECT_EQ(NamesIn(*hero->SceneObjects), (Names{"Vesk"}));
  hero->MoveRight();
  EXPECT_EQ(hero->Left(), 110);

  auto* shouted = Add<TShoutedWall>("Shouted", 140, 100, 10, 20);
  auto* item = Add<TShoutedItem>("Loud", 130, 100, 5, 5);
  item->ItemName = "Bell";
  Rescan(*hero);
  EXPECT_EQ(NamesIn(*hero->SceneObjects), (Names{"Vesk", "Shouted", "Loud"}));
  EXPECT_EQ(hero->SceneObjects->Strings(1), "TVESKWALL");
  // The hero reaches x 120 to 140: it overlaps the item at 130 and only meets the wall's edge at
  // 140.
  hero->MoveRight();  // meets the loud item only: the step stands, nothing is taken
  EXPECT_EQ(hero->Left(), 120);
  EXPECT_EQ(hero->ItemList()->Count(), 0);
  hero->MoveRight();  // the shouted wall blocks
  EXPECT_EQ(hero->Left(), 120);
  EXPECT_EQ(NamesIn(*hero->GetTouchedObjects()), (Names{"Loud"}));
  // Now at x 130 the wall overlaps the hero, and it comes first because it was added before the
  // item.
  shouted->SetLeft(130);
  EXPECT_EQ(NamesIn(*hero->GetTouchedObjects()), (Names{"Shouted", "Loud"}));
}

// A Ref and a list entry must remember which life they meant, not only where the object lay. Every
// second object is destroyed and new ones are made, more than were freed, so old places can be
// used again; the old references must still read as empty.
TEST_F(Kit, DestroyedObjectStaysGoneWhenANewOneTakesItsPlace) {
  EXPECT_FALSE(LifeToken().Alive());
  EXPECT_FALSE(Ref<TComponent>());
  // Enough objects that the table of lives grows while references are held.
  std::vector<TComponent*> objects;
  std::vector<Ref<TComponent>> refs;
  TStringList list;
  for (int i = 0; i < 1000; ++i) {
    objects.push_back(new TComponent(owner));
    refs.emplace_back(objects.back());
    list.AddObject(std::to_string(i), objects.back());
  }
  // Destroys the even indexes, 500 objects; the odd ones must stay reachable, with their pointers
  // unchanged.
  for (int i = 0; i < 1000; i += 2) objects[static_cast<std::size_t>(i)]->Destroy();  // freed at once
  std::vector<TComponent*> newcomers;
  for (int i = 0; i < 600; ++i) newcomers.push_back(new TComponent(owner));  // take the freed places
  for (int i = 0; i < 1000; ++i) {
    const bool alive = i % 2 == 1;
    EXPECT_EQ(refs[static_cast<std::size_t>(i)].get() != nullptr, alive) << i;
    EXPECT_EQ(list.Objects(i) != nullptr, alive) << i;
    if (alive) {
      EXPECT_EQ(list.Objects(i), objects[static_cast<std::size_t>(i)]);
    }
  }
  for (TComponent* newcomer : newcomers) EXPECT_FALSE(newcomer->Destroyed());
}

// Entries added by AddClassEntry take their text from the class, entries added by AddObject carry
// their own. Reading, copying, changing, searching and sorting must not let one kind disturb the
// other.
TEST_F(Kit, ListEntriesSharingAClassNameReadAsTheirOwnTexts) {
  auto* first = Add<TVeskWall>("First", 0, 0, 10, 10);
  auto* second = Add<TVeskWall>("Second", 0, 0, 10, 10);
  auto* renamed = Add<TLikeWall>("Renamed", 0, 0, 10, 10);
  TStringList list;
  list.AddClassEntry(first);
  list.AddClassEntry(second);
  list.AddClassEntry(renamed);
  list.AddObject("plain", first);
  EXPECT_EQ(list.Texts(), (Names{"TVeskWall", "TVeskWall", "TLikeWall", "plain"}));
  EXPECT_EQ(list.Kinds(0), TClassKind::VeskWall);
  EXPECT_EQ(list.Kinds(2), TClassKind::Other);
  EXPECT_EQ(list.Kinds(3), TClassKind::VeskWall);

  // The copy is taken before the change, so it shows that altering or sorting one list leaves the
  // other alone.
  TStringList copy = list;
  list.SetString(0, "changed");  // that entry only, not the name it shared
  EXPECT_EQ(list.Texts(), (Names{"changed", "TVeskWall", "TLikeWall", "plain"}));
  EXPECT_EQ(copy.Texts(), (Names{"TVeskWall", "TVeskWall", "TLikeWall", "plain"}));
  EXPECT_EQ(KindClassName(TClassKind::VeskWall), "TVeskWall");
  // Entry 0 no longer reads "TVeskWall", so the search, which ignores letter case, finds entry 1.
  EXPECT_EQ(list.IndexOf("tveskwall"), 1);
  // Sorting also ignores letter case, which puts "plain" before "TLikeWall", and the objects move
  // along with their texts.
  list.Sort();
  EXPECT_EQ(list.Texts(), (Names{"changed", "plain", "TLikeWall", "TVeskWall"}));
  EXPECT_EQ(NamesIn(list), (Names{"First", "First", "Renamed", "Second"}));
  // One death empties the entry in both lists, wherever sorting has put it: last in the sorted
  // one, second in the copy.
  second->Destroy();
  EXPECT_EQ(NamesIn(list), (Names{"First", "First", "Renamed", "-"}));
  EXPECT_EQ(NamesIn(copy), (Names{"First", "-", "Renamed", "First"}));
}

TEST_F(Kit, StepTakenByAHandlerDuringAStepDoesNotDisturbTheOuterOne) {
  // Later objects first: the trigger is processed before the coin. Its
  // handler takes a step down into a wall, which is taken back; the outer
  // step then goes on to the coin of its own list.
  auto* coin = AddItem("Coin", 120, 100, "Coin");
  coin->CashValue = 3;
  Add<TVeskWall>("Floor", 110, 125, 20, 10);
  auto* trigger = Add<TVeskTrigger>("T", 125, 105, 15, 15);
  AddHero(100, 100);
  int nested = 0;
  trigger->OnTrigger = Do([&] {
    ++nested;
    hero->MoveDown();
  });
  hero->OnMove = TNotifyEvent(
      "move", [&](TObject*) { events.push_back(std::to_string(hero->Left()) + "," + std::to_string(hero->Top())); });
  hero->MoveRight();
  // The inner step's place overlaps the trigger as well, but the hero is already processing, so
  // the handler is not entered a second time.
  EXPECT_EQ(nested, 1);
  EXPECT_EQ(events, (Names{"110,100", "110,100"}));  // the inner step ends first, taken back
  EXPECT_EQ(hero->ItemList()->Texts(), (Names{"Coin"}));
  EXPECT_EQ(hero->GetCash(), 3);
  // The next steps build their lists afresh: nothing of the first is left over.
  hero->MoveRight();
  EXPECT_EQ(hero->Left(), 120);
  hero->MoveDown();
  // At left 120 the hero would reach y 130, past the floor's top at 125, so the step is refused.
  // The trigger and coin are gone and the floor is not touched from here, so the list that follows
  // is empty.
  EXPECT_EQ(hero->Top(), 100);  // the floor wall
  EXPECT_EQ(NamesIn(*hero->GetTouchedObjects()), (Names{}));
}

// Touches takes one rectangle and a control and must give the same answer as the general rectangle
// test. Zero and negative sizes, and edges such as INT32_MAX + 10 that no longer fit in 32 bits,
// are where a shortcut would go a different way.
TEST_F(Kit, StepsTouchingTestAgreesWithTheBoundsRectangles) {
  // Every pair of these rectangles, each as the person's and as the other's,
  // including ones whose far edges leave the 32-bit range.
  const struct {
    std::int32_t left, top, width, height;
  } shapes[] = {
      {0, 0, 10, 10},
      {10, 0, 10, 10},
      {9, 9, 1, 1},
      {5, 5, 0, 10},
      {5, 5, 10, -3},
      {INT32_MAX, 0, 10, 10},
      {INT32_MAX - 5, INT32_MAX - 5, INT32_MAX, INT32_MAX},
      {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
      {INT32_MIN, 0, -10, 10},
      {-20, -20, 40, 40},
      {INT32_MAX - 1, 0, 1, 10},
  };
  TControl mine(nullptr), other(nullptr);
  for (const auto& a : shapes) {
    for (const auto& b : shapes) {
      mine.SetBounds(a.left, a.top, a.width, a.height);
      other.SetBounds(b.left, b.top, b.width, b.height);
      EXPECT_EQ(TVeskPerson::Touches(mine.BoundsRect(), other), RectsTouch(mine.BoundsRect(), other.BoundsRect()))
          << a.left << "," << a.top << " " << a.width << "x" << a.height << " against " << b.left << "," << b.top << " "
          << b.width << "x" << b.height;
    }
  }
}

// ---- Handlers that destroy things -------------------------------------------------------------------

TNotifyEvent DestroyOnEvent(TComponent* victim) {
  // The handler keeps a Ref, not the bare pointer. If the victim is already gone when the event
  // fires, or the event fires twice, the Ref is empty and nothing is freed again.
  Ref<TComponent> ref = victim;
  return TNotifyEvent("destroy", [ref](TObject*) { FreeAndNil(ref); });
}

// The same for the event before a fight. It leaves the abort flag as it was, so the fight has to
// notice the missing fighter by itself.
TBeforeFightEvent DestroyBeforeFight(TComponent* victim) {
  Ref<TComponent> ref = victim;
  return TBeforeFightEvent("destroy", [ref](TObject*, bool&) { FreeAndNil(ref); });
}

// Every scene: the hero at (75, 100); what it meets lies from x 90 on, so a
// step right, or a pass from (85, 100), touches it.
struct SafetyCase {
  // Becomes part of the generated test name, so it must be unique and hold only letters, digits
  // and underscores.
  const char* id;
  // Builds the scene and must call AddHero, which the test relies on. Anything that seeds the
  // random numbers comes last, so that the fight gets the first draw.
  std::function<void(Kit&)> setup;
  bool heroSurvives;
  std::function<void(Kit&)> check;  // further expectations, when there are any
};

// GoogleTest finds this by argument-dependent lookup and prints the id instead of the raw bytes of
// the case.
void PrintTo(const SafetyCase& c, std::ostream* out) { *out << c.id; }

// Life 1 without defence falls to the hero's attack of 1 as soon as the hero strikes first. Add
// SeedWhere(true) when the case needs the enemy to fall.
TVeskBadguy* BeatenEnemy(Kit& k) {
  auto* enemy = k.AddEnemy("Bad", 90, 100, 1, 0, 0);
  k.AddHero(75, 100);
  return enemy;
}

// Attack 100 against 20 life is deadly at the first blow, and with life 50 the enemy survives the
// exchange. Use SeedWhere(false) so that the enemy strikes for sure.
TVeskBadguy* DeadlyEnemy(Kit& k) {
  auto* enemy = k.AddEnemy("Bad", 90, 100, 50, 100, 0);
  k.AddHero(75, 100);
  return enemy;
}

// Each row lets one event destroy one participant: the hero, the object being processed, one still
// waiting in the list, or the whole panel. Rows with a null check expect only the hero's survival,
// or have results that differ between a step and a pass.
const SafetyCase safetyCases[] = {
    {"TouchDestroysHero",
     [](Kit& k) {
       k.AddItem("Coin", 90, 100, "Coin");
       k.AddHero(75, 100);
       // The hero dies inside its own event, so after the call neither the processing nor the step
       // may use it again.
       k.hero->OnObjectTouch = DestroyOnEvent(k.hero);
     },
     false, nullptr},
    {"TouchDestroysTouchedItem",
     [](Kit& k) {
       auto* coin = k.AddItem("Coin", 90, 100, "Coin");
       k.AddHero(75, 100);
       k.hero->OnObjectTouch = DestroyOnEvent(coin);
     },
     true, [](Kit& k) { EXPECT_EQ(k.hero->Stats()->Score, 0); }},
    {"TouchDestroysAnotherTouchedItem",
     [](Kit& k) {
       Ref<TVeskItem> a = k.AddItem("A", 90, 100, "A");
       Ref<TVeskItem> b = k.AddItem("B", 95, 100, "B");
       k.AddHero(75, 100);
       // Whichever item is touched first destroys the other. A step starts with B and a pass with
       // A, yet both end with one item and 5 points.
       k.hero->OnObjectTouch = TNotifyEvent("other", [a, b](TObject* sender) {
         FreeAndNil(sender == a.get() ? static_cast<TComponent*>(b) : static_cast<TComponent*>(a));
       });
     },
     true,
     [](Kit& k) {
       EXPECT_EQ(k.hero->Stats()->Score, 5);
       EXPECT_EQ(k.hero->Stats()->Items().Count(), 1);
     }},
    {"TriggerDestroysHero",
     [](Kit& k) {
       auto* trigger = k.Add<TVeskTrigger>("T", 90, 100, 10, 10);
       trigger->OnTrigger = DestroyOnEvent(k.AddHero(75, 100));
     },
     false, nullptr},
    {"TriggerDestroysItself",
     [](Kit& k) {
       auto* trigger = k.Add<TVeskTrigger>("T", 90, 100, 10, 10);
       trigger->OnTrigger = DestroyOnEvent(trigger);
       k.AddHero(75, 100);
     },
     true, [](Kit& k) { EXPECT_EQ(k.hero->Stats()->Score, 50); }},
    {"TriggerDestroysThePanel",
     [](Kit& k) {
       k.AddItem("Coin", 90, 100, "Coin");
       // The trigger lies after the coin, so a step fires it before the coin's turn, and a pass
       // after it. The panel takes the hero with it, as it is the hero's parent.
       k.Add<TVeskTrigger>("T", 95, 100, 10, 10)->OnTrigger = DestroyOnEvent(k.panel);
       k.AddHero(75, 100);
     },
     false, nullptr},
    {"TriggerDestroysAnItemNotYetProcessed",
     [](Kit& k) {
       auto* coin = k.AddItem("Coin", 90, 100, "Coin");
       // In a step the coin dies before its turn and must be skipped; in a pass it has been picked
       // up already and the handler finds an empty Ref. The score therefore differs, and no check
       // is given.
       k.Add<TVeskTrigger>("T", 95, 100, 10, 10)->OnTrigger = DestroyOnEvent(coin);
       k.AddHero(75, 100);
     },
     true, nullptr},
    {"TriggerBesideAWallDestroysHero",
     [](Kit& k) {
       k.Add<TVeskWall>("Wall", 100, 100, 30, 30);
       // With the wall also touched, a step would take itself back after processing. It must not
       // do so on a hero that the trigger has destroyed.
       auto* trigger = k.Add<TVeskTrigger>("T", 96, 100, 8, 8);
       k.AddHero(75, 100);
       trigger->OnTrigger = DestroyOnEvent(k.hero);
     },
     false, nullptr},
    {"ItemPickupDestroysHero",
     [](Kit& k) {
       auto* coin = k.AddItem("Coin", 90, 100, "Coin");
       k.AddHero(75, 100);
       coin->OnItemPickUp = DestroyOnEvent(k.hero);
     },
     false, nullptr},
    {"ItemPickupDestroysItself",
     [](Kit& k) {
       auto* coin = k.AddItem("Coin", 90, 100, "Coin");
       // The name is entered in the hero's list before the events, so the coin counts as taken
       // although it destroys itself; the later removal must cope with its absence.
       coin->OnItemPickUp = DestroyOnEvent(coin);
       k.AddHero(75, 100);
     },
     true, [](Kit& k) { EXPECT_EQ(k.hero->Stats()->Items().Texts(), (Names{"Coin"})); }},
    {"HerosPickupDestroysTheItem",
     [](Kit& k) {
       auto* coin = k.AddItem("Coin", 90, 100, "Coin");
       k.AddHero(75, 100);
       k.hero->OnItemPickUp = DestroyOnEvent(coin);
     },
     true, [](Kit& k) { EXPECT_EQ(k.hero->Stats()->Items().Texts(), (Names{"Coin"})); }},
    {"HerosPickupDestroysHero",
     [](Kit& k) {
       k.AddItem("Coin", 90, 100, "Coin");
       k.AddHero(75, 100);
       k.hero->OnItemPickUp = DestroyOnEvent(k.hero);
     },
     false, nullptr},
    {"DeadlyItemDeathDestroysHero",
     [](Kit& k) {
       // 20 - 100 raises OnDie in the middle of applying the item, so attack, defence, the list
       // and the score may not be touched afterwards.
       k.AddItem("Poison", 90, 100, "Poison")->LifePoints = -100;
       k.AddHero(75, 100);
       k.hero->OnDie = DestroyOnEvent(k.hero);
     },
     false, nullptr},
    {"DeadlyItemDeathDestroysTheItem",
     [](Kit& k) {
       auto* poison = k.AddItem("Poison", 90, 100, "Poison");
       poison->LifePoints = -100;
       k.AddHero(75, 100);
       // The hero lives on with -80, while the item whose values are being applied is gone; the
       // rest of the pickup may not read from it unguarded.
       k.hero->OnDie = DestroyOnEvent(poison);
     },
     true, nullptr},
    {"BeforeFightDestroysHero",
     [](Kit& k) {
       auto* enemy = BeatenEnemy(k);
       enemy->OnBeforeFight = DestroyBeforeFight(k.hero);
     },
     false, nullptr},
    {"BeforeFightDestroysEnemy",
     [](Kit& k) {
       auto* enemy = BeatenEnemy(k);
       // The opponent is gone before a blow is struck, so the hero's life has to stay at its
       // starting 20.
       k.hero->OnBeforeFight = DestroyBeforeFight(enemy);
     },
     true, [](Kit& k) { EXPECT_EQ(k.hero->GetLife(), 20); }},
    {"EnemysBeforeFightDestroysHero",
     [](Kit& k) {
       auto* enemy = BeatenEnemy(k);
       enemy->OnBeforeFight = DestroyBeforeFight(k.hero);
     },
     false, nullptr},
    {"EnemysBeforeFightDestroysItself",
     [](Kit& k) {
       auto* enemy = BeatenEnemy(k);
       enemy->OnBeforeFight = DestroyBeforeFight(enemy);
     },
     true, nullptr},
    {"EnemysDeathDestroysHero",
     [](Kit& k) {
       auto* enemy = BeatenEnemy(k);
       // The hero vanishes between the enemy's death and the payment for it, inside its own blow.
       enemy->OnDie = DestroyOnEvent(k.hero);
       SeedWhere(true);
     },
     false, nullptr},
    {"EnemysDeathDestroysItself",
     [](Kit& k) {
       auto* enemy = BeatenEnemy(k);
       enemy->OnDie = DestroyOnEvent(enemy);
       SeedWhere(true);
     },
     true, nullptr},
    {"EnemysDeathDestroysThePanel",
     [](Kit& k) {
       auto* enemy = BeatenEnemy(k);
       // Takes both fighters at once, the beaten enemy and the hero, in the middle of the
       // exchange.
       enemy->OnDie = DestroyOnEvent(k.panel);
       SeedWhere(true);
     },
     false, nullptr},
    {"HerosDeathInAFightDestroysHero",
     [](Kit& k) {
       DeadlyEnemy(k);
       k.hero->OnDie = DestroyOnEvent(k.hero);
       SeedWhere(false);
     },
     false, nullptr},
    {"HerosDeathInAFightDestroysEnemy",
     [](Kit& k) {
       auto* enemy = DeadlyEnemy(k);
       // The hero survives with life below zero; it is the enemy that is missing when the closing
       // events are due.
       k.hero->OnDie = DestroyOnEvent(enemy);
       SeedWhere(false);
     },
     true, nullptr},
    {"HerosAfterFightDestroysTheBeatenEnemy",
     [](Kit& k) {
       auto* enemy = BeatenEnemy(k);
       // AfterFight removes a beaten enemy itself. Here the handler does it first, so the removal
       // finds it gone.
       k.hero->OnAfterFight = DestroyOnEvent(enemy);
       SeedWhere(true);
     },
     true, nullptr},
    {"EnemysAfterFightDestroysHero",
     [](Kit& k) {
       auto* enemy = BeatenEnemy(k);
       enemy->OnAfterFight = DestroyOnEvent(k.hero);
       SeedWhere(true);
     },
     false, nullptr},
    {"RightGuessAfterTouchDestroysHero",
     [](Kit& k) {
       k.AddSpikes("Spikes", 90, 100, 3);
       k.AddHero(75, 100);
       // After a right guess OnAfterObjTouch comes before OnDestroySpikes, so the hero is lost
       // before the spikes are removed.
       k.hero->OnAfterObjTouch = DestroyOnEvent(k.hero);
       k.Answer("3");
     },
     false, nullptr},
    {"DestroySpikesEventDestroysTheSpikes",
     [](Kit& k) {
       auto* spikes = k.AddSpikes("Spikes", 90, 100, 3);
       k.AddHero(75, 100);
       // The spikes disappear in the event that announces their removal, and the 5 points for the
       // right guess must stand all the same.
       k.hero->OnDestroySpikes = DestroyOnEvent(spikes);
       k.Answer("3");
     },
     true, [](Kit& k) { EXPECT_EQ(k.hero->Stats()->Score, 5); }},
    {"AfterSpikesDestroysHero",
     [](Kit& k) {
       k.AddSpikes("Spikes", 90, 100, 3);
       k.AddHero(75, 100);
       k.hero->OnAfterSpikes = DestroyOnEvent(k.hero);
       k.Answer("1");
     },
     false, nullptr},
    {"WrongGuessDeathDestroysTheSpikes",
     [](Kit& k) {
       auto* spikes = k.AddSpikes("Spikes", 90, 100, 3);
       k.AddHero(75, 100);
       // Guess 1 against 3 costs 2, so life 1 becomes -1 and OnDie fires while the guess is being
       // judged.
       k.hero->Stats()->SetLifePoints(1);
       k.hero->OnDie = DestroyOnEvent(spikes);
       k.Answer("1");
     },
     true, [](Kit& k) { EXPECT_EQ(k.hero->GetLife(), -1); }},
    {"WrongGuessDeathDestroysHero",
     [](Kit& k) {
       k.AddSpikes("Spikes", 90, 100, 3);
       k.AddHero(75, 100);
       k.hero->Stats()->SetLifePoints(1);
       k.hero->OnDie = DestroyOnEvent(k.hero);
       k.Answer("1");
     },
     false, nullptr},
};

// The two ways into the same processing: a step through MoveRight, which goes from the end of the
// list and may be taken back, and a pass through ProcessAllObjects, which goes from the start and
// moves nothing.
enum class Entry { Step, Pass };

// Adds the parameter, a scene paired with a way in, to the Kit fixture, so each combination gets a
// fresh platform, panel and log.
class Safety : public Kit, public ::testing::WithParamInterface<std::tuple<SafetyCase, Entry>> {};

TEST_P(Safety, HandlerThatDestroysThingsEndsQuietly) {
  const auto& [safety, entry] = GetParam();
  safety.setup(*this);
  ASSERT_NE(hero, nullptr);
  // hero is a plain pointer and keeps its old value after the hero's death, so only this Ref can
  // tell whether it is alive.
  Ref<TVesk> alive = hero;
  // Placed without a step at the spot a step right would reach, so that both ways in touch the
  // same objects.
  if (entry == Entry::Pass) hero->SetLeft(85);
  EXPECT_NO_THROW(entry == Entry::Step ? hero->MoveRight() : hero->ProcessAllObjects());
  EXPECT_EQ(bool(alive), safety.heroSurvives);
  EXPECT_EQ(platform.PendingAnswers(), 0u);
  // From here on the hero is used, by the checks as well, so the test ends if the hero is gone.
  if (!alive) return;
  EXPECT_FALSE(alive->Processing());
  if (safety.check) safety.check(*this);
  // What is left of the scene is whole: a fresh list hands out live objects only.
  Rescan(*alive);
  auto touched = alive->GetTouchedObjects();
  for (int i = 0; i < touched->Count(); ++i) EXPECT_NE(touched->Objects(i), nullptr) << touched->Strings(i);
}

INSTANTIATE_TEST_SUITE_P(
    Handlers, Safety, ::testing::Combine(::testing::ValuesIn(safetyCases), ::testing::Values(Entry::Step, Entry::Pass)),
    [](const ::testing::TestParamInfo<Safety::ParamType>& info) {
      // The suffix keeps the names unique, since each id occurs once for a step and once for a
      // pass.
      return std::string(std::get<0>(info.param).id) + (std::get<1>(info.param) == Entry::Step ? "_Step" : "_Pass");
    });

}  // namespace
}  // namespace vesk
