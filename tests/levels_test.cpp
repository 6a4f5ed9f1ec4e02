// The level description as loaded (panels, objects, pictures, bindings) and
// the level scripts, run on the game's own description.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "HeadlessWindow.h"
#include "game/Unit1.h"
#include "levels/Embedded.h"
#include "platform/Packing.h"
#include "levels/Resources.h"
#include "platform/Properties.h"
#include "platform/headless/Headless.h"
#include "script/ObjectLines.h"

namespace vesk {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using Kind = HeadlessPlatform::AnswerKind;

// Red goes into the low byte, green into the second and blue into the third, so Rgb(0, 0, 128) is
// 128 << 16 = 8388608, the value that clNavy is compared with in the level 4 colour test. The
// parts are not masked: each must stay within 0 to 255 or it spills into its neighbour.
constexpr TColor Rgb(int r, int g, int b) { return static_cast<TColor>(r | (g << 8) | (b << 16)); }

// Fixture for the level tests. The form, the hero, his stats and the simulated platform live on
// across the cases of one test, so changes add up until Start() is called. The tests that need the
// loaded positions again for every case call it at the head of their loop; the others rely on
// their cases not disturbing one another.
class LevelTest : public HeadlessWindowTest {
 protected:
  LevelTest() : HeadlessWindowTest(4242) {}

  // Gives null both when no component has the name and when the one found is of another type.
  // Tests use the first to prove a removal, with EXPECT_FALSE(Find(name)), so a wrong T in such a
  // check would make it pass for the wrong reason; the default TComponent fits whatever is found.
  template <class T = TComponent>
  T* Find(const std::string& name) const {
    return dynamic_cast<T*>(form->FindComponent(name));
  }

  // Fires a trigger as a script does: its handler, then its removal.
  void Fire(const std::string& name) const {
    auto* trigger = Find<TVeskTrigger>(name);
    // A fatal assertion leaves only the function it stands in. On an unknown name the failure is
    // recorded and Fire returns, but the calling test goes on with its next line, where it sees
    // the state as if nothing had been fired.
    ASSERT_NE(trigger, nullptr) << name;
    // With DeleteOnTrigger set the object is destroyed in this call, so the pointer must not be
    // used after it. Tests that want to know whether the trigger survived look it up again by name
    // or through the form's own pointer.
    trigger->Trigger();
  }

  // A snapshot by name and not by pointer, so that it stays usable after the components themselves
  // are freed. The set keeps the names sorted, which std::set_difference needs when two snapshots
  // are compared.
  std::set<std::string> ComponentNames() const {
    std::set<std::string> names;
    for (int i = 0; i < form->ComponentCount(); ++i) names.insert(form->Components(i)->Name());
    return names;
  }

