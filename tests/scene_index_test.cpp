// The panel's grid of rectangles against the plain scan of the scene list:
// on the largest level, grown by a few thousand objects, the touched lists a
// step builds through the grid are the scan's, entry for entry and in order,
// while the hero and the objects move, resize, appear and go.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "game/Unit1.h"
#include "kit/VeskItem.h"
#include "kit/VeskTrigger.h"
#include "kit/VeskWall.h"
#include "platform/SceneIndex.h"
#include "platform/headless/Headless.h"

namespace vesk {
namespace {

// A class of the game's own without a kind: judged by its name, which is a
// collected one in another letter case.
class TShoutingWall final : public TVeskWall {
 public:
  using TVeskWall::TVeskWall;
  const char* ClassName() const override { return "TVESKWALL"; }
};

// What the step's scan finds: every live entry of the scene list, in list
// order, that is no object of the person's own class and shares a pixel
// with the person.
std::vector<TObject*> PlainScan(TVeskPerson& person) {
  std::vector<TObject*> touched;
  const TStringList& scene = *person.SceneObjects;
  for (int i = 0; i < scene.Count(); ++i) {
    auto* control = dynamic_cast<TControl*>(scene.Objects(i));
    if (!control || std::string(control->ClassName()) == person.ClassName()) continue;
    if (RectsTouch(person.BoundsRect(), control->BoundsRect())) touched.push_back(control);
  }
  return touched;
}

std::vector<TObject*> ObjectsOf(const TStringList& list) {
  std::vector<TObject*> objects;
  for (int i = 0; i < list.Count(); ++i) objects.push_back(list.Objects(i));
  return objects;
}

TEST(SceneGrid, AnswersAsThePlainScanOverRandomMovesOnABigLevel) {
  HeadlessPlatform platform;
  platform.SetSeed(1);
  platform.Install();
  std::optional<LoadError> error;
  Form1Ptr form = TForm1::Create(Resources::Embedded(), error);
  ASSERT_TRUE(form);
  TVesk& hero = *form->Vesk;
  TPanel& panel = *form->PnlBlueWorld;
  hero.SetParent(&panel);

  std::mt19937 random(18);
  auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  std::vector<Ref<TControl>> added;  // what a round destroys is gone by the next
  auto add = [&] {
    TControl* control = nullptr;
    switch (below(5)) {
      case 0:
        control = new TVeskItem(form.get());
        break;
      case 1:
        control = new TVeskTrigger(form.get());
        break;
      case 2:
        control = new TShoutingWall(form.get());
        break;
      default:
        control = new TVeskWall(form.get());
        break;
    }
    control->SetParent(&panel);
    control->SetBounds(below(800) - 50, below(700) - 50, 1 + below(40), 1 + below(40));
    added.emplace_back(control);
  };
  for (int i = 0; i < 3000; ++i) add();
  hero.SceneObjects = hero.GetVeskComponents();

  int searched = 0, touching = 0;
  for (int round = 0; round < 3000; ++round) {
    DeletionScope scope;
    TControl* some = added[static_cast<std::size_t>(below(static_cast<int>(added.size())))].get();
    switch (below(12)) {
      case 0:  // somewhere else, now and then far off or at the edge of the range
        hero.SetBounds(below(3) ? below(760) - 30 : (below(2) ? 2000000000 : -5000), below(700) - 30, 32, 50);
        break;
      case 1:
        if (some) some->SetBounds(below(800) - 50, below(700) - 50, 1 + below(40), 1 + below(40));
        break;
      case 2:  // no area, or wider than the grid searches
        if (some) some->SetWidth(below(3) == 0 ? 0 : (below(2) ? -10 : 5000));
        break;
      case 3:
        add();
        break;
      case 4:
        if (some) some->Destroy();
        break;
      case 5:  // the kit rebuilds the list after what it destroys
        hero.SceneObjects = hero.GetVeskComponents();
        break;
      case 6:  // many changes between two searches, as a panel's loading makes
        for (int k = 0; k < 40; ++k) {
          TControl* other = added[static_cast<std::size_t>(below(static_cast<int>(added.size())))].get();
          const int what = below(4);
          if (what == 0) {
            add();
          } else if (what == 1 && other) {
            other->Destroy();
          } else if (other) {
            other->SetBounds(below(800) - 50, below(700) - 50, 1 + below(40), 1 + below(40));
          }
        }
        if (below(2)) hero.SceneObjects = hero.GetVeskComponents();
        break;
      default:
        if (below(2))
          hero.SetLeft(hero.Left() + (below(2) ? 10 : -10));
        else
          hero.SetTop(hero.Top() + (below(2) ? 10 : -10));
        break;
    }
    if (hero.SceneObjects->BuiltFrom(panel.Scene())) ++searched;
    const std::vector<TObject*> expected = PlainScan(hero);
    touching += expected.empty() ? 0 : 1;
    ASSERT_EQ(ObjectsOf(*hero.GetTouchedObjects()), expected) << "round " << round;
    std::unique_ptr<TStringList> byArea = hero.GetTouchedObjsByArea();
    ASSERT_EQ(byArea->Count(), static_cast<int>(expected.size())) << "round " << round;
  }
  // Both ways were taken, and the hero met things on the way.
  EXPECT_GT(searched, 1000);
  EXPECT_LT(searched, 3000);
  EXPECT_GT(touching, 300);
}

// The grid itself: what it names near a rectangle holds every entry that
// shares a pixel with it, once, in the order the entries joined.
TEST(SceneGrid, NamesEveryNeighbourOnceInTheParentsOrder) {
  HeadlessPlatform platform;
  platform.Install();
  TComponent owner(nullptr);
  auto* panel = new TPanel(&owner);
  struct Case {
    int left, top, width, height;
  };
  const Case cases[] = {{0, 0, 10, 10},    {5, 5, 300, 10}, {-200, -200, 190, 190}, {120, 120, 20, 20},
                        {0, 0, 100000, 5}, {50, 50, 0, 10}, {127, 127, 2, 2},       {INT32_MAX - 5, 0, 100, 10},
                        {-1000, 128, 1, 1}};
  std::vector<TControl*> controls;
  for (const Case& c : cases) {
    auto* wall = new TVeskWall(&owner);
    wall->SetParent(panel);
    wall->SetBounds(c.left, c.top, c.width, c.height);
    controls.push_back(wall);
  }
  const TRect areas[] = {
      {0, 0, 1, 1}, {100, 100, 140, 140}, {-300, -300, 0, 0}, {126, 126, 128, 128}, {INT32_MAX - 1, 0, INT32_MAX, 10},
      {0, 0, 0, 0}};
  for (const TRect& area : areas) {
    std::vector<SceneIndex::Id> near;
    ASSERT_TRUE(panel->Scene()->Near(area, near));
    std::vector<TControl*> named, expected;
    for (SceneIndex::Id id : near) named.push_back(panel->Scene()->At(id).control);
    for (TControl* control : controls)
      if (RectsTouch(area, control->BoundsRect())) expected.push_back(control);
    std::vector<TControl*> touching;
    for (TControl* control : named)
      if (RectsTouch(area, control->BoundsRect())) touching.push_back(control);
    EXPECT_EQ(touching, expected) << area.Left << "," << area.Top;
    for (std::size_t i = 1; i < near.size(); ++i)
      EXPECT_LT(panel->Scene()->At(near[i - 1]).order, panel->Scene()->At(near[i]).order);
  }
}

// A crowded panel (smaller cells) with things that keep moving (kept apart
// from the cells, up to a number): every search names what a plain look at
// every child finds, in the parent's order, while they move, grow and go.
TEST(SceneGrid, ACrowdedPanelWithMoversAnswersAsAPlainLook) {
  HeadlessPlatform platform;
  platform.Install();
  TComponent owner(nullptr);
  auto* panel = new TPanel(&owner);
  panel->SetBounds(0, 0, 160, 160);
  std::mt19937 random(7);
  auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  std::vector<Ref<TControl>> walls;
  auto add = [&] {
    auto* wall = new TVeskWall(&owner);
    wall->SetBounds(below(170) - 5, below(170) - 5, 1 + below(6), 1 + below(6));
    wall->SetParent(panel);
    walls.emplace_back(wall);
  };
  for (int i = 0; i < 4000; ++i) add();
  std::vector<Ref<TControl>> movers(walls.begin(), walls.begin() + 40);
  std::vector<SceneIndex::Id> near;
  for (int round = 0; round < 1500; ++round) {
    DeletionScope scope;
    TControl* some = walls[static_cast<std::size_t>(below(static_cast<int>(walls.size())))].get();
    switch (below(8)) {
      case 0:
        add();
        break;
      case 1:
        if (some) some->Destroy();
        break;
      case 2:  // far wider, or of no area
        if (some) some->SetWidth(below(2) ? 600 : 0);
        break;
      default:
        for (const Ref<TControl>& mover : movers)
          if (mover)
            mover->SetBounds(mover->Left() + below(21) - 10, mover->Top() + below(21) - 10, 4 + below(30),
                             4 + below(40));
        break;
    }
    const std::int32_t left = below(200) - 20, top = below(200) - 20;
    const TRect search{left, top, left + 1 + below(60), top + 1 + below(60)};
    ASSERT_TRUE(panel->Scene()->Near(search, near)) << "round " << round;
    std::vector<TControl*> named, expected;
    for (SceneIndex::Id id : near) named.push_back(panel->Scene()->At(id).control);
    for (int i = 0; i < panel->ControlCount(); ++i)
      if (RectsTouch(search, panel->Controls(i)->BoundsRect())) expected.push_back(panel->Controls(i));
    ASSERT_EQ(named, expected) << "round " << round;
  }
}

}  // namespace
}  // namespace vesk