  // The count is read again on every turn and components are reached by index, so a visitor must
  // not create or free any: that would change the list under the loop. The visitors in these tests
  // only read. The form itself is not visited, only what it owns.
  template <class Visit>
  void ForEachComponent(Visit visit) const {
    for (int i = 0; i < form->ComponentCount(); ++i) visit(*form->Components(i));
  }
};

using LevelScriptTest = LevelTest;

// ---- The description as loaded ---------------------------------------------

TEST_F(LevelTest, TheSevenPanelsComeInTheirOrderWithTheirLookAndObjectCounts) {
  // One expected panel. The rows stand in the order in which LevelPanels() returns the panels,
  // which is not the tab order: the first row has tabOrder 4 and the fifth has 0.
  struct Row {
    const char* name;
    TColor color;
    std::int32_t tabOrder;
    bool visible;
    int objects;  // directly on the panel
  };
  const Row rows[] = {
      {"PnlBeginner", Rgb(255, 213, 170), 4, false, 19},   {"PnlBrickWorld", Rgb(255, 128, 128), 1, false, 131},
      {"PnlLev3", Rgb(255, 251, 240), 5, false, 113},      {"PnlBlueWorld", Rgb(0, 0, 128), 2, false, 176},
      {"PnlVeskWorld", Rgb(192, 220, 192), 0, false, 140}, {"PnlLev5", Rgb(255, 128, 0), 10, false, 48},
      {"PnlStart", Rgb(255, 213, 170), 3, true, 32},
  };
  const std::vector<TPanel*> panels = form->LevelPanels();
  // Has to be fatal, because the loop uses one index for both lists and a further panel would read
  // past the end of rows.
  ASSERT_EQ(panels.size(), std::size(rows));
  for (std::size_t i = 0; i < panels.size(); ++i) {
    const Row& row = rows[i];
    const TPanel& panel = *panels[i];
    SCOPED_TRACE(row.name);
    EXPECT_EQ(panel.Name(), row.name);
    EXPECT_EQ(panel.Color(), row.color);
    EXPECT_EQ(panel.TabOrder, row.tabOrder);
    EXPECT_EQ(panel.Visible(), row.visible);
    EXPECT_EQ(panel.ControlCount(), row.objects);
    // Below the two status bars, over the rest of the client area.
    EXPECT_EQ(panel.Left(), 0);
    // Top and height belong together: 38 + 662 = 700 is the lower edge shared by every level
    // panel, and a taller status area would have to take its pixels from the height.
    EXPECT_EQ(panel.Top(), 38);
    EXPECT_EQ(panel.Width(), 693);
    EXPECT_EQ(panel.Height(), 662);
  }
  EXPECT_EQ(form->ActiveControl.get(), form->PnlStart.get());
}

// Each row is looked up by panel and place, not by name, so the test pins the order of the objects
// on a panel as well as their properties. Some rows sit on the last place, such as VeskItem174 at
// 131 of 131 on PnlBrickWorld and VeskTrigger31 at 48 of 48 on PnlLev5. Inserting an object moves
// every later place on that panel by one.
TEST_F(LevelTest, ASampleOfObjectsMatchesTheLevelTables) {
  // The fields that every control has are compared one by one; what only some classes have, such
  // as life, cash or pen, is checked as text through fragments of the line that ObjectLine writes.
  // An object without a picture has "" as its picture.
  struct Row {
    const char* panel;
    int place;  // 1-based, walls included
    const char* name;
    const char* className;
    std::int32_t left, top, width, height;
    const char* picture;  // "" for none
    bool visible;
    std::vector<std::string> fragments;  // parts of its object line
  };
  // clang-format off
  const Row rows[] = {
      {"PnlStart", 1, "TwoPIntLab", "TLabel", 196, 231, 264, 37, "", true,
       {"caption=\"2 players Internet\" font=\"MS Sans Serif\" fontsize=32 bold=1 fontcolor=16711680",
        "labeltransparent=1", "events=OnClick:Trigger2PInternetTrigger"}},
      {"PnlStart", 5, "Vesk2", "TVesk", 637, 140, 32, 50, "PicHero2", true,
       {"name=\"Vesk\" life=20 attack=1 defense=0 cash=0 score=0", "continues=5"}},
      {"PnlStart", 9, "VeskBadguy74", "TVeskBadguy", 21, 266, 32, 22, "PicOrangeBat", true,
       {"name=\"Orange Bat\" life=10 attack=0 defense=0 cash=0"}},
      {"PnlStart", 10, "Vesk", "TVesk", 602, 140, 32, 50, "PicHero", true,
       {"name=\"Vesk\" life=20 attack=1 defense=0 cash=0 score=0", "continues=5"}},
      {"PnlStart", 19, "VeskWall122", "TVeskWall", 203, 203, 225, 2, "", true,
       {"tag=1 shape=stRectangle brush=0 brushstyle=bsSolid"}},
      {"PnlStart", 27, "Image1", "TImage", 112, 21, 400, 90, "PicTitle", true, {"autosize=1 transparent=1"}},
      {"PnlStart", 28, "VeskItem175", "TVeskItem", 317, 576, 16, 16, "PicBreastPlate", false,
       {"item=\"Voronel's Mind\" cash=0 life=30 attack=20 defense=20"}},
      {"PnlStart", 29, "Label57", "TLabel", 98, 119, 451, 26, "", true,
       {"caption=\"Each level is a puzzle with secrets ready to be solved.\" font=\"Impact\" fontsize=21 bold=0 "
        "fontcolor=0"}},
      {"PnlBeginner", 1, "Label58", "TLabel", 84, 301, 432, 120, "", true,
       {"fontsize=19 bold=1 fontcolor=0 wordwrap=1"}},
      {"PnlBeginner", 9, "VeskSpikes24", "TVeskSpikes", 140, 21, 22, 94, "", true,
       {"brushstyle=bsBDiagonal", "total=5", "penalty=0 crandom=1"}},
      {"PnlBeginner", 12, "VeskItem68", "TVeskItem", 212, 63, 16, 16, "PicMoneyBag", true,
       {"stretch=1", "item=\"\" cash=3 life=0 attack=0 defense=0", "events=OnItemPickUp:VeskItem68ItemPickUp"}},
      {"PnlBeginner", 18, "VeskTrigger20", "TVeskTrigger", 497, 56, 22, 29, "", false,
       {"tag=5", "delete=1 events=OnTrigger:VeskTriggerSinglePlayerTrigger"}},
      {"PnlVeskWorld", 1, "VeskBadguy6", "TVeskBadguy", 28, 483, 60, 60, "PicBossBird", true,
       {"stretch=1 center=1", "name=\"Whack Penguin\" life=555 attack=19 defense=5 cash=50"}},
      {"PnlVeskWorld", 2, "VeskSpikes11", "TVeskSpikes", 455, 560, 57, 78, "", true, {"total=200"}},
      {"PnlVeskWorld", 6, "VeskWall1", "TVeskWall", 14, 7, 1, 603, "", true, {"tag=1 shape=stRoundRect brush=0"}},
      {"PnlVeskWorld", 14, "MoneyDoor", "TVeskWall", 336, 259, 85, 1, "", true, {"tag=1"}},
      {"PnlVeskWorld", 62, "VeskPortal2", "TVeskPortal", 14, 602, 85, 30, "", true,
       {"tag=4 shape=stEllipse brush=8388608 brushstyle=bsDiagCross", "world=\"\""}},
      {"PnlVeskWorld", 63, "VeskWall40", "TVeskWall", 118, 13, 65, 1, "", true,
       {"brushstyle=bsClear pen=0 penstyle=psSolid"}},
      {"PnlVeskWorld", 73, "VeskWall34", "TVeskWall", 14, 609, 85, 1, "", true,
       {"brushstyle=bsSolid pen=0 penstyle=psClear"}},
      {"PnlVeskWorld", 120, "Shape1", "TShape", 364, 637, 65, 1, "", true, {"brush=16777215"}},
      {"PnlVeskWorld", 121, "VeskItem25", "TVeskItem", 517, 588, 20, 20, "PicCoin50", true,
       {"item=\"\" cash=50 life=0", "events=OnItemPickUp:VeskItem25ItemPickUp"}},
      {"PnlVeskWorld", 135, "Label60", "TLabel", 112, 374, 54, 39, "", true,
       {"caption=\"Speed Upgrades $10\" font=\"Tahoma\" fontsize=11 bold=1 fontcolor=128 wordwrap=1 "
        "labeltransparent=1"}},
      {"PnlVeskWorld", 136, "VeskItem28", "TVeskItem", 108, 434, 16, 16, "PicSpeedUp", true, {"cash=-10 life=0"}},
      {"PnlBrickWorld", 7, "BossZombie", "TVeskBadguy", 462, 511, 50, 50, "PicZombie", true,
       {"stretch=1", "name=\"ZoMBie Of DeAth\" life=999 attack=66 defense=66 cash=50"}},
      {"PnlBrickWorld", 28, "RedPill", "TVeskTrigger", 105, 119, 29, 15, "", false,
       {"delete=1 events=OnTrigger:RedPillTrigger"}},
      {"PnlBrickWorld", 59, "VeskPortal4", "TVeskPortal", 287, 238, 15, 71, "", true, {"brush=32768"}},
      {"PnlBrickWorld", 88, "VeskWall69", "TVeskWall", 308, 238, 1, 71, "", true,
       {"brushstyle=bsClear pen=0 penstyle=psClear"}},
      {"PnlBrickWorld", 117, "VeskBadguy36", "TVeskBadguy", 182, 553, 30, 45, "PicSpikyOrange", true,
       {"name=\"\" life=121 attack=21 defense=21 cash=5"}},
      {"PnlBrickWorld", 131, "VeskItem174", "TVeskItem", 548, 509, 16, 16, "PicBreastPlate", false,
       {"item=\"Kolvath's Mind\" cash=0 life=0 attack=0 defense=40"}},
      {"PnlLev3", 15, "Ghost", "TVeskBadguy", 567, 602, 32, 37, "PicGhost", true,
       {"name=\"Moving Ghost\" life=99999 attack=9 defense=999 cash=0", "events=OnDie:GhostDie"}},
      {"PnlLev3", 70, "Spikes2Trig", "TVeskTrigger", 294, 413, 15, 15, "", false, {"tag=999"}},
      {"PnlLev3", 89, "Boss3", "TVeskBadguy", 79, 119, 148, 80, "PicWingedBoss", true,
       {"name=\"Necromicus\" life=800 attack=4 defense=22 cash=75"}},
      {"PnlLev3", 110, "VeskItem149", "TVeskItem", 368, 606, 16, 16, "PicMoneyBag", false, {"stretch=1", "cash=44"}},
      {"PnlBlueWorld", 27, "VeskBadguy75", "TVeskBadguy", 434, 56, 158, 161, "PicDragon", true,
       {"name=\"Inferno\" life=1555 attack=453 defense=250 cash=30"}},
      {"PnlBlueWorld", 51, "SecLev4Spks1", "TVeskSpikes", 133, -126, 22, 127, "", true, {"total=40"}},
      {"PnlBlueWorld", 79, "VeskWall147", "TVeskWall", 511, 369, 85, 1, "", false, {"tag=1"}},
      {"PnlBlueWorld", 97, "Label41", "TLabel", 350, 486, 82, 16, "", true,
       {"caption=\"Fate Traders\" font=\"Tahoma\" fontsize=13 bold=1 fontcolor=128"}},
      {"PnlBlueWorld", 121, "VeskSpikes46", "TVeskSpikes", 14, 427, 22, 127, "", false, {"total=20"}},
      {"PnlBlueWorld", 159, "VeskItem161", "TVeskItem", 665, 483, 16, 16, "PicOrb", true,
       {"item=\"Defense Orb\" cash=-300 life=0 attack=0 defense=0", "events=OnItemPickUp:VeskItem161ItemPickUp"}},
      {"PnlLev5", 3, "FireGuy2", "TVeskBadguy", 63, 595, 42, 46, "PicFireFace", true,
       {"name=\"Fire Ghost\" life=10000 attack=999 defense=999 cash=200",
        "events=OnDie:Ghost2Die,OnObjectTouch:FireGuy2ObjectTouch"}},
      {"PnlLev5", 33, "VeskItem179", "TVeskItem", 61, 192, 16, 16, "PicBlowGun", true,
       {"item=\"Mystic blow gun\" cash=-600 life=0 attack=550 defense=30"}},
      {"PnlLev5", 40, "FinalWall", "TVeskWall", 511, 497, 8, 85, "", true, {"tag=1 shape=stRectangle brush=128"}},
      {"PnlLev5", 48, "VeskTrigger31", "TVeskTrigger", 469, 504, 22, 71, "", false, {"delete=1"}},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto* panel = Find<TPanel>(row.panel);
    ASSERT_NE(panel, nullptr);
    // Fatal, because the next line indexes with place - 1 and a place beyond the count would read
    // outside the panel's controls.
    ASSERT_LE(row.place, panel->ControlCount());
    const TControl& object = *panel->Controls(row.place - 1);
    EXPECT_EQ(object.Name(), row.name);
    // Compares the characters. EXPECT_EQ on two C strings would compare their addresses.
    EXPECT_STREQ(object.ClassName(), row.className);
    EXPECT_EQ(object.Left(), row.left);
    EXPECT_EQ(object.Top(), row.top);
    EXPECT_EQ(object.Width(), row.width);
    EXPECT_EQ(object.Height(), row.height);
    EXPECT_EQ(object.Visible(), row.visible);
    const auto* image = dynamic_cast<const TImage*>(&object);
    // Objects that are no image and images without a picture both end up as the empty string, so
    // one column serves all classes. The && binds before the ?:, which keeps Picture() from being
    // called on a null image.
    EXPECT_EQ(image && image->Picture() ? image->Picture()->Id : std::string(), row.picture);
    const std::string line = ObjectLine(object);
    // The space put in front ties the fragment to the start of a word in the line: "life=20"
    // cannot be found in the middle of a longer key that happens to end in life. It also means
    // that a fragment cannot match at the very first character of the line.
    for (const std::string& fragment : row.fragments) EXPECT_THAT(line, HasSubstr(" " + fragment));
  }
  // The menu entries show the hand.
  for (const char* name : {"TwoPIntLab", "SinglePlayerLabel", "BeginnerLabel", "PasswordLabel"})
    EXPECT_EQ(Find<TLabel>(name)->Cursor, TCursor::crHandPoint) << name;
}

// Sorts every component into the first branch that fits its class and checks what holds for that
// class as loaded. The scripts may change these values later: entering level 5 switches
// DeleteOnTrigger off for VeskTrigger31, so the checks are only right before any script has run.
TEST_F(LevelTest, TheRulesForEveryObjectOfAClassHold) {
  int triggers = 0, spikes = 0;
  std::set<std::string> tagged999, hiddenSpikes;
  ForEachComponent([&](TComponent& component) {
    SCOPED_TRACE(component.Name());
    if (auto* trigger = dynamic_cast<TVeskTrigger*>(&component)) {
      ++triggers;
      EXPECT_FALSE(trigger->Visible());
      EXPECT_TRUE(trigger->DeleteOnTrigger);
      // The two triggers with tag 999 are the ones that go together with the spikes when
      // VeskItem85 is picked up in level 3. A third trigger given this tag would show up in the
      // set compared at the end; all others must carry 5.
      if (trigger->Tag == 999)
        tagged999.insert(trigger->Name());
      else
        EXPECT_EQ(trigger->Tag, 5);
    } else if (auto* spike = dynamic_cast<TVeskSpikes*>(&component)) {
      ++spikes;
      EXPECT_TRUE(spike->CRandom);
      EXPECT_EQ(spike->WrongPenalty, 0);
      if (!spike->Visible()) hiddenSpikes.insert(spike->Name());
    } else if (auto* portal = dynamic_cast<TVeskPortal*>(&component)) {
      EXPECT_EQ(portal->Tag, 4);
      EXPECT_EQ(portal->World, "");
      EXPECT_EQ(portal->Brush().Style, TBrushStyle::bsDiagCross);
    } else if (component.ClassNameIs("TVeskWall")) {
      EXPECT_EQ(component.Tag, 1);
    } else if (auto* picture = dynamic_cast<TImage*>(&component);
               picture && (component.ClassNameIs("TVeskItem") || dynamic_cast<TVeskPerson*>(picture))) {
      // Reached by items and persons only. A plain TImage such as the title fails the condition of
      // this branch and is not checked here; its autosize and transparency are covered by its row
      // in the sample table.
      EXPECT_TRUE(picture->AutoSize());
      EXPECT_TRUE(picture->Transparent());
    }
    // Stands outside the chain of branches on purpose, so it is asked of every component,
    // including those that already matched a branch.
    EXPECT_FALSE(component.ClassNameIs("TVeskDoor") || component.ClassNameIs("TVeskHiddenWall"));
  });
  // The totals keep the rules from holding emptily: if no trigger or no spikes object were loaded,
  // the expectations inside the branches would never run and the test would pass without them.
  EXPECT_EQ(triggers, 50);
  EXPECT_EQ(spikes, 65);
  EXPECT_EQ(tagged999, (std::set<std::string>{"Spikes1Trig", "Spikes2Trig"}));
  EXPECT_EQ(hiddenSpikes, (std::set<std::string>{"VeskSpikes46", "VeskSpikes47", "VeskSpikes48", "VeskSpikes49"}));
}

// Checks the pictures first and the objects that show them second. Both directions are covered for
// the pictures: a listed one that is missing stops the test, and an unlisted one makes the count
// differ.
TEST_F(LevelTest, EveryPictureHasItsSizeAndEveryPictureObjectTakesThatSize) {
  struct Picture {
    const char* id;
    std::int32_t width, height;
  };
  const Picture pictures[] = {
      {"PicOrangeBat", 32, 22},   {"PicMoneyBag", 16, 16},    {"PicHeart", 16, 16},         {"PicSpeedUp", 16, 16},
      {"PicZombie", 50, 50},      {"PicBlob", 32, 37},        {"PicCat", 32, 37},           {"PicGhost", 32, 37},
      {"PicRobot", 32, 37},       {"PicIceStar", 40, 40},     {"PicAttackPlus", 16, 16},    {"PicKnife", 16, 16},
      {"PicCoin50", 20, 20},      {"PicHeart20", 16, 16},     {"PicStickGuard", 40, 40},    {"PicBreastPlate", 16, 16},
      {"PicSpikyGreen", 30, 45},  {"PicBaseballBat", 16, 16}, {"PicBrassKnuckles", 16, 16}, {"PicHelmet", 16, 16},
      {"PicPlasmaRifle", 16, 16}, {"PicSpikyOrange", 30, 45}, {"PicStrongMan", 50, 50},     {"PicContinue", 16, 16},
      {"PicSpikedBall", 16, 16},  {"PicCross", 16, 16},       {"PicStick", 16, 16},         {"PicWingedBoss", 148, 80},
      {"PicFireHands", 48, 51},   {"PicHand", 47, 51},        {"PicFireFace", 42, 46},      {"PicMindA", 16, 16},
      {"PicDragon", 158, 161},    {"PicRedSlime", 47, 51},    {"PicFireSpiderA", 61, 51},   {"PicFireSpiderB", 61, 51},
      {"PicMindB", 16, 16},       {"PicMindC", 16, 16},       {"PicMindD", 16, 16},         {"PicVest", 16, 16},
      {"PicKite", 16, 16},        {"PicFlameClub", 16, 16},   {"PicOrb", 16, 16},           {"PicBossBird", 60, 60},
      {"PicShield", 16, 16},      {"PicTorch", 16, 16},       {"PicBlowGun", 16, 16},       {"PicHero2", 32, 50},
      {"PicHero", 32, 50},        {"PicTitle", 400, 90},
  };
  const Resources& resources = Resources::Embedded();
  EXPECT_EQ(resources.PictureCount(), std::size(pictures));
  for (const Picture& expected : pictures) {
    const TPicture* picture = resources.Picture(expected.id);
    ASSERT_NE(picture, nullptr) << expected.id;
    EXPECT_EQ(picture->Width, expected.width) << expected.id;
    EXPECT_EQ(picture->Height, expected.height) << expected.id;
  }
  int withPicture = 0;
  ForEachComponent([&](TComponent& component) {
    auto* image = dynamic_cast<TImage*>(&component);
    if (!image) return;
    // Fatal for this one call of the visitor only: the lambda returns before the picture is
    // dereferenced, and the loop goes on with the next component. The image is then left out of
    // withPicture, so the total below fails too.
    ASSERT_NE(image->Picture(), nullptr) << component.Name();
    ++withPicture;
    EXPECT_EQ(image->Width(), image->Picture()->Width) << component.Name();
    EXPECT_EQ(image->Height(), image->Picture()->Height) << component.Name();
  });
  // 186 items, 99 enemies, two heroes, the title.
  EXPECT_EQ(withPicture, 186 + 99 + 2 + 1);

  // The one size that ever changes: the level-2 boss, stretched on entry.
  form->BeatLevel1Trigger(nullptr);
  // The zombie's picture is 50 by 50, so entering level 2 doubles the width and triples the height
  // of the object while the picture keeps its own size. The call must come after the loop above,
  // which would otherwise find 100 where the picture says 50.
  EXPECT_EQ(form->BossZombie->Width(), 100);
  EXPECT_EQ(form->BossZombie->Height(), 150);
  EXPECT_EQ(form->BossZombie->Picture()->Width, 50);
}

// Turns the table and the live form into two sets of lines such as "Ghost.OnDie -> GhostDie" and
// compares them whole. An event that lost its handler, one bound to another handler and one bound
// without being listed here all make the sets differ.
TEST_F(LevelTest, EveryEventIsBoundToItsHandlerAndNothingElseIsBound) {
  struct Binding {
    const char* handler;
    std::vector<std::string> events;  // object.event
  };
  const Binding table[] = {
      {"FormActivate", {"Form1.OnActivate", "ApplicationEvents1.OnActivate"}},
      {"FormCreate", {"Form1.OnCreate"}},
      {"FormDeactivate", {"Form1.OnDeactivate", "ApplicationEvents1.OnDeactivate"}},
      {"FormKeyDown", {"Form1.OnKeyDown", "SpellsList.OnKeyDown", "ListBox1.OnKeyDown"}},
      {"FormKeyUp", {"Form1.OnKeyUp"}},
      {"Trigger2PInternetTrigger", {"Label8.OnClick", "TwoPIntLab.OnClick"}},
      {"VeskTrigger14Trigger", {"VeskTrigger14.OnTrigger"}},
      {"VeskTrigger15Trigger", {"VeskTrigger15.OnTrigger"}},
      {"VeskTrigger16Trigger", {"VeskTrigger16.OnTrigger"}},
      {"VeskItem68ItemPickUp", {"VeskItem68.OnItemPickUp"}},
      {"VeskTrigger17Trigger", {"VeskTrigger17.OnTrigger"}},
      {"VeskTrigger18Trigger", {"VeskTrigger18.OnTrigger"}},
      {"VeskTrigger19Trigger", {"VeskTrigger19.OnTrigger"}},
      {"VeskItem69ItemPickUp", {"VeskItem69.OnItemPickUp"}},
      {"VeskTriggerSinglePlayerTrigger", {"VeskTrigger20.OnTrigger", "SinglePlayerLabel.OnClick"}},
      {"VeskItem86ItemPickUp",
       {"VeskItem27.OnItemPickUp", "VeskItem86.OnItemPickUp", "VeskItem28.OnItemPickUp", "VeskItem89.OnItemPickUp",
        "VeskItem90.OnItemPickUp", "VeskItem91.OnItemPickUp"}},
      {"RedPillTrigger", {"RedPill.OnTrigger"}},
      {"BluePillTrigger", {"BluePill.OnTrigger"}},
      {"VeskTrigger5Trigger", {"VeskTrigger5.OnTrigger"}},
      {"VeskTrigger6Trigger", {"VeskTrigger6.OnTrigger"}},
      {"VeskTrigger7Trigger", {"VeskTrigger7.OnTrigger"}},
      {"VeskTrigger8Trigger", {"VeskTrigger8.OnTrigger"}},
      {"ToLev3TrigTrigger", {"ToLev3Trig.OnTrigger"}},
      {"VeskTrigger1Trigger", {"VeskTrigger1.OnTrigger"}},
      {"GhostDie", {"Ghost.OnDie"}},
      {"VeskItem82ItemPickUp",
       {"VeskItem82.OnItemPickUp", "VeskItem145.OnItemPickUp", "VeskItem147.OnItemPickUp", "VeskItem180.OnItemPickUp",
        "VeskItem181.OnItemPickUp"}},
      {"VeskItem85ItemPickUp", {"VeskItem85.OnItemPickUp"}},
      {"VeskItem87ItemPickUp", {"VeskItem87.OnItemPickUp"}},
      {"Spikes2TrigTrigger", {"Spikes2Trig.OnTrigger"}},
      {"Spikes1TrigTrigger", {"Spikes1Trig.OnTrigger"}},
      {"VeskTrigger13Trigger", {"VeskTrigger13.OnTrigger"}},
      {"VeskTrigger12Trigger", {"VeskTrigger12.OnTrigger"}},
      {"VeskTrigger22Trigger", {"VeskTrigger22.OnTrigger"}},
      {"BeatLev3TrigTrigger", {"BeatLev3Trig.OnTrigger"}},
      {"TrigTradeContTrigger", {"TrigTradeCont.OnTrigger"}},
      {"TrigTradeAtkTrigger", {"TrigTradeAtk.OnTrigger"}},
      {"TrigTradeLifeTrigger", {"TrigTradeLife.OnTrigger"}},
      {"VeskTrigger9Trigger", {"VeskTrigger9.OnTrigger"}},
      {"TrigTradeDefTrigger", {"TrigTradeDef.OnTrigger"}},
      {"VeskItem138ItemPickUp", {"VeskItem138.OnItemPickUp"}},
      {"MoveSpikes41Trigger", {"MoveSpikes41.OnTrigger"}},
      {"MoveSpikes42Trigger", {"MoveSpikes42.OnTrigger"}},
      {"TrigOdricTrigger", {"TrigOdric.OnTrigger"}},
      {"TrigBoss4Trigger", {"TrigBoss4.OnTrigger"}},
      {"TrigOrbTrigger", {"TrigOrb.OnTrigger"}},
      {"VeskTrigger27Trigger",
       {"VeskTrigger27.OnTrigger", "VeskTrigger10.OnTrigger", "VeskTrigger11.OnTrigger", "VeskTrigger23.OnTrigger",
        "VeskTrigger24.OnTrigger", "VeskTrigger25.OnTrigger", "VeskTrigger28.OnTrigger", "VeskTrigger29.OnTrigger",
        "VeskTrigger30.OnTrigger"}},
      {"VeskItem161ItemPickUp", {"VeskItem161.OnItemPickUp"}},
      {"VeskItem162ItemPickUp", {"VeskItem162.OnItemPickUp"}},
      {"VeskItem163ItemPickUp", {"VeskItem163.OnItemPickUp"}},
      {"VeskTrigger26Trigger", {"VeskTrigger26.OnTrigger"}},
      {"BeatLevel1Trigger", {"BeatLevel1.OnTrigger"}},
      {"OpenSecretDoorTrigger", {"OpenSecretDoor.OnTrigger"}},
      {"VeskTrigger2Trigger", {"VeskTrigger2.OnTrigger"}},
      {"MoneyTriggerTrigger", {"MoneyTrigger.OnTrigger"}},
      {"VeskTrigger3Trigger", {"VeskTrigger3.OnTrigger"}},
      {"VeskItem25ItemPickUp", {"VeskItem25.OnItemPickUp"}},
      {"WeapBlockTrigger", {"WeapBlock.OnTrigger"}},
      {"VeskTrigger4Trigger", {"VeskTrigger4.OnTrigger"}},
      {"FireGuy2ObjectTouch", {"FireGuy2.OnObjectTouch"}},
      {"Ghost2Die", {"FireGuy2.OnDie", "Ghost2.OnDie"}},
      {"Ghost2ObjectTouch", {"Ghost2.OnObjectTouch"}},
      {"VeskBadguy59Die", {"VeskBadguy59.OnDie"}},
      {"VeskBadguy60Die", {"VeskBadguy60.OnDie"}},
      {"VeskBadguy63Die", {"VeskBadguy63.OnDie"}},
      {"VeskBadguy64Die", {"VeskBadguy64.OnDie"}},
      {"VeskTrigger21Trigger", {"VeskTrigger21.OnTrigger"}},
      {"VeskTrigger31Trigger", {"VeskTrigger31.OnTrigger"}},
      {"TriggerBeginnerTrigger", {"BeginnerLabel.OnClick"}},
      {"TriggerPasswordTrigger", {"PasswordLabel.OnClick"}},
      {"Vesk2BeforeFight", {"Vesk2.OnBeforeFight"}},
      {"Vesk2AfterFight", {"Vesk2.OnAfterFight"}},
      {"VeskBeforeFight", {"Vesk.OnBeforeFight"}},
      {"VeskAfterFight", {"Vesk.OnAfterFight"}},
      {"VeskObjectTouch", {"Vesk.OnObjectTouch"}},
      {"VeskDie", {"Vesk.OnDie"}},
      {"VeskItemPickUp", {"Vesk.OnItemPickUp"}},
      {"VeskAfterSpikes", {"Vesk.OnAfterSpikes"}},
      {"VeskAfterObjTouch", {"Vesk.OnAfterObjTouch"}},
      {"VeskMove", {"Vesk.OnMove"}},
      {"ControlTimerTimer", {"ControlTimer.OnTimer"}},
      {"GhostTimerTimer", {"GhostTimer.OnTimer"}},
      {"GhostFireTimerTimer", {"GhostFireTimer.OnTimer"}},
  };
  std::set<std::string> expected;
  for (const Binding& binding : table)
    for (const std::string& event : binding.events) expected.insert(event + " -> " + binding.handler);
  // Guards the table itself. The set swallows duplicates, so a binding entered twice would go
  // unnoticed in the comparison but leaves this count short. Adding a binding to the game means a
  // new entry above and a higher number here.
  EXPECT_EQ(expected.size(), 106u);

  std::set<std::string> bound;
  // Reads the bindings through the property tables, so an event is covered as soon as its class
  // lists it with a boundHandler function. Properties without that function are no events and are
  // skipped; an empty handler name stands for an event nobody handles.
  auto collect = [&bound](const TComponent& component) {
    for (const PropertyInfo* info : component.Properties().All()) {
      if (!info->boundHandler) continue;
      const std::string handler = info->boundHandler(component);
      if (!handler.empty()) bound.insert(component.Name() + "." + info->name + " -> " + handler);
    }
  };
  // The form is collected on its own because ForEachComponent walks only what the form owns, and
  // the table has entries such as Form1.OnCreate.
  collect(*form);
  ForEachComponent(collect);
  EXPECT_EQ(bound, expected);
}

// ---- Level 1 ----------------------------------------------------------------

TEST_F(LevelScriptTest, TheMoneyDoorsTheWeaponBlockAndTheSecretDoorsMoveAsTheirTriggersSay) {
  // Expected end positions after firing the triggers in the given order. A door the script leaves
  // alone keeps its loaded place: 259 for MoneyDoor, 455 for MoneyDoor2 and 482 for the block.
  struct Case {
    std::vector<std::string> triggers;
    std::int32_t moneyDoorTop, moneyDoor2Top, blockLeft;
  };
  // MoneyTrigger and VeskTrigger3 each lower MoneyDoor2 by 45, so one of them gives 455 + 45 = 500
  // and both give 545; only MoneyTrigger lifts MoneyDoor, from 259 to 209. The weapon block goes
  // left by its width of 64 per trigger: 482, 418, 354. Both orders are listed because the player
  // may walk into the triggers in either one.
  const Case cases[] = {
      {{"MoneyTrigger"}, 209, 500, 482},
      {{"VeskTrigger3"}, 259, 500, 482},
      {{"MoneyTrigger", "VeskTrigger3"}, 209, 545, 482},
      {{"VeskTrigger3", "MoneyTrigger"}, 209, 545, 482},
      // Into the shop's lower entrance, then on past it onto VeskWall7.
      {{"WeapBlock"}, 259, 455, 418},
      {{"VeskTrigger4"}, 259, 455, 418},
      {{"WeapBlock", "VeskTrigger4"}, 259, 455, 354},
      {{"VeskTrigger4", "WeapBlock"}, 259, 455, 354},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.triggers));
    // The moves are relative and each trigger is gone once fired, so without a fresh start the
    // second case would begin at shifted doors and fail to find its trigger.
    Start();
    for (const std::string& trigger : c.triggers) Fire(trigger);
    EXPECT_EQ(form->MoneyDoor->Top(), c.moneyDoorTop);
    EXPECT_EQ(form->MoneyDoor2->Top(), c.moneyDoor2Top);
    EXPECT_EQ(form->SecretWeaponBlock->Left(), c.blockLeft);
    EXPECT_EQ(form->MoneyDoor->Left(), 336);  // only the one coordinate moves
    EXPECT_EQ(form->MoneyDoor2->Width(), 113);
    EXPECT_EQ(form->SecretWeaponBlock->Top(), 147);
    EXPECT_EQ(form->SecretWeaponBlock->Width(), 64);
  }
}

// All cases run in the same game without a restart. That works because no object occurs in two of
// the sets, and because the snapshot before each trigger is taken anew, so earlier removals do not
// count again.
TEST_F(LevelScriptTest, EachRemovingTriggerRemovesExactlyItsObjectsAndItself) {
  struct Case {
    const char* trigger;
    std::set<std::string> removed;
  };
  const Case cases[] = {
      {"OpenSecretDoor", {"SecretDoor"}},
      {"VeskTrigger2", {"SecretDoor2"}},
      {"VeskTrigger5", {"TreasureSpikes1", "TreasureSpikes3", "TreasureSpikes2"}},
      {"VeskTrigger6", {"VeskWall70"}},
      {"VeskTrigger1", {"DoorToLoad"}},
      {"VeskTrigger22", {"BossWall"}},
      {"TrigOrb", {"SecWallOrb"}},  // the black shape lying on it stays
      {"TrigOdric", {"SecWallOdric"}},
      {"TrigBoss4", {"SecWallBoss4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trigger);
    const std::set<std::string> before = ComponentNames();
    Fire(c.trigger);
    const std::set<std::string> after = ComponentNames();
    std::set<std::string> gone;
    // Gives the names that were there before and are missing now. Components that a script adds do
    // not appear in the result, so this proves what was removed and nothing about what was
    // created.
    std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::inserter(gone, gone.end()));
    std::set<std::string> expected = c.removed;
    // The trigger belongs to the expected loss, since it deletes itself after its handler has run.
    expected.insert(c.trigger);
    EXPECT_EQ(gone, expected);
  }
  // Scripts whose object is already gone do nothing.
  form->OpenSecretDoorTrigger(nullptr);
  // Called directly and without a sender, since the triggers that would call these handlers are
  // gone by now. It relies on the form's pointers to the removed objects reading as null, and on
  // each handler asking before it touches them.
  form->VeskTrigger5Trigger(nullptr);
  form->TrigOrbTrigger(nullptr);
  EXPECT_TRUE(form->Shape5);
  EXPECT_TRUE(form->VeskSpikes18 && form->VeskSpikes19 && form->VeskSpikes21);
}

// A speed item has a negative cash value that works as its price: with 9 in hand, 9 - 10 would
// fall below zero and the item is refused, with 10 the cash ends at exactly 0. The refusal must
// also keep the pickup handler from touching the clock.
TEST_F(LevelScriptTest, SpeedItemsShortenTheClockDownToOneAndAreRefusedBelowTheirPrice) {
  Hero().SetParent(form->PnlVeskWorld);
  // Nine is not enough: the item stays and the clock is as it was.
  Stats().Cash = 9;
  Hero().ProcessObject(form->VeskItem28);
  EXPECT_TRUE(form->VeskItem28);
  EXPECT_EQ(form->ControlTimer->Interval(), 91);
  EXPECT_EQ(Stats().Cash, 9);

  // All six speed items of the game, then the handler once more at 1 ms.
  std::vector<std::int32_t> intervals;
  // Each item takes 15 ms off the interval: 91 - 15 = 76, then 61, 46, 31, 16 and 1. The cash is
  // set back to 10 every time so that each purchase sits exactly on the price.
  for (const char* name : {"VeskItem28", "VeskItem89", "VeskItem90", "VeskItem91", "VeskItem27", "VeskItem86"}) {
    Stats().Cash = 10;
    Hero().ProcessObject(Find(name));
    EXPECT_FALSE(Find(name)) << name;
    EXPECT_EQ(Stats().Cash, 0) << name;
    intervals.push_back(form->ControlTimer->Interval());
  }
  // No item is left to pick up, so the handler is called by itself. From 1 another 15 would give
  // -14; the interval has to stay at 1, which is why the list ends in 1 twice.
  form->VeskItem86ItemPickUp(form->Vesk);
  intervals.push_back(form->ControlTimer->Interval());
  EXPECT_THAT(intervals, ElementsAre(76, 61, 46, 31, 16, 1, 1));
}

TEST_F(LevelScriptTest, TheBigCoinGivesItsCashTheUsualFivePointsAndFiftyMore) {
  // The hero starts on another panel and is put on the one that holds the coin. Cash and score
  // begin at values other than zero to show that the coin adds to them: 3 + 50 = 53 cash, and 100
  // + 5 + 50 = 155 points.
  Hero().SetParent(form->PnlVeskWorld);
  Stats().Cash = 3;
  Stats().Score = 100;
  Hero().ProcessObject(form->VeskItem25);
  EXPECT_FALSE(form->VeskItem25);
  EXPECT_EQ(Stats().Cash, 53);
  EXPECT_EQ(Stats().Score, 155);
}

// ---- Level 2 ----------------------------------------------------------------

TEST_F(LevelScriptTest, EitherPillRearrangesItsWallsAndRemovesTheOtherPillAndBothSigns) {
  // What one pill leads to. The other pill must vanish as well: each sets the walls for one way
  // through the level, and taking both would mix the two layouts.
  struct Case {
    const char* pill;
    const char* other;
    std::int32_t movingWallLeft, longWallTop, longWallHeight;
  };
  // The moving wall is 141 wide. Red shifts it by the whole width and blue by half of it in whole
  // numbers, 141 / 2 = 70, so the two results lie 141 - 70 = 71 apart: 155 and 84.
  const Case cases[] = {
      {"RedPill", "BluePill", 155, 7, 447}, {"BluePill", "RedPill", 84, 88, 417},  // 141 / 2 = 70
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pill);
    Start();
    form->BeatLevel1Trigger(nullptr);
    // Taken after the level has been entered, so that anything the entry script removes is not
    // charged to the pill.
    const std::set<std::string> before = ComponentNames();
    Fire(c.pill);
    EXPECT_EQ(form->MovingWall->Left(), c.movingWallLeft);
    EXPECT_EQ(form->MovingWall->Width(), 141);
    EXPECT_EQ(form->LongWall->Top(), c.longWallTop);
    EXPECT_EQ(form->LongWall->Height(), c.longWallHeight);
    EXPECT_EQ(form->LongWall->Left(), 84);
    std::set<std::string> gone;
    const std::set<std::string> after = ComponentNames();
    std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::inserter(gone, gone.end()));
    EXPECT_EQ(gone, (std::set<std::string>{c.pill, c.other, "BlueLabel", "RedLabel"}));
  }
}

TEST_F(LevelScriptTest, TheBossSpikesSlideLeftByTheirWidthWhileTheyExist) {
  Fire("VeskTrigger8");
  EXPECT_EQ(form->BossSpikes->Left(), 377);
  EXPECT_EQ(form->BossSpikes->Top(), 483);

  Start();
  // Frees the spikes and clears the form's pointer, as when the player got rid of them earlier.
  // The handler must then skip the move, while the trigger still fires without failing.
  FreeAndNil(form->BossSpikes);  // guessed right before
  Fire("VeskTrigger8");
  EXPECT_FALSE(form->BossSpikes);
}

TEST_F(LevelScriptTest, TheGreenPortalTeleportsAndAWallInTheSameStepSendsTheHeroBackFromThere) {
  struct Case {
    const char* label;
    std::int32_t startLeft;
    std::int32_t endLeft, endTop;
  };
  // The hero is 32 wide and steps 10. From 255 his right edge goes to 265 + 32 = 297: inside the
  // portal, which begins at 287, but short of VeskWall69 at 308. From 270 it goes to 280 + 32 =
  // 312 and reaches the wall too. The wall takes the step back from the place he was sent to, 551
  // - 10 = 541, and not from where he started.
  const Case cases[] = {
      {"trigger only", 255, 551, 229},
      // The invisible VeskWall69 beside the portal is touched by the same step.
      {"trigger and wall", 270, 541, 229},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Start();
    form->BeatLevel1Trigger(nullptr);
    Place(Hero(), c.startLeft, 250);
    Hero().MoveRight();
    EXPECT_FALSE(form->VeskTrigger7);
    EXPECT_EQ(Hero().Left(), c.endLeft);
    EXPECT_EQ(Hero().Top(), c.endTop);
  }
}

// ---- Level 3 ----------------------------------------------------------------

TEST_F(LevelScriptTest, TheGhostClosesInTenPixelsPerTickAndThenSwingsAroundTheHero) {
  Fire("ToLev3Trig");
  ASSERT_TRUE(form->GhostTimer->Enabled());
  // The expected columns below are worked out for a hero standing still at 35, 28, so a changed
  // entry position stops the test here and not with sixty confusing numbers.
  ASSERT_EQ(Hero().Left(), 35);
  ASSERT_EQ(Hero().Top(), 28);
  std::vector<std::int32_t> lefts, tops;
  for (int tick = 1; tick <= 60; ++tick) {
    // The clock is simulated and one second is one tick of the ghost's timer, so the loop records
    // exactly one position per move.
    platform.Advance(1000);
    lefts.push_back(form->Ghost->Left());
    tops.push_back(form->Ghost->Top());
  }
  // 567 - 10 per tick reaches 37 after 53 ticks; 35 is never met.
  EXPECT_EQ(lefts[0], 557);
  EXPECT_EQ(lefts[1], 547);
  EXPECT_EQ(lefts[52], 37);
  // The ghost moves a full ten pixels towards the hero every time and does not stop short. At 37
  // it is right of 35 and goes to 27; at 27 it is left of him and goes back to 37. Index 53 is the
  // 54th tick, the first one past him. The top does the same around 28 four ticks later.
  EXPECT_THAT(std::vector<std::int32_t>(lefts.begin() + 53, lefts.begin() + 58), ElementsAre(27, 37, 27, 37, 27));
  // 602 - 10 per tick reaches 32 after 57 ticks, then 22 and 32.
  EXPECT_EQ(tops[56], 32);
  EXPECT_THAT(std::vector<std::int32_t>(tops.begin() + 57, tops.end()), ElementsAre(22, 32, 22));
  EXPECT_EQ(form->Ghost->GetLife(), 99999);  // meeting the hero is no fight
  EXPECT_EQ(Stats().LifePoints, 20);
}

TEST_F(LevelScriptTest, TheGhostStopperParksTheGhostAndDecidesTheStashDoor) {
  // One way to reach VeskTrigger12. The doorLeft of the second case is never read, because that
  // door no longer exists.
  struct Case {
    const char* label;
    bool buyStopper;
    bool doorStays;
    std::int32_t doorLeft;
  };
  const Case cases[] = {
      {"ghost running: the door slides right", false, true, 358},
      {"after the stopper: the door is gone", true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Start();
    Fire("ToLev3Trig");
    platform.Advance(2000);
    EXPECT_EQ(form->Ghost->Left(), 547);
    if (c.buyStopper) {
      // The exact price, so the purchase leaves 0. The ghost is then put at 0, 0, and five more
      // seconds without any movement show that its timer is really off and not just between two
      // ticks.
      Stats().Cash = 50;
      Hero().ProcessObject(form->VeskItem87);
      EXPECT_FALSE(form->VeskItem87);
      EXPECT_EQ(Stats().Cash, 0);
      EXPECT_FALSE(form->GhostTimer->Enabled());
      EXPECT_EQ(form->Ghost->Left(), 0);
      EXPECT_EQ(form->Ghost->Top(), 0);
      platform.Advance(5000);
      EXPECT_EQ(form->Ghost->Left(), 0);
      EXPECT_EQ(form->Ghost->Top(), 0);
    }
    Fire("VeskTrigger12");
    // Fatal, because the lines after it go through the door's pointer when the case says that the
    // door stays.
    ASSERT_EQ(static_cast<bool>(form->StashDoor), c.doorStays);
    if (c.doorStays) {
      EXPECT_EQ(form->StashDoor->Left(), c.doorLeft);
      EXPECT_EQ(form->StashDoor->Top(), 518);
    }
  }
}

TEST_F(LevelScriptTest, TheGhostsDeathStopsItsClock) {
  Fire("ToLev3Trig");
  // Life 0 raises OnDie, which is bound to GhostDie, and that handler stops the timer. The object
  // itself is still there afterwards, so its position can be read; with the timer running, three
  // seconds would move it by 30 pixels.
  form->Ghost->SetLife(0);
  EXPECT_FALSE(form->GhostTimer->Enabled());
  const std::int32_t left = form->Ghost->Left();
  platform.Advance(3000);
  EXPECT_EQ(form->Ghost->Left(), left);
}

TEST_F(LevelScriptTest, DestroyAllSpikesRemovesEverySpikesObjectOfLevel3AndTheTwoMarkedTriggers) {
  Fire("ToLev3Trig");
  const std::set<std::string> before = ComponentNames();
  // Read after the level has been entered and before the item is taken, so the later comparison
  // holds just what the pickup itself adds.
  const std::int32_t score = Stats().Score;
  Stats().Cash = 100;
  Hero().ProcessObject(form->VeskItem85);
  const std::set<std::string> after = ComponentNames();
  std::set<std::string> gone;
  std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::inserter(gone, gone.end()));
  EXPECT_EQ(gone, (std::set<std::string>{"VeskSpikes26", "VeskSpikes27", "VeskSpikes28", "VeskSpikes29", "VeskSpikes30",
                                         "VeskSpikes31", "VeskSpikes32", "VeskSpikes33", "Spikes1", "Spikes2",
                                         "Spikes1Trig", "Spikes2Trig", "VeskItem85"}));
  EXPECT_EQ(Stats().Cash, 0);
  EXPECT_EQ(Stats().Score, score + 5);  // the pickup's points only, none for the spikes
  // The hero keeps a list of the objects he can run into, and it has to lose the freed spikes as
  // well. An entry left in it would make his next step work with an object that no longer exists.
  EXPECT_EQ(Hero().SceneObjects->IndexOf("TVeskSpikes"), -1);
  // Spikes elsewhere are untouched.
  EXPECT_TRUE(form->VeskSpikes24 && form->VeskSpikes11 && form->BossSpikes);
}

TEST_F(LevelScriptTest, TheTwoSpikesTriggersSlideTheirSpikesByTheirWidth) {
  Fire("Spikes1Trig");
  Fire("Spikes2Trig");
  EXPECT_EQ(form->Spikes1->Left(), 343);
  EXPECT_EQ(form->Spikes2->Left(), 258);
  EXPECT_EQ(form->Spikes1->Top(), 436);
  EXPECT_EQ(form->Spikes2->Top(), 367);

  Start();
  FreeAndNil(form->Spikes1);
  FreeAndNil(form->Spikes2);
  Fire("Spikes1Trig");
  Fire("Spikes2Trig");
  // Both triggers fire and go although their spikes were freed before, so the removal of a trigger
  // does not depend on its script finding anything to move.
  EXPECT_FALSE(form->Spikes1Trig || form->Spikes2Trig);
}

TEST_F(LevelScriptTest, TheRiddleWantsTimeInAnyCaseAndCostsTwentyLifeOtherwise) {
  using A = HeadlessPlatform::Answer;
  // Cancelling is no answer: the riddle is asked again until OK is chosen. Two cancels and a right
  // word therefore give three boxes and cost nothing.
  const A cancel{Kind::Cancel, ""};
  struct Case {
    std::vector<A> answers;
    std::int32_t lifeBefore;
    bool right;
    std::int32_t lifeAfter, continuesAfter;
  };
  // Case is ignored but blanks are not trimmed, so "TIME" is right while " time" and "time " are
  // wrong, as is an empty answer. A wrong one costs 20: 50 becomes 30. With just 20 the life
  // reaches 0, the hero dies, loses one continue (5 to 4) and is given 20 life again.
  const Case cases[] = {
      {{{Kind::Ok, "time"}}, 50, true, 50, 5},
      {{{Kind::Ok, "TIME"}}, 50, true, 50, 5},
      {{{Kind::Ok, "tImE"}}, 50, true, 50, 5},
      {{cancel, cancel, {Kind::Ok, "Time"}}, 50, true, 50, 5},
      {{{Kind::Ok, " time"}}, 50, false, 30, 5},
      {{{Kind::Ok, "time "}}, 50, false, 30, 5},
      {{{Kind::Ok, ""}}, 50, false, 30, 5},
      {{{Kind::Ok, "times"}}, 50, false, 30, 5},
      {{cancel, {Kind::Ok, "clock"}}, 50, false, 30, 5},
      // Twenty life or less: the wrong answer kills; the death gives 20 back.
      {{{Kind::Ok, "space"}}, 20, false, 20, 4},
  };
  const std::string box = "input: " + std::string(TForm1::RiddleCaption) + " | " +
                          HeadlessPlatform::OneLine(TForm1::RiddleText) + " |  -> ";
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.answers.back().text));
    printed.clear();
    Hero().Continues = 5;
    Stats().LifePoints = c.lifeBefore;
    for (const A& answer : c.answers) platform.QueueAnswer(answer);
    // The handler is called directly and not through Fire, which would delete the trigger after
    // the first case and leave the others without one.
    form->VeskTrigger13Trigger(form->VeskTrigger13);
    EXPECT_EQ(platform.PendingAnswers(), 0u);
    const std::vector<std::string> boxes = Lines("input: ");
    ASSERT_EQ(boxes.size(), c.answers.size());
    // rfind with start 0 asks whether the line begins with box. The rest of the line is the reply,
    // which differs from box to box and is left open.
    for (const std::string& line : boxes) EXPECT_EQ(line.rfind(box, 0), 0u) << line;
    if (c.right)
      EXPECT_THAT(Lines("message: "), ElementsAre("message: Good Job you got it!"));
    else
      EXPECT_THAT(Lines("message: "), IsEmpty());
    EXPECT_EQ(Stats().LifePoints, c.lifeAfter);
    EXPECT_EQ(Hero().Continues, c.continuesAfter);
  }
}

// ---- Level 4 ----------------------------------------------------------------

TEST_F(LevelScriptTest, TheFateTradersAskRefuseOrExchangeAndAlwaysSendTheHeroBack) {
  Fire("BeatLev3Trig");  // level entry makes the posts reusable
  // The five values a trade can touch, compared as a whole so that a trade changing a value it
  // should leave alone is noticed as well. The order of the members matters: the rows below and
  // the stats lambda fill them by position.
  struct Stat {
    std::int32_t continues = 3, life = 50, attack = 50, defense = 50, cash = 0;
    bool operator==(const Stat&) const = default;
  };
  struct Case {
    const char* post;
    bool yes;
    Stat before, after;
    const char* refusal;  // "" when none
  };
  // Each post is tried just below and exactly at its limit. Defense, attack and continues may be
  // traded down to 0: 10 defense becomes 0. Life may not: 10 is refused because it would leave the
  // hero with none, while 11 leaves 1 and brings 11 cash. A "no" changes nothing even when the
  // price could be paid.
  const Case cases[] = {
      {"TrigTradeDef", true, {3, 50, 50, 9, 0}, {3, 50, 50, 9, 0}, "Not enough defense power!"},
      {"TrigTradeDef", true, {3, 50, 50, 10, 0}, {4, 50, 50, 0, 0}, ""},
      {"TrigTradeDef", false, {3, 50, 50, 50, 0}, {3, 50, 50, 50, 0}, ""},
      {"TrigTradeCont", true, {0, 50, 50, 50, 0}, {0, 50, 50, 50, 0}, "Not enough continues!"},
      {"TrigTradeCont", true, {1, 50, 50, 50, 0}, {0, 50, 60, 50, 0}, ""},
      {"TrigTradeAtk", true, {3, 50, 9, 50, 0}, {3, 50, 9, 50, 0}, "Not enough attack power!"},
      {"TrigTradeAtk", true, {3, 50, 10, 50, 0}, {3, 70, 0, 50, 0}, ""},
      {"TrigTradeLife", true, {3, 10, 50, 50, 0}, {3, 10, 50, 50, 0}, "Not enough life!"},
      {"TrigTradeLife", true, {3, 11, 50, 50, 0}, {3, 1, 50, 50, 11}, ""},
      {"TrigTradeLife", false, {3, 11, 50, 50, 0}, {3, 11, 50, 50, 0}, ""},
  };
  const std::map<std::string, std::string> questions{
      {"TrigTradeDef", "Trade 10 defense for 1 continue?"},
      {"TrigTradeCont", "Trade 1 continue for 10 attack power?"},
      {"TrigTradeAtk", "Trade 10 attack power for 20 life?"},
      {"TrigTradeLife", "Trade 10 life for $11 cash?"},
  };
  auto stats = [this] {
    return Stat{Hero().Continues, Stats().LifePoints, Stats().AttackPower, Stats().DefendPower, Stats().Cash};
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.post) + (c.yes ? " yes " : " no ") + c.refusal);
    auto* post = Find<TVeskTrigger>(c.post);
    ASSERT_NE(post, nullptr);
    printed.clear();
    Hero().Continues = c.before.continues;
    Stats().LifePoints = c.before.life;
    Stats().AttackPower = c.before.attack;
    Stats().DefendPower = c.before.defense;
    Stats().Cash = c.before.cash;
    Stats().Score = 1000;
    // Puts the hero on the post first, so that finding him at 350, 486 afterwards shows that the
    // script moved him. That is the spot where Label41, "Fate Traders", lies, and he is sent there
    // after a trade, a refusal and a "no" alike.
    Place(Hero(), post->Left(), post->Top());
    platform.QueueAnswer({c.yes ? Kind::Yes : Kind::No, ""});
    Hero().ProcessObject(post);  // as a step into the post does
    EXPECT_EQ(platform.PendingAnswers(), 0u);
    EXPECT_THAT(Lines("confirm: "), ElementsAre("confirm: " + questions.at(c.post) + (c.yes ? " -> yes" : " -> no")));
    if (*c.refusal)
      EXPECT_THAT(Lines("message: "), ElementsAre(std::string("message: ") + c.refusal));
    else
      EXPECT_THAT(Lines("message: "), IsEmpty());
    EXPECT_EQ(stats(), c.after);
    EXPECT_EQ(Hero().Left(), 350);
    EXPECT_EQ(Hero().Top(), 486);
    // Walking into a post gives no points whatever the answer, otherwise the hero could collect
    // them without end, since the post stays.
    EXPECT_EQ(Stats().Score, 1000);
    EXPECT_TRUE(Find(c.post)) << "the post stays";
  }
}

TEST_F(LevelScriptTest, TheHiddenSpikesDropOntoThePanelByTheFirstOnesHeight) {
  Fire("VeskTrigger9");
  // The first spikes are loaded at -126, above the visible part of the panel, with a height of
  // 127: -126 + 127 = 1. The second ones go by that same height and end level with them.
  EXPECT_EQ(form->SecLev4Spks1->Top(), 1);
  EXPECT_EQ(form->SecLev4Spks2->Top(), 1);
  EXPECT_EQ(form->SecLev4Spks1->Height(), 127);

  Start();
  // With the first spikes gone their height cannot be read from them any more, yet the second ones
  // must still come down to 1.
  FreeAndNil(form->SecLev4Spks1);
  Fire("VeskTrigger9");
  EXPECT_EQ(form->SecLev4Spks2->Top(), 1);
}

TEST_F(LevelScriptTest, TheColourTriggersTurnBlackIntoRedAndEverythingElseIntoBlack) {
  ASSERT_EQ(form->PnlBlueWorld->Color(), clNavy);
  struct Step {
    const char* trigger;
    TColor before, after;
  };
  // Every step uses another trigger because each is gone after firing; all five are bound to the
  // same handler, VeskTrigger27Trigger. The green row has no part in the game's own sequence and
  // stands for any colour other than black.
  const Step steps[] = {
      {"VeskTrigger10", clNavy, clBlack}, {"VeskTrigger11", clBlack, clRed},   {"VeskTrigger23", clRed, clBlack},
      {"VeskTrigger24", clBlack, clRed},  {"VeskTrigger25", clGreen, clBlack},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.trigger);
    // Sets the starting colour by hand, so a step does not depend on what the one before it left
    // behind.
    form->PnlBlueWorld->SetColor(step.before);
    Fire(step.trigger);
    EXPECT_EQ(form->PnlBlueWorld->Color(), step.after);
  }
}

TEST_F(LevelScriptTest, EitherSpikesMovingTriggerRemovesTheOtherAndMovesTheBlockOnce) {
  struct Case {
    const char* fired;
    const char* other;
  };
  // Both triggers lead to the same place for the block, 13, 168. Removing the partner is what
  // keeps a second trigger from moving it again.
  for (const Case& c : {Case{"MoveSpikes41", "MoveSpikes42"}, Case{"MoveSpikes42", "MoveSpikes41"}}) {
    SCOPED_TRACE(c.fired);
    Start();
    Fire(c.fired);
    EXPECT_FALSE(Find(c.fired));
    EXPECT_FALSE(Find(c.other));
    EXPECT_EQ(form->BlockSpikes4->Left(), 13);
    EXPECT_EQ(form->BlockSpikes4->Top(), 168);
    const TColor color = form->PnlBlueWorld->Color();
    EXPECT_TRUE(color == clRed || color == clBlack) << color;
  }
}

// ---- Level 5 ----------------------------------------------------------------

TEST_F(LevelScriptTest, TheFinalWallOpensAtTheFifthCountedDeathAndNotBefore) {
  Fire("VeskTrigger26");
  // Makes sure that the hero really is on the level 5 panel: the steps below only mean something
  // when the trigger and the wall are on the panel he walks on.
  ASSERT_EQ(Hero().Parent(), form->PnlLev5.get());
  ASSERT_FALSE(form->VeskTrigger31->DeleteOnTrigger);
  // The wall's own Tag is the counter. It is loaded as 1, like every wall, and each counted death
  // adds one: four deaths make 5, the fifth makes 6, and only then does VeskTrigger31 open the
  // wall.
  EXPECT_EQ(form->FinalWall->Tag, 1);
  for (TVeskBadguy* boss :
       {form->VeskBadguy59.get(), form->VeskBadguy60.get(), form->VeskBadguy63.get(), form->VeskBadguy64.get()})
    boss->SetLife(0);
  EXPECT_EQ(form->FinalWall->Tag, 5);

  // Four counted deaths: the trigger changes nothing, however often it is walked into.
  Stats().Score = 700;
  for (int attempt = 0; attempt < 3; ++attempt) {
    // From 470 the hero, 32 wide, already lies over the trigger at 469. One step of 10 brings his
    // right edge to 480 + 32 = 512, one pixel into the wall at 511, so the step is undone and he
    // is back at 470. The trigger must survive this, which is why the level entry switched off its
    // deletion.
    Place(Hero(), 470, 510);
    Hero().MoveRight();  // onto the trigger and into the wall
    EXPECT_EQ(Hero().Left(), 470);
  }
  EXPECT_TRUE(form->FinalWall);
  EXPECT_TRUE(form->VeskTrigger31);
  EXPECT_EQ(Stats().Score, 700);

  // The fifth opens it at the next touch; the step itself is still undone.
  form->Ghost2->SetLife(0);
  EXPECT_EQ(form->FinalWall->Tag, 6);
  EXPECT_FALSE(form->GhostFireTimer->Enabled());
  Hero().MoveRight();
  // The touch with the trigger opens the wall and removes the trigger, but the wall was met in the
  // same step and he still ends at 470. Two further steps then reach 490, which was not possible
  // while the wall stood.
  EXPECT_FALSE(form->FinalWall);
  EXPECT_FALSE(form->VeskTrigger31);
  EXPECT_EQ(Hero().Left(), 470);
  EXPECT_EQ(Stats().Score, 700);
  Hero().MoveRight();
  Hero().MoveRight();
  EXPECT_EQ(Hero().Left(), 490);  // through where the wall stood

  // A sixth death after the wall is gone adds nothing and fails nowhere.
  form->FireGuy2->SetLife(0);
  // The count is kept in the wall, so it ended with it. A death that comes later finds no wall and
  // must leave it at that.
  EXPECT_FALSE(form->FinalWall);
}

TEST_F(LevelScriptTest, EitherHuntersDeathStopsBoth) {
  // Ghost2 and FireGuy2 move on one shared timer and share the handler Ghost2Die. Each is tried as
  // the one that dies, to show that the survivor stops too.
  for (const char* dying : {"Ghost2", "FireGuy2"}) {
    SCOPED_TRACE(dying);
    Start();
    Fire("VeskTrigger26");
    ASSERT_TRUE(form->GhostFireTimer->Enabled());
    platform.Advance(1000);  // one step each towards the hero at 35, 28
    EXPECT_EQ(form->Ghost2->Left(), 480);
    EXPECT_EQ(form->Ghost2->Top(), 53);
    EXPECT_EQ(form->FireGuy2->Left(), 53);
    // FireGuy2 starts at 63, 595 and moves ten pixels on both axes: 53, 585. The positions are
    // checked before the death so that the unchanged values at the end prove a halt and not a
    // timer that never ran.
    EXPECT_EQ(form->FireGuy2->Top(), 585);
    Find<TVeskBadguy>(dying)->SetLife(0);
    EXPECT_FALSE(form->GhostFireTimer->Enabled());
    EXPECT_EQ(form->FinalWall->Tag, 2);
    platform.Advance(3000);
    EXPECT_EQ(form->Ghost2->Left(), 480);
    EXPECT_EQ(form->FireGuy2->Left(), 53);
  }
}

}  // namespace
}  // namespace vesk

// ---- Packing of embedded files ----------------------------------------------------

namespace {

// Takes the length from the view, so no closing zero gets into the bytes. The braces hold two
// iterators, which cannot be read as byte values, so the vector is built from the range between
// them.
std::vector<unsigned char> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

}  // namespace

TEST(Packing, EveryPackingUnpacksToItsBytes) {
  // Small inputs at the edges of what can be packed: nothing at all, too little to repeat, and
  // runs with a period of one and of three bytes, where a copy overlaps the bytes it is just
  // writing.
  std::vector<std::vector<unsigned char>> cases = {
      {}, Bytes("a"), Bytes("abc"), Bytes("abcd"), Bytes("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"),
      Bytes("abcabcabcabcabcabcabcabcabcabcabcabc"), Bytes("the cat sat on the mat; the cat sat on the hat")};
  std::vector<unsigned char> spread;  // longer than a copy reaches back, with little to copy
  // The % is worked out before the ^, and i >> 12 changes the pattern every 4096 bytes. The
  // product stays within a 32-bit int here, 199999 * 7919 being about 1.58 billion; a loop much
  // beyond 271000 would overflow it.
  for (int i = 0; i < 200000; ++i) spread.push_back(static_cast<unsigned char>((i * 7919) % 251 ^ (i >> 12)));
  cases.push_back(spread);
  for (const auto& bytes : cases) {
    const std::vector<unsigned char> packed = vesk::PackBytes(bytes);
    // Filled with 0xee so that bytes the unpacking forgets to write stand out, where a buffer of
    // zeros could match by chance.
    std::vector<unsigned char> out(bytes.size(), 0xee);
    ASSERT_TRUE(vesk::UnpackBytes(packed, out)) << bytes.size() << " bytes";
    EXPECT_EQ(out, bytes);
  }
  // The pictures are what the packing is for: each comes back as it was,
  // and together they shrink to a fraction.
  std::size_t pictures = 0, packedPictures = 0;
  for (std::size_t i = 0; i < vesk::EmbeddedFileCount; ++i) {
    const vesk::EmbeddedFile& file = vesk::EmbeddedFiles[i];
    const std::span<const unsigned char> bytes(file.data, file.size);
    const std::vector<unsigned char> packed = vesk::PackBytes(bytes);
    std::vector<unsigned char> out(bytes.size());
    ASSERT_TRUE(vesk::UnpackBytes(packed, out)) << file.name;
    // The form with four iterators compares the lengths as well as the bytes.
    EXPECT_TRUE(std::equal(out.begin(), out.end(), bytes.begin(), bytes.end())) << file.name;
    pictures += bytes.size();
    packedPictures += packed.size();
  }
  EXPECT_GT(vesk::EmbeddedFileCount, 40u);
  // Multiplied and not divided, so nothing is lost to rounding: all files together must pack to
  // less than a quarter of their size.
  EXPECT_LT(packedPictures * 4, pictures);
}

TEST(Packing, WhatIsNoPackingOfThatSizeIsRefused) {
  const std::vector<unsigned char> bytes = Bytes("abcabcabcabcabcabcabcabcxyz");
  const std::vector<unsigned char> packed = vesk::PackBytes(bytes);
  std::vector<unsigned char> out(bytes.size());
  std::vector<unsigned char> shorter(bytes.size() - 1), longer(bytes.size() + 1);
  // The caller has to know the size beforehand. Success means that the packing fills the output
  // exactly, so an output one byte shorter or longer is refused.
  EXPECT_FALSE(vesk::UnpackBytes(packed, shorter));
  EXPECT_FALSE(vesk::UnpackBytes(packed, longer));
  // Every shorter beginning is tried, from nothing at all up to all but the last byte; none may
  // pass for the whole. The added byte below is the counterpart: the packing must also be used up
  // completely.
  for (std::size_t cut = 0; cut < packed.size(); ++cut)
    EXPECT_FALSE(vesk::UnpackBytes({packed.data(), cut}, out)) << "cut at " << cut;
  std::vector<unsigned char> trailing = packed;
  trailing.push_back(0);
  EXPECT_FALSE(vesk::UnpackBytes(trailing, out));
  // Hand-made steps: a copy from before the start, a copy of distance 0, a
  // copy past the end, and a number that never ends.
  std::vector<unsigned char> one(1), four(4);
  EXPECT_FALSE(vesk::UnpackBytes(std::vector<unsigned char>{1, 'a', 2, 3, 0}, four));
  EXPECT_FALSE(vesk::UnpackBytes(std::vector<unsigned char>{1, 'a', 0, 3, 0}, four));
  EXPECT_FALSE(vesk::UnpackBytes(std::vector<unsigned char>{1, 'a', 1, 9, 0}, four));
  EXPECT_FALSE(vesk::UnpackBytes(std::vector<unsigned char>{0xff, 0xff, 0xff, 0xff, 0xff, 0xff}, one));
  // The valid counterpart of the first three refused rows, each of which differs from it in a
  // single byte, so it is that byte that gets them refused. One byte 'a' is written, then three
  // are copied from distance 1, each reading the byte written just before: 1 + 3 = 4, the size of
  // the output.
  EXPECT_TRUE(vesk::UnpackBytes(std::vector<unsigned char>{1, 'a', 1, 3, 0}, four));
  EXPECT_EQ(four, Bytes("aaaa"));
}

TEST(Packing, APackedPictureHasItsSizeAtOnceAndItsBytesWhenFirstAskedFor) {
  const vesk::EmbeddedFile& file = vesk::EmbeddedFiles[0];
  const std::vector<unsigned char> packed = vesk::PackBytes({file.data, file.size});
  // Unlike UnpackBytes, UnpackStart accepts an output smaller than the whole and fills it with the
  // first bytes only. This is what lets a picture's size be known without unpacking its pixels.
  std::vector<unsigned char> start(54);
  ASSERT_TRUE(vesk::UnpackStart(packed, start));
  EXPECT_TRUE(std::equal(start.begin(), start.end(), file.data));
  vesk::Resources plain, packedOnes;
  ASSERT_TRUE(plain.AddBitmap("Pic", file.data, file.size));
  // The unpacked size is handed in next to the packing, so Size can be right from the start,
  // before any pixel has been unpacked.
  ASSERT_TRUE(packedOnes.AddPackedBitmap("Pic", packed, file.size));
  const vesk::TPicture& a = *plain.Picture("Pic");
  const vesk::TPicture& b = *packedOnes.Picture("Pic");
  EXPECT_EQ(std::tie(a.Width, a.Height, a.BitsPerPixel, a.Size), std::tie(b.Width, b.Height, b.BitsPerPixel, b.Size));
  // Has to come before the first call of b.Bytes(), which does the unpacking. The picture added
  // unpacked has no such step: its Bytes() is the very pointer that was passed in, which means
  // that those bytes must outlive it.
  EXPECT_EQ(b.Data, nullptr);
  EXPECT_EQ(a.Bytes(), file.data);
  ASSERT_NE(b.Bytes(), nullptr);
  EXPECT_EQ(b.Bytes(), b.Bytes());  // unpacked once
  EXPECT_TRUE(std::equal(file.data, file.data + file.size, b.Bytes()));

  // Headers that do not unpack, and pixels that do not: no picture, and no bytes.
  EXPECT_FALSE(packedOnes.AddPackedBitmap("Short", std::span(packed).first(10), file.size));
  // Without its last byte the packing still yields its start, so the picture is accepted with its
  // size. The damage shows only when the pixels are asked for, and then as a null pointer, so
  // callers of Bytes() have to check for it even when adding the picture succeeded.
  std::vector<unsigned char> cut(packed.begin(), packed.end() - 1);
  ASSERT_TRUE(packedOnes.AddPackedBitmap("Cut", cut, file.size));
  EXPECT_EQ(packedOnes.Picture("Cut")->Bytes(), nullptr);
}
