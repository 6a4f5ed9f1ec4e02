// The main window: creation, keys and the game clock, the status bars, the
// level bonus, death, the "Necromicus" rule, the password box and the level
// ends. Everything runs headless with a fixed seed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "HeadlessWindow.h"
#include "game/Unit1.h"
#include "levels/DescriptionFiles.h"
#include "levels/Loader.h"
#include "levels/Resources.h"
#include "platform/headless/Headless.h"

namespace vesk {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Kind = HeadlessPlatform::AnswerKind;

// Seeds the fixture's window, so each run draws the same random numbers. The creation test moves
// on to FixedSeed + 1 to show that the draws really come from the seed.
constexpr std::int64_t FixedSeed = 20030708;
// Must equal the interval of ControlTimer, 91 in the small description further down as well.
// Advancing by Tick gives exactly one game step, by Tick - 1 none, and the tests that count steps
// rest on that.
constexpr std::int64_t Tick = 91;  // the game clock's interval at start

// The hero bar as a fresh window shows it. "Score: " has no number because nothing has written the
// live numbers yet, so a bar equal to this list proves that no refresh has taken place since the
// start.
const std::vector<std::string> InitialHeroBar{"Player 1",   "Continues: 5", "Life: 20", "Attack: 1",
                                              "Defense: 0", "Cash: $0",     "Score: "};

// Each of the next four texts must match the game's message character for character, odd blanks
// included. The quoted words in the first three are the passwords the password test types to reach
// levels 2, 3 and 4; the one in the fourth leads nowhere.
const char* const Level1Message = "Good job you beat level 1, to get to level 2, use the password \"letmeintwo2GO\"";
const char* const Level2Message = "Congrats! you beat level 2. The level 3, password will be \"DancingUnderSky\"";
const char* const Level3Message = "Excellent. 4th level is next. Time to think!\n the password  is \"NearlyHadIt\"";
const char* const Level4Message =
    "It takes skill and wit to beat this level. Excellent Job!\nThe password for level 5 is \"LastBattleNow\"";
// The answer to "LastBattleNow". That password shows this text and leaves the panel, the hero's
// place and the numbers as they were.
const char* const LieMessage =
    "So I lied about a password to level 5. Looks like you'll just have to get there on your own :)";

// Builds the line the headless platform prints for a message box. Some of the texts contain line
// breaks, so they have to go through the same OneLine folding before they can equal a single
// printed line.
std::string Message(const std::string& text) { return "message: " + HeadlessPlatform::OneLine(text); }

// Start() puts a new window into `form`, and the platform object stays. Pointers taken from an
// earlier window are therefore of no use after Start(), which is why the tests look up their
// objects again in each round of a loop.
class GameTest : public HeadlessWindowTest {
 protected:
  GameTest() : HeadlessWindowTest(FixedSeed) {}

  // Writes the numbers straight into the records. Nothing reacts to that: the status bar keeps its
  // old texts until UpdateVeskInfo runs, and a life of zero or less does not count as a death,
  // which SetLife would make of it.
  void SetStats(std::int32_t continues, std::int32_t life, std::int32_t attack, std::int32_t defense, std::int32_t cash,
                std::int32_t score) const {
    Hero().Continues = continues;
    Stats().LifePoints = life;
    Stats().AttackPower = attack;
    Stats().DefendPower = defense;
    Stats().Cash = cash;
    Stats().Score = score;
  }

  // Returns the names in the order of LevelPanels(). Comparing the result with a single name
  // checks two things at once: the wanted panel is shown, and the other level panels are hidden.
  std::vector<std::string> VisiblePanels() const {
    std::vector<std::string> names;
    for (TPanel* panel : form->LevelPanels())
      if (panel->Visible()) names.push_back(panel->Name());
    return names;
  }

  static std::vector<std::string> BarTexts(const TStatusBar& bar) {
    std::vector<std::string> texts;
    for (int i = 0; i < bar.PanelCount(); ++i) texts.push_back(bar.PanelText(i));
    return texts;
  }

  // Keeps the order of the list, which the scene tests compare. An entry that is empty or not a
  // component is left out without a failure, so the result can be shorter than the list.
  static std::vector<std::string> Names(const TStringList& list) {
    std::vector<std::string> names;
    for (int i = 0; i < list.Count(); ++i)
      if (auto* component = dynamic_cast<TComponent*>(list.Objects(i))) names.push_back(component->Name());
    return names;
  }
};

// ---- Creation ---------------------------------------------------------------

TEST_F(GameTest, CreationShowsOnlyTheStartPanelAndDrawsEverySecretNumberFromTheSeed) {
  EXPECT_THAT(VisiblePanels(), ElementsAre("PnlStart"));
  EXPECT_TRUE(form->ControlTimer->Enabled());
  EXPECT_FALSE(form->GhostTimer->Enabled());
  EXPECT_FALSE(form->GhostFireTimer->Enabled());

  // Reads `form` anew on each call, so the same lambda serves the windows that later Start() calls
  // create. It checks each number against the range 1 to Total on the way and keys it by name, so
  // that two windows can be compared spike by spike.
  auto secrets = [this] {
    std::map<std::string, std::int32_t> numbers;
    for (int i = 0; i < form->ComponentCount(); ++i) {
      if (auto* spikes = dynamic_cast<TVeskSpikes*>(form->Components(i))) {
        EXPECT_GE(spikes->Correct(), 1) << spikes->Name();
        EXPECT_LE(spikes->Correct(), spikes->Total) << spikes->Name();
        numbers[spikes->Name()] = spikes->Correct();
      }
    }
    return numbers;
  };
  const auto first = secrets();
  EXPECT_EQ(first.size(), 65u);

  // Two starts within the same second draw the same numbers; another second, others.
  Start();
  EXPECT_EQ(secrets(), first);
  // The new seed has to be set before Start(), because the numbers are drawn while the window is
  // being created.
  platform.SetSeed(FixedSeed + 1);
  Start();
  EXPECT_NE(secrets(), first);
}

// The window's fields in the order of their list, which is the index the
// compiled records carry.
const std::vector<std::string> FieldNames{
#define VESK_FIELD(Class, Name) #Name,
#include "game/Fields.inc"
#undef VESK_FIELD
};

// The fields that do not hold the object of their own name.
std::vector<std::string> UnboundFields(const TForm1& form) {
  std::vector<std::string> unbound;
// Expands to one check for each entry of the field list. The test for an empty field comes first,
// so that Name() is not called through a field that holds nothing.
#define VESK_FIELD(Class, Field) \
  if (!form.Field || form.Field->Name() != #Field) unbound.push_back(#Field);
#include "game/Fields.inc"
#undef VESK_FIELD
  return unbound;
}

TEST_F(GameTest, EveryFieldHoldsItsObjectFromCompiledRecordsTextOrStaleIndices) {
  // The build gives each record the index of the field it fills, and no
  // index to every other record.
  const std::span<const ObjectRecord> compiled = Resources::Embedded().Records();
  std::vector<std::string> indexed;
  for (const ObjectRecord& record : compiled) {
    // The two range checks stop the test before the index is used on FieldNames below. kNoField is
    // the lowest value allowed and is skipped after them, as it marks a record that fills no
    // field.
    ASSERT_GE(record.field, kNoField) << record.name;
    ASSERT_LT(record.field, static_cast<std::int32_t>(FieldNames.size())) << record.name;
    if (record.field == kNoField) continue;
    EXPECT_EQ(FieldNames[static_cast<std::size_t>(record.field)], record.name);
    indexed.emplace_back(record.name);
  }
  // Each index has already been matched with its record's name, so what remains is to show that no
  // field was forgotten: there must be as many indexed records as fields.
  EXPECT_EQ(indexed.size(), FieldNames.size());

  // Records read from text carry no index; records whose indices name
  // other fields (bytes older than the list) are bound by name instead.
  Resources fromText = EmbeddedWithDescriptionText();
  Description description;
  const std::optional<LoadError> error = ReadDescription(fromText, description);
  // The streamed text is evaluated only when the assertion fails, so the empty optional of a
  // successful read is not dereferenced.
  ASSERT_FALSE(error) << error->ToString();
  for (const ObjectRecord& record : description.objects) ASSERT_EQ(record.field, kFieldByName) << record.name;
  fromText.SetRecords(std::move(description));
  std::vector<ObjectRecord> shifted(compiled.begin(), compiled.end());
  // Moves each index to its neighbour: 0 becomes 1, and the last one wraps to 0. The indices stay
  // within the list but name the wrong field, so a range check alone cannot notice it and the
  // loader has to compare names. Negative markers stay as they are.
  for (ObjectRecord& record : shifted)
    if (record.field >= 0) record.field = (record.field + 1) % static_cast<std::int32_t>(FieldNames.size());
  Resources stale = Resources::Embedded();
  stale.SetRecords(shifted);

  // The three ways a record can come by its field: a correct index, no index, and a wrong one. All
  // must end in the same window, with each field holding the object of its own name.
  const struct {
    const char* what;
    const Resources& resources;
  } cases[] = {{"compiled", Resources::Embedded()}, {"read from text", fromText}, {"stale indices", stale}};
  for (const auto& c : cases) {
    Start(c.resources);
    ASSERT_TRUE(form) << c.what;
    EXPECT_THAT(UnboundFields(*form), IsEmpty()) << c.what;
    EXPECT_THAT(VisiblePanels(), ElementsAre("PnlStart")) << c.what;
  }
}

TEST_F(GameTest, TheHeroSeesTheWholeStartPanelWhileTheSecondHeroSeesOnlyItself) {
  EXPECT_THAT(Names(*Hero().SceneObjects),
              ElementsAre("Vesk2", "VeskBadguy71", "VeskBadguy72", "VeskBadguy73", "VeskBadguy74", "Vesk",
                          "VeskWall111", "VeskWall114", "VeskWall115", "VeskWall116", "VeskWall117", "VeskWall118",
                          "VeskWall119", "VeskWall120", "VeskWall122", "VeskWall123", "VeskWall125", "VeskWall126",
                          "VeskWall127", "VeskWall128", "VeskWall129", "VeskWall130", "VeskItem175"));
  // Read right after the four menu labels, before anything it could touch.
  EXPECT_THAT(Names(*form->Vesk2->SceneObjects), ElementsAre("Vesk2"));

  // Beside the left wall of the "Single player" box (x 203): the hero is
  // stopped, the second hero walks through.
  for (TVesk* hero : {form->Vesk.get(), form->Vesk2.get()}) Place(*hero, 195, 160);
  form->Vesk->MoveRight();
  form->Vesk2->MoveRight();
  EXPECT_EQ(form->Vesk->Left(), 195);
  EXPECT_EQ(form->Vesk2->Left(), 205);

  // Into a bat: no fight, no step back.
  Place(*form->Vesk2, 28, 130);
  form->Vesk2->MoveUp();
  EXPECT_EQ(form->Vesk2->Top(), 120);
  // The bat still has its full 10 points, so the step into it started no fight.
  EXPECT_EQ(form->VeskBadguy71->GetLife(), 10);

  // It goes on walking on the start panel once that is hidden.
  form->TriggerBeginnerTrigger(nullptr);
  // Leaving for the beginner's level hides the start panel, and the second hero stays behind on
  // it. Its x is still 28 from the step above, so one step left must give 18 even though nobody
  // can see it.
  ASSERT_FALSE(form->PnlStart->Visible());
  std::uint16_t key = VK_A;
  form->OnKeyDown(form.get(), key, 0);
  EXPECT_EQ(form->Vesk2->Left(), 18);
  EXPECT_EQ(form->Vesk2->Parent(), form->PnlStart.get());
}

// ---- Keys and the game clock ----------------------------------------------

TEST_F(GameTest, KeyDownStepsTheRightHeroAndRefreshesTheStatusForEveryKey) {
  struct Case {
    std::uint16_t key;
    bool secondHero;
    std::int32_t dx, dy;
  };
  // The moving keys come in opposite pairs, so after each pair the hero is back at his starting
  // place and the cases do not depend on one another.
  std::vector<Case> cases{
      {VK_LEFT, false, -10, 0}, {VK_RIGHT, false, 10, 0}, {VK_UP, false, 0, -10}, {VK_DOWN, false, 0, 10},
      {VK_A, true, -10, 0},     {VK_D, true, 10, 0},      {VK_W, true, 0, -10},   {VK_S, true, 0, 10},
  };
  // Keys that move nothing: neighbours of the codes above, the lower-case
  // letter codes, space, enter, none.
  for (std::uint16_t key : {0, 13, 32, 36, 41, 66, 69, 97, 100, 115, 119}) cases.push_back({key, false, 0, 0});
  // Grows by 7 before each key, so the bar has to show a new text each time: $7, $14 and so on up
  // to $133 after the 19 keys. A text left over from the key before would not match, which proves
  // the refresh even for keys that move nothing.
  std::int32_t cash = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const std::int32_t x1 = form->Vesk->Left(), y1 = form->Vesk->Top();
    const std::int32_t x2 = form->Vesk2->Left(), y2 = form->Vesk2->Top();
    Stats().Cash = cash += 7;
    std::uint16_t key = c.key;
    form->OnKeyDown(form.get(), key, 0);
    // The handler receives the key by reference and could change it; it has to hand it back
    // untouched.
    EXPECT_EQ(key, c.key);
    const bool moved = c.dx != 0 || c.dy != 0;
    EXPECT_EQ(form->Vesk->Left() - x1, moved && !c.secondHero ? c.dx : 0);
    EXPECT_EQ(form->Vesk->Top() - y1, moved && !c.secondHero ? c.dy : 0);
    EXPECT_EQ(form->Vesk2->Left() - x2, c.secondHero ? c.dx : 0);
    EXPECT_EQ(form->Vesk2->Top() - y2, c.secondHero ? c.dy : 0);
    EXPECT_EQ(form->StatusBar1->PanelText(5), "Cash: $" + std::to_string(cash));
  }
  // The item list box forwards its keys to the same handler.
  const std::int32_t left = form->Vesk->Left();
  std::uint16_t key = VK_LEFT;
  form->ListBox1->OnKeyDown(form->ListBox1, key, 0);
  EXPECT_EQ(form->Vesk->Left(), left - 10);
}

TEST_F(GameTest, EveryTickStepsForEachHeldKeyInTheClocksOrder) {
  struct Case {
    const char* label;
    std::vector<int> held;                                     // in the order the player pressed them
    // The offsets are counted from the starting place, not from the step before. Left and then up
    // is therefore {-10, 0} followed by {-10, -10}.
    std::vector<std::pair<std::int32_t, std::int32_t>> steps;  // hero offsets after each step of one tick
  };
  // In each case the keys are pressed in the reverse of the order in which the steps are expected.
  // That shows the clock goes by its own order: left before up, left before right, up before down.
  const Case cases[] = {
      {"left and up", {VK_UP, VK_LEFT}, {{-10, 0}, {-10, -10}}},
      {"left and right: left first", {VK_RIGHT, VK_LEFT}, {{-10, 0}, {0, 0}}},
      {"down and up", {VK_DOWN, VK_UP}, {{0, -10}, {0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Start();
    const std::int32_t x = Hero().Left(), y = Hero().Top();
    std::vector<std::pair<std::int32_t, std::int32_t>> steps;
    // The probe takes the place of the hero's own OnMove handler and notes his position after each
    // single step. The position after the tick would not do: for left and right together it equals
    // the start, as if no step had been taken.
    Hero().OnMove = TNotifyEvent("probe", [&](TObject*) { steps.emplace_back(Hero().Left() - x, Hero().Top() - y); });
    for (int key : c.held) platform.Hold(key);
    platform.Advance(Tick);
    EXPECT_EQ(steps, c.steps);
    platform.Advance(Tick);
    // The keys are still held, so a second tick repeats the steps. The hero ends at twice the
    // offset of one tick, for example -20, -20 for left and up.
    EXPECT_EQ(steps.size(), 2 * c.steps.size());
    EXPECT_EQ(Hero().Left() - x, 2 * c.steps.back().first);
    EXPECT_EQ(Hero().Top() - y, 2 * c.steps.back().second);
    // The keys are held on the platform, which stays in use for the next case, so they have to be
    // let go here to keep them out of its steps.
    platform.ReleaseAll();
  }
}

TEST_F(GameTest, AStepWritesTheHerosNumbersAgainOverWhatElseWasShown) {
  // Each case: what overwrites a panel between two steps that change no number.
  struct Case {
    // The first two texts differ from what the bar should show and must be replaced; the third is
    // already right and must come through the step unchanged.
    int panel;
    const char* shown;
  } const cases[] = {{2, "Life: 99999"}, {6, ""}, {1, "Continues: 5"}};
  // One step first, so that the bar holds live numbers, the score included, before it is recorded
  // as the text to come back to.
  platform.Tap(VK_DOWN);
  platform.Advance(Tick);
  const std::vector<std::string> before = BarTexts(*form->StatusBar1);
  // Steps alternate between up and down, so the hero moves between two places only and does not
  // run into anything during the test.
  bool up = true;
  for (const Case& c : cases) {
    form->StatusBar1->SetPanelText(c.panel, c.shown);
    platform.Tap(up ? VK_UP : VK_DOWN);
    up = !up;
    platform.Advance(Tick);
    EXPECT_EQ(BarTexts(*form->StatusBar1), before) << c.panel;
  }
}

TEST_F(GameTest, AKeyTappedBetweenTwoTicksStepsOnceAtTheNextTick) {
  const std::int32_t top = Hero().Top();
  Stats().Cash = 55;
  platform.Tap(VK_DOWN);
  // After 90 ms the clock has not ticked, so the hero must not have moved. The one millisecond
  // that follows completes the interval, and the tap is acted on although the key is already up.
  platform.Advance(Tick - 1);
  EXPECT_EQ(Hero().Top(), top);
  platform.Advance(1);
  EXPECT_EQ(Hero().Top(), top + 10);
  EXPECT_EQ(form->StatusBar1->PanelText(5), "Cash: $55");  // through the hero's OnMove
  // Five more ticks without a further step: the remembered tap is used up by the first tick.
  platform.Advance(5 * Tick);
  EXPECT_EQ(Hero().Top(), top + 10);
}

TEST_F(GameTest, TheClockStopsWhileABoxIsOpenOrTheGameIsInTheBackground) {
  const std::int32_t left = Hero().Left();
  form->GhostTimer->SetEnabled(true);  // the ghost clocks keep running meanwhile
  const std::int32_t ghostLeft = form->Ghost->Left();
  // The key goes down before the box opens, so a clock left running would show. In the 2000 ms
  // that pass below it would tick 21 times.
  platform.Hold(VK_LEFT);

  // Both start values would fail the checks below, so the test cannot pass if the box never asks
  // for its answer.
  bool clockDuringBox = true;
  std::int32_t leftDuringBox = 0;
  // Runs while the password box waits for input, which lets time pass with the box open. It then
  // queues a cancel and returns true, so the box finds an answer and closes.
  platform.FetchAnswer = [&] {
    platform.Advance(2000);
    clockDuringBox = form->ControlTimer->Enabled();
    leftDuringBox = Hero().Left();
    platform.QueueAnswer({Kind::Cancel, ""});
    return true;
  };
  form->PasswordLabel->OnClick(form->PasswordLabel);
  EXPECT_FALSE(clockDuringBox);
  EXPECT_EQ(leftDuringBox, left);
  EXPECT_EQ(form->Ghost->Left(), ghostLeft + 20);  // two ghost ticks towards the hero at x 602
  EXPECT_TRUE(form->ControlTimer->Enabled());
  // The key is still held, so one interval after the box closes the hero takes exactly one step.
  // The steps missed meanwhile are not made up for.
  platform.Advance(Tick);
  EXPECT_EQ(Hero().Left(), left - 10);

  // Another program takes the activation, then gives it back.
  form->ApplicationEvents1->OnDeactivate(form->ApplicationEvents1);
  platform.Advance(10 * Tick);
  EXPECT_EQ(Hero().Left(), left - 10);
  form->ApplicationEvents1->OnActivate(form->ApplicationEvents1);
  platform.Advance(Tick);
  EXPECT_EQ(Hero().Left(), left - 20);
}

// ---- Status ---------------------------------------------------------------

TEST_F(GameTest, TheHeroBarShowsSignedNumbersBehindItsLabels) {
  // The rows reach both ends of the 32-bit range. The smallest value is written as -2147483647 - 1
  // because 2147483648 by itself does not fit an int. In a negative amount of cash the minus sign
  // follows the dollar sign.
  struct Case {
    std::int32_t continues, life, attack, defense, cash, score;
    std::vector<std::string> texts;
  };
  // clang-format off
  const Case cases[] = {
      {-3, -12, 0, -2147483647 - 1, -5, 123456,
       {"Player 1", "Continues: -3", "Life: -12", "Attack: 0", "Defense: -2147483648", "Cash: $-5", "Score: 123456"}},
      {5, 2147483647, 36, 15, 100, -1,
       {"Player 1", "Continues: 5", "Life: 2147483647", "Attack: 36", "Defense: 15", "Cash: $100", "Score: -1"}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SetStats(c.continues, c.life, c.attack, c.defense, c.cash, c.score);
    form->UpdateVeskInfo();
    EXPECT_EQ(BarTexts(*form->StatusBar1), c.texts);
  }
}

TEST_F(GameTest, TheLevelBonusCountsTheListLinesAndWrapsAtThe32BitEdge) {
  // The bonus is 10 for each continue, 2 for each point of life, attack and defense, 100 for each
  // line of the list and 10 for each dollar. In the wrapping row 2147483647 + 10 = 2147483657,
  // less 2^32 gives -2147483639; the cash row turns 3000000000 into -1294967296 the same way.
  struct Case {
    const char* label;
    std::int32_t continues, life, attack, defense, lines, cash, score;
    int times;
    std::int32_t expected;
  };
  const Case cases[] = {
      // 50 + 40 + 20 + 10 + 300 + 400 = 820
      {"example", 5, 20, 10, 5, 3, 40, 100, 1, 920},
      {"three times the same bonus", 5, 20, 10, 5, 3, 40, 100, 3, 100 + 3 * 820},
      {"negative values", -2, -5, 0, 0, 0, -1, 0, 1, -40},
      {"score past the top", 1, 0, 0, 0, 0, 0, 2147483647, 1, -2147483639},
      {"ten times the cash past the top", 0, 0, 0, 0, 0, 300000000, 0, 1, -1294967296},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    SetStats(c.continues, c.life, c.attack, c.defense, c.cash, c.score);
    // The list box's lines count, not the hero's own item list.
    form->ListBox1->SetItems(std::vector<std::string>(static_cast<std::size_t>(c.lines), "Sword"));
    for (int i = 0; i < c.times; ++i) form->RackPoints();
    EXPECT_EQ(Stats().Score, c.expected);
    // RackPoints must change the score alone. If it used up what it counts, the second and third
    // bonus of the repeated case would come out smaller than 820.
    EXPECT_EQ(Stats().Cash, c.cash);
    EXPECT_EQ(Stats().LifePoints, c.life);
    EXPECT_EQ(Hero().Continues, c.continues);
  }
}

TEST_F(GameTest, APickupFillsTheItemListAndAnUnnamedItemAddsNoLine) {
  // "Voronel's Mind" lies invisible under the first credit box.
  Place(Hero(), 280, 560);
  Hero().MoveRight();
  EXPECT_EQ(Hero().Left(), 290);  // items do not block
  // The field becomes empty once the item has been taken and destroyed, so the tests use the field
  // itself to see whether an object still exists.
  EXPECT_FALSE(form->VeskItem175);
  EXPECT_THAT(form->ListBox1->Items(), ElementsAre("Voronel's Mind"));
  // The item adds to what a fresh hero has: 20 life + 30, 1 attack + 20, 0 defense + 20.
  EXPECT_EQ(Stats().LifePoints, 50);
  EXPECT_EQ(Stats().AttackPower, 21);
  EXPECT_EQ(Stats().DefendPower, 20);
  EXPECT_EQ(form->StatusBar1->PanelText(2), "Life: 50");

  Hero().SetParent(form->PnlVeskWorld);
  Stats().Cash = 0;
  // Handing the object over directly has the effect of touching it, without having to place the
  // hero next to it. The cash goes from 0 to 5, and the list keeps its one line because there is
  // no name to add.
  Hero().ProcessObject(form->VeskItem1);  // a money bag without a name
  EXPECT_FALSE(form->VeskItem1);
  EXPECT_EQ(Stats().Cash, 5);
  EXPECT_THAT(form->ListBox1->Items(), ElementsAre("Voronel's Mind"));
}

TEST_F(GameTest, AfterAFightTheEnemyBarShowsTheEnemyAndTheHeroBarIsRefreshed) {
  TVeskBadguy& bat = *form->VeskBadguy71;
  bat.Stats()->LifePoints = -3;
  bat.Stats()->AttackPower = 7;
  bat.Stats()->DefendPower = -2;
  // The cash has no part in the fight. It changes here so that the hero bar has something new to
  // show, which proves that the handler refreshes that bar too.
  Stats().Cash = 77;
  form->VeskAfterFight(&bat);
  EXPECT_THAT(BarTexts(*form->StatusEnemy1),
              ElementsAre("P1 Enemy", "Orange Bat", "Life: -3", "Attack: 7", "Defense: -2"));
  EXPECT_EQ(form->StatusBar1->PanelText(5), "Cash: $77");

  // A real fight to the end: the bar keeps the dead bat with its last life.
  Start();
  Stats().AttackPower = 1000;
  Place(*form->VeskBadguy73, 200, 500);  // out of the way
  Place(Hero(), 28, 140);                // under the bat at 28,112
  // Each step up runs one fight. The loop ends when the bat's field becomes empty, and the limit
  // of 50 keeps the test finite should the bat survive.
  for (int i = 0; i < 50 && form->VeskBadguy71; ++i) Hero().MoveUp();
  ASSERT_FALSE(form->VeskBadguy71);
  EXPECT_EQ(form->StatusEnemy1->PanelText(1), "Orange Bat");
  const std::string life = form->StatusEnemy1->PanelText(2);
  // Only the start of the text is compared, since how far below zero the last blow takes the bat
  // is not fixed here.
  ASSERT_EQ(life.rfind("Life: -", 0), 0u) << life;
  EXPECT_EQ(Stats().Cash, 0);
  // Each step into the bat was taken back, the one that killed it included, so the hero still
  // stands where he was placed.
  EXPECT_EQ(Hero().Top(), 140);
}

// ---- Death ------------------------------------------------------------------

TEST_F(GameTest, ADeathCostsAContinueAndAQuarterTruncatedTowardZero) {
  struct Case {
    std::int32_t before, after;
  };
  // The quarter is what gets truncated, not the result: 7 / 4 is 1, which leaves 6, while three
  // quarters of 7 cut down would be 5. Values below 4 lose nothing, and negative ones move toward
  // zero: -7 - (-1) = -6.
  const Case cases[] = {{100, 75}, {7, 6}, {3, 3}, {4, 3}, {0, 0}, {-7, -6}, {-8, -6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    // The window is not restarted between the cases, so the continues are put back to 5; otherwise
    // the seven deaths would use them up and end the game.
    Hero().Continues = 5;
    Stats().AttackPower = Stats().DefendPower = Stats().Cash = c.before;
    Place(Hero(), 300, 500);
    Hero().SetLife(0);
    EXPECT_EQ(Hero().Continues, 4);
    EXPECT_EQ(Stats().AttackPower, c.after);
    EXPECT_EQ(Stats().DefendPower, c.after);
    EXPECT_EQ(Stats().Cash, c.after);
    EXPECT_EQ(Stats().LifePoints, 20);
    EXPECT_EQ(Hero().Left(), 35);
    EXPECT_EQ(Hero().Top(), 28);
    EXPECT_EQ(Hero().Parent(), form->PnlStart.get());
  }
  EXPECT_THAT(Lines("message: "), IsEmpty());
}

TEST_F(GameTest, EachProtectionOrbSparesOnlyItsOwnStatistic) {
  using PickUp = void (TForm1::*)(TObject*);
  struct Case {
    const char* label;
    PickUp pickUp;
    bool attackKept, defenseKept, cashKept;
  };
  const Case cases[] = {
      {"no orb", nullptr, false, false, false},
      {"Defense Orb", &TForm1::VeskItem161ItemPickUp, false, true, false},
      {"Attack Orb", &TForm1::VeskItem162ItemPickUp, true, false, false},
      {"Cash Orb", &TForm1::VeskItem163ItemPickUp, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A new window for each orb, because a protection flag stays set for the rest of the game and
    // would carry over into the next case.
    Start();
    if (c.pickUp) (form.get()->*c.pickUp)(form->Vesk);
    EXPECT_EQ(form->NoLoseAttack(), c.attackKept);
    EXPECT_EQ(form->NoLoseDefense(), c.defenseKept);
    EXPECT_EQ(form->NoLoseCash(), c.cashKept);
    // Two deaths: the flag stays set.
    for (int death = 1; death <= 2; ++death) {
      Stats().AttackPower = Stats().DefendPower = Stats().Cash = 100;
      // A life below zero is a death just as zero is. The statistics go back to 100 before each
      // one, so the second death shows the same loss of 25 if the flag has lasted.
      Hero().SetLife(-5);
      EXPECT_EQ(Stats().AttackPower, c.attackKept ? 100 : 75);
      EXPECT_EQ(Stats().DefendPower, c.defenseKept ? 100 : 75);
      EXPECT_EQ(Stats().Cash, c.cashKept ? 100 : 75);
    }
  }

  // The real orb, bought through the kit for its price of 300.
  Start();
  Hero().SetParent(form->PnlBlueWorld);
  // 400 less the price of 300 leaves 100, and the death further down takes a quarter of that,
  // since this orb protects the defense alone: hence the 75 at the end.
  Stats().Cash = 400;
  Place(Hero(), 630, 470);
  Hero().MoveRight();
  ASSERT_FALSE(form->VeskItem161);
  EXPECT_TRUE(form->NoLoseDefense());
  EXPECT_THAT(form->ListBox1->Items(), ElementsAre("Defense Orb"));
  Stats().AttackPower = Stats().DefendPower = 100;
  Hero().SetLife(0);
  EXPECT_EQ(Stats().DefendPower, 100);
  EXPECT_EQ(Stats().AttackPower, 75);
  EXPECT_EQ(Stats().Cash, 75);
}

TEST_F(GameTest, AHeroKilledInAStepIntoAnEnemyEndsTenPixelsFromTheRestartPlace) {
  struct Case {
    const char* label;
    const char* bat;
    std::int32_t left, top;
    void (TVeskPerson::*step)();
    std::int32_t endLeft, endTop;
  };
  // The fight takes place within the step. A death first moves the hero to 35, 28, and then the
  // step is taken back from there by 10 pixels the opposite way: left ends at 45, right at 25,
  // down at 18 and up at 38.
  const Case cases[] = {
      {"stepping left", "VeskBadguy71", 60, 100, &TVeskPerson::MoveLeft, 45, 28},
      {"stepping down", "VeskBadguy71", 28, 60, &TVeskPerson::MoveDown, 35, 18},
      {"stepping right", "VeskBadguy72", 17, 200, &TVeskPerson::MoveRight, 25, 28},
      {"stepping up", "VeskBadguy72", 60, 232, &TVeskPerson::MoveUp, 35, 38},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Start();
    auto* bat = dynamic_cast<TVeskBadguy*>(form->FindComponent(c.bat));
    ASSERT_NE(bat, nullptr);
    bat->Stats()->AttackPower = 1000;  // its blow always kills
    // Too much defense and life for the hero's blow to matter, so the enemy is sure to be there
    // still when the step ends.
    bat->Stats()->DefendPower = 1000000;
    bat->Stats()->LifePoints = 1000000;
    Stats().LifePoints = 1;
    Stats().AttackPower = 40;
    Place(Hero(), c.left, c.top);
    (Hero().*c.step)();
    EXPECT_EQ(Hero().Continues, 4);
    EXPECT_EQ(Stats().LifePoints, 20);
    EXPECT_EQ(Stats().AttackPower, 30);
    EXPECT_EQ(Hero().Left(), c.endLeft);
    EXPECT_EQ(Hero().Top(), c.endTop);
    EXPECT_TRUE(form->FindComponent(c.bat)) << "the level stays as it was";
    EXPECT_EQ(form->StatusBar1->PanelText(1), "Continues: 4");
  }
}

TEST_F(GameTest, TheSixthDeathShowsTheTotalScoreAndClosesTheWindow) {
  Stats().Score = 4321;
  // Five deaths bring the continues from 5 to 0 and the game goes on. The end comes with the death
  // that takes them below zero.
  for (int death = 1; death <= 5; ++death) Hero().SetLife(0);
  form->UpdateVeskInfo();
  EXPECT_EQ(form->StatusBar1->PanelText(1), "Continues: 0");
  EXPECT_THAT(Lines("message: "), IsEmpty());
  EXPECT_FALSE(platform.CloseRequested());

  // What the player sees while the message is open: the continue is already
  // spent, the quarter not yet taken.
  Stats().AttackPower = 100;
  std::int32_t continuesSeen = 0, attackSeen = 0;
  // Replaces the fixture's own output hook, so it has to add the line to `printed` itself or
  // Lines() would find nothing. It is called while the message is open, the one moment at which
  // the order of the steps can be seen.
  platform.Print = [&](const std::string& line) {
    printed.push_back(line);
    continuesSeen = Hero().Continues;
    attackSeen = Stats().AttackPower;
  };
  Hero().SetLife(0);
  EXPECT_THAT(Lines("message: "), ElementsAre("message: Game Over! Total score of 4321"));
  EXPECT_EQ(continuesSeen, -1);
  EXPECT_EQ(attackSeen, 100);
  EXPECT_TRUE(platform.CloseRequested());
  // The remaining steps still run, unseen.
  EXPECT_EQ(Stats().AttackPower, 75);
  EXPECT_EQ(Stats().LifePoints, 20);
}

// ---- "Necromicus" ---------------------------------------------------------

TEST_F(GameTest, OnlyTheExactNameNecromicusTriplesItsAttackBeforeAFight) {
  struct Case {
    const char* name;
    std::int32_t attack;
  };
  const Case cases[] = {{"Necromicus", 12}, {"Necromicus2", 4}, {"necromicus", 4}, {"NECROMICUS", 4},
                        {"Necromicus ", 4}, {" Necromicus", 4}, {"Necromicu", 4},  {"", 4}};
  TVeskBadguy& enemy = *form->VeskBadguy71;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    enemy.Stats()->PersonName = c.name;
    enemy.Stats()->AttackPower = 4;
    // The handler gets the flag by reference and must leave it alone, whichever value it arrives
    // with.
    for (bool abort : {false, true}) {
      bool flag = abort;
      // The attack has to be put back before each call, because the tripling is stored in the
      // enemy: a second call on 12 would give 36.
      enemy.Stats()->AttackPower = 4;
      form->VeskBeforeFight(&enemy, flag);
      EXPECT_EQ(flag, abort);
      EXPECT_EQ(enemy.GetAttack(), c.attack);
    }
  }
}

TEST_F(GameTest, TheLevel3BossGrowsInEveryFightAndWrapsInsteadOfOverflowing) {
  TVeskBadguy& boss = *form->Boss3;
  Hero().SetParent(form->PnlLev3);
  // Enough life and defense for the hero to outlast the three fights below as the boss grows
  // stronger. His own attack stays at that of a fresh hero.
  Stats().LifePoints = 100000000;
  Stats().DefendPower = 100000000;
  for (const char* attack : {"Attack: 12", "Attack: 36", "Attack: 108"}) {
    Hero().ProcessObject(&boss);  // one fight, as a step into the boss makes
    EXPECT_EQ(form->StatusEnemy1->PanelText(1), "Necromicus");
    EXPECT_EQ(form->StatusEnemy1->PanelText(3), attack);
  }
  // 4 x 3^18 = 1549681956 still fits; 4 x 3^19 = 4649045868 wraps to 354078572.
  bool abort = false;
  // The three fights above have tripled the attack three times. These 15 calls bring that to 18,
  // the last power that fits. Calling the handler directly leaves out the blows.
  for (int fight = 4; fight <= 18; ++fight) form->VeskBeforeFight(&boss, abort);
  EXPECT_EQ(boss.GetAttack(), 1549681956);
  form->VeskBeforeFight(&boss, abort);
  EXPECT_EQ(boss.GetAttack(), 354078572);
  // Growth goes on from the wrapped value: 354078572 x 3 = 1062235716, which fits again.
  form->VeskBeforeFight(&boss, abort);
  EXPECT_EQ(boss.GetAttack(), 1062235716);
}

// ---- Passwords --------------------------------------------------------------

TEST_F(GameTest, ThePasswordBoxLeadsToLevelsAcceptsCheatsAndAsksAgainForAnythingElse) {
  struct Case {
    const char* label;
    std::vector<HeadlessPlatform::Answer> answers;
    int clicks;  // how often "Enter Password" is clicked
    std::vector<std::string> messages;
    const char* panel;  // the visible panel and the hero's parent afterwards
    std::int32_t cash, attack, defense, life, score;
    // Further checks on the level that was prepared, or empty where there is nothing more to look
    // at.
    std::function<void(TForm1&)> more;
  };
  using A = HeadlessPlatform::Answer;
  const A cancel{Kind::Cancel, ""};
  // For input that must have no effect: the expected numbers are those of a fresh hero. The
  // answers have to end with a cancel, since the box comes back after each one it does not know.
  auto unchanged = [](const char* label, std::vector<A> answers) {
    return Case{label, std::move(answers), 1, {}, "PnlStart", 0, 1, 0, 20, 0, nullptr};
  };
  // A password does the work of the level end it replaces: the trigger that ends level 1 is gone,
  // just as if the hero had walked into it, and the boss and both pills are set up for level 2.
  const auto level2Prepared = [](TForm1& f) {
    EXPECT_FALSE(f.BeatLevel1);
    EXPECT_FALSE(f.BossZombie->AutoSize());
    EXPECT_TRUE(f.BossZombie->Stretch());
    EXPECT_EQ(f.BossZombie->Width(), 100);
    EXPECT_EQ(f.BossZombie->Height(), 150);
    EXPECT_TRUE(f.RedPill->Visible());
    EXPECT_TRUE(f.BluePill->Visible());
  };
  const auto level3Prepared = [](TForm1& f) {
    EXPECT_FALSE(f.ToLev3Trig);
    EXPECT_TRUE(f.GhostTimer->Enabled());
  };
  // The ghost's clock belongs to level 3 and has to stand still here. The four trading posts must
  // outlast their use, unlike the level end triggers, which vanish after firing once.
  const auto level4Prepared = [](TForm1& f) {
    EXPECT_FALSE(f.BeatLev3Trig);
    EXPECT_FALSE(f.GhostTimer->Enabled());
    for (TVeskTrigger* post :
         {f.TrigTradeAtk.get(), f.TrigTradeDef.get(), f.TrigTradeCont.get(), f.TrigTradeLife.get()})
      EXPECT_FALSE(post->DeleteOnTrigger) << post->Name();
  };
  // clang-format off
  const Case cases[] = {
      // Level bonuses on a fresh start: 50 + 40 + 72 + 30 + 0 + 1000, 50 + 40 + 202 + 60 + 0 + 1500,
      // 50 + 40 + 402 + 100 + 0 + 1500.
      {"level 2", {{Kind::Ok, "letmeintwo2GO"}}, 1, {Message(Level1Message)}, "PnlBrickWorld",
       100, 36, 15, 20, 1192, level2Prepared},
      {"level 3", {{Kind::Ok, "DancingUnderSky"}}, 1, {Message(Level2Message)}, "PnlLev3",
       150, 101, 30, 20, 1852, level3Prepared},
      {"level 4", {{Kind::Ok, "NearlyHadIt"}}, 1, {Message(Level3Message)}, "PnlBlueWorld",
       150, 201, 50, 20, 2092, level4Prepared},
      {"the announced level 5 text", {{Kind::Ok, "LastBattleNow"}}, 1, {Message(LieMessage)}, "PnlStart",
       0, 1, 0, 20, 0, nullptr},
      {"cash cheat, twice", {{Kind::Ok, "GoldCoins!"}, {Kind::Ok, "GoldCoins!"}}, 2, {}, "PnlStart",
       200, 1, 0, 20, 0, nullptr},
      {"life cheat", {{Kind::Ok, "MoreHealth!"}}, 1, {}, "PnlStart",
       0, 1, 0, 120, 0, nullptr},
      {"wrong, then the cheat", {{Kind::Ok, "Gold"}, {Kind::Ok, "GoldCoins!"}}, 1, {}, "PnlStart",
       100, 1, 0, 20, 0, nullptr},
      unchanged("wrong", {{Kind::Ok, "letmein"}, cancel}),
      unchanged("empty", {{Kind::Ok, ""}, {Kind::Ok, ""}, cancel}),
      unchanged("done", {{Kind::Ok, "done"}, cancel}),
      unchanged("other letter case",
                {{Kind::Ok, "LETMEINTWO2GO"}, {Kind::Ok, "dancingundersky"}, {Kind::Ok, "goldcoins!"}, cancel}),
      unchanged("blanks around", {{Kind::Ok, " NearlyHadIt"}, {Kind::Ok, "MoreHealth! "}, cancel}),
      unchanged("cancel", {cancel}),
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Start();
    for (const A& answer : c.answers) platform.QueueAnswer(answer);
    for (int i = 0; i < c.clicks; ++i) form->PasswordLabel->OnClick(form->PasswordLabel);
    // Together with the count of boxes below, this shows that each answer was asked for exactly
    // once. A cheat closes the box: two of them take two clicks, while a wrong word followed by a
    // cheat takes one.
    EXPECT_EQ(platform.PendingAnswers(), 0u);

    const std::vector<std::string> boxes = Lines("input: ");
    EXPECT_EQ(boxes.size(), c.answers.size());
    for (const std::string& box : boxes)  // always with an empty field
      EXPECT_EQ(box.rfind("input: Enter password | Enter password for certain level |  -> ", 0), 0u) << box;
    EXPECT_EQ(Lines("message: "), c.messages);

    EXPECT_THAT(VisiblePanels(), ElementsAre(c.panel));
    ASSERT_TRUE(Hero().Parent());
    EXPECT_EQ(Hero().Parent()->Name(), c.panel);
    const bool moved = std::string(c.panel) != "PnlStart";
    // 35, 28 is where a hero enters a level, and 602, 140 is his place in a fresh window. A
    // password that opens no level must leave him at the second.
    EXPECT_EQ(Hero().Left(), moved ? 35 : 602);
    EXPECT_EQ(Hero().Top(), moved ? 28 : 140);
    EXPECT_EQ(Stats().Cash, c.cash);
    EXPECT_EQ(Stats().AttackPower, c.attack);
    EXPECT_EQ(Stats().DefendPower, c.defense);
    EXPECT_EQ(Stats().LifePoints, c.life);
    EXPECT_EQ(Stats().Score, c.score);
    EXPECT_EQ(Hero().Continues, 5);
    // The box itself never refreshes the status bar.
    EXPECT_EQ(BarTexts(*form->StatusBar1), InitialHeroBar);
    if (c.more) c.more(*form);
  }
}

// ---- Level ends -------------------------------------------------------------

// A window with the controls every level end needs and a few tiny panels
// named like the real ones; no boss, no pills, no trading posts, no final
// wall trigger.
Resources LevelEndFixture() {
  Resources resources;
  resources.AddText("Form1.yaml", R"(
window: {name: Form1, ClientWidth: 693, ClientHeight: 700, ActiveControl: PnlStart, OnCreate: FormCreate, OnActivate: FormActivate, OnDeactivate: FormDeactivate, OnKeyDown: FormKeyDown}
objects:
  - {include: PnlBrickWorld}
  - {include: PnlLev3}
  - {include: PnlBlueWorld}
  - {include: PnlVeskWorld}
  - {include: PnlLev5}
  - {include: PnlStart}
  - {class: TStatusBar, name: StatusBar1, rect: [0, 0, 693, 19], Align: alTop, Panels: [["Player 1", 53], ["Continues: 5", 80], ["Life: 20", 60], ["Attack: 1", 80], ["Defense: 0", 90], ["Cash: $0", 80], ["Score: ", 50]]}
  - {class: TStatusBar, name: StatusEnemy1, rect: [0, 19, 693, 19], Align: alTop, Panels: [["P1 Enemy", 53], ["", 80], ["Life: 20", 60], ["Attack: 1", 80], ["Defense: 0", 90]]}
  - {class: TListBox, name: ListBox1, rect: [602, 56, 85, 386], Enabled: false}
  - {class: TTimer, name: ControlTimer, Enabled: true, Interval: 91, OnTimer: ControlTimerTimer}
  - {class: TTimer, name: GhostTimer, Enabled: false, Interval: 1000, OnTimer: GhostTimerTimer}
  - {class: TTimer, name: GhostFireTimer, Enabled: false, Interval: 1000, OnTimer: GhostFireTimerTimer}
)");
  // Adds one panel as a text of its own, under the file name that the matching include in the
  // window's text asks for. The object lines must bring their own indentation of two blanks,
  // because they are joined on below "objects:" as they are.
  auto panel = [&resources](const std::string& name, bool visible, const std::string& objects) {
    resources.AddText(name + ".yaml", "panel: {name: " + name + ", Align: alClient, Visible: " +
                                          (visible ? "true" : "false") + "}\nobjects:\n" + objects);
  };
  // The panels together hold three spikes, two enemies and one item, which are the numbers the
  // last level end reports. Adding or removing such an object here changes the message expected
  // there.
  panel("PnlStart", true,
        "  - {class: TVeskBadguy, name: VeskBadguy71, rect: [28, 112, 32, 22], Stats.LifePoints: 10}\n"
        "  - {class: TVesk, name: Vesk, rect: [300, 300, 32, 50], Picture: PicHero, Stats.LifePoints: 20, "
        "Stats.AttackPower: 1, Continues: 5, OnDie: VeskDie}\n"
        "  - {class: TVeskItem, name: VeskItem175, rect: [317, 576, 16, 16], LifePoints: 30}\n");
  panel("PnlVeskWorld", false,
        "  - {class: TVeskSpikes, name: VeskSpikes11, rect: [455, 560, 57, 78], Total: 200}\n"
        "  - {class: TVeskSpikes, name: VeskSpikes4, rect: [168, 392, 85, 43], Total: 15}\n"
        "  - {class: TVeskWall, name: VeskWall1, rect: [14, 7, 1, 603]}\n"
        "  - {class: TVeskTrigger, name: BeatLevel1, rect: [42, 602, 30, 30], OnTrigger: BeatLevel1Trigger}\n");
  panel("PnlBrickWorld", false,
        "  - {class: TVeskTrigger, name: ToLev3Trig, rect: [567, 560, 43, 36], OnTrigger: ToLev3TrigTrigger}\n");
  panel("PnlLev3", false,
        "  - {class: TVeskSpikes, name: VeskSpikes26, rect: [126, 329, 78, 36], Total: 35}\n"
        "  - {class: TVeskTrigger, name: BeatLev3Trig, rect: [147, 91, 15, 15], OnTrigger: BeatLev3TrigTrigger}\n");
  panel("PnlBlueWorld", false,
        "  - {class: TVeskTrigger, name: VeskTrigger26, rect: [546, 336, 22, 29], OnTrigger: VeskTrigger26Trigger}\n");
  panel("PnlLev5", false,
        "  - {class: TVeskBadguy, name: VeskBadguy59, rect: [287, 238, 158, 161], Stats.LifePoints: 10000}\n"
        "  - {class: TVeskTrigger, name: VeskTrigger21, rect: [574, 532, 29, 22], OnTrigger: VeskTrigger21Trigger}\n");
  // The hero's record names this picture, so the bitmap is copied from the embedded resources; a
  // description made of text alone would not supply it.
  const TPicture* hero = Resources::Embedded().Picture("PicHero");
  if (hero) resources.AddBitmap("PicHero", hero->Data, hero->Size);
  Description description;
  const std::optional<LoadError> error = ReadDescription(resources, description);
  EXPECT_FALSE(error) << error->ToString();
  resources.SetRecords(std::move(description));
  return resources;
}

TEST_F(GameTest, EveryLevelEndRunsItsStepsInOrderAndSkipsWhatIsMissing) {
  // The window belongs to the fixture and is destroyed after the test body has ended, so a local
  // that ends with the body would be gone too early. The static one is still there.
  static const Resources fixture = LevelEndFixture();  // outlives the window
  Start(fixture);
  // Makes sure that these fields are empty before anything runs. Each level end below then has to
  // pass over the objects it would otherwise prepare.
  ASSERT_FALSE(form->BossZombie);
  ASSERT_FALSE(form->TrigTradeAtk);
  ASSERT_FALSE(form->VeskTrigger31);
  ASSERT_FALSE(form->PnlBeginner);

  // Into level 1 from the menu: no bonus, no message.
  form->VeskTriggerSinglePlayerTrigger(nullptr);
  EXPECT_THAT(VisiblePanels(), ElementsAre("PnlVeskWorld"));
  EXPECT_EQ(Hero().Parent(), form->PnlVeskWorld.get());
  EXPECT_EQ(Hero().Left(), 35);
  EXPECT_EQ(Hero().Top(), 28);
  EXPECT_EQ(Stats().Score, 0);
  EXPECT_THAT(printed, IsEmpty());

  // What was true while each box was open.
  struct Seen {
    std::string line, panel;
    std::int32_t left, top;
    bool ghostClock, hunterClock;
    bool operator==(const Seen&) const = default;
  };
  std::vector<Seen> seen;
  platform.Print = [&](const std::string& line) {
    seen.push_back({line, Hero().Parent()->Name(), Hero().Left(), Hero().Top(), form->GhostTimer->Enabled(),
                    form->GhostFireTimer->Enabled()});
  };
  // Each level end of this hero adds 50 + 40 + 2 = 92.
  struct Case {
    const char* trigger;
    std::vector<Seen> boxes;
    const char* panel;
    std::int32_t left, top;  // afterwards
    bool ghostClock, hunterClock;
    std::int32_t score;
  };
  // clang-format off
  const Case cases[] = {
      {"BeatLevel1", {{Message(Level1Message), "PnlBrickWorld", 35, 28, false, false}},
       "PnlBrickWorld", 35, 28, false, false, 92},
      // The message comes before the move.
      {"ToLev3Trig", {{Message(Level2Message), "PnlBrickWorld", 100, 100, false, false}},
       "PnlLev3", 35, 28, true, false, 184},
      {"BeatLev3Trig", {{Message(Level3Message), "PnlBlueWorld", 35, 28, false, false}},
       "PnlBlueWorld", 35, 28, false, false, 276},
      // The hunters already move while the message is open.
      {"VeskTrigger26", {{Message(Level4Message), "PnlLev5", 35, 28, false, true}},
       "PnlLev5", 35, 28, false, true, 368},
      // Three spikes, two enemies, one item are left; the bonus counts three times.
      {"VeskTrigger21",
       {{Message("You failed to destroy 3 spikes\nYou failed to kill 2 badguys\nYou failed to get 1 items"),
         "PnlLev5", 100, 100, false, true},
        {Message("You beat the game. So you get Triple points!!"), "PnlLev5", 100, 100, false, true},
        {Message("Final Score of 644"), "PnlLev5", 100, 100, false, true}},
       "PnlLev5", 100, 100, false, true, 368 + 3 * 92},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trigger);
    seen.clear();
    // A place that no level start uses. A box that saw the hero at 100, 100 was open before the
    // move, or there was no move; one that saw 35, 28 came after it.
    Place(Hero(), 100, 100);
    auto* trigger = dynamic_cast<TVeskTrigger*>(form->FindComponent(c.trigger));
    ASSERT_NE(trigger, nullptr);
    trigger->Trigger();
    EXPECT_EQ(seen, c.boxes);
    // The trigger is destroyed by firing, so the pointer from above must not be used any more and
    // the object is looked up by name again.
    EXPECT_FALSE(form->FindComponent(c.trigger)) << "fired once, then gone";
    EXPECT_THAT(VisiblePanels(), ElementsAre(c.panel));
    EXPECT_EQ(Hero().Parent()->Name(), c.panel);
    EXPECT_EQ(Hero().Left(), c.left);
    EXPECT_EQ(Hero().Top(), c.top);
    EXPECT_EQ(form->GhostTimer->Enabled(), c.ghostClock);
    EXPECT_EQ(form->GhostFireTimer->Enabled(), c.hunterClock);
    EXPECT_EQ(Stats().Score, c.score);
    EXPECT_FALSE(platform.CloseRequested());
  }
  // The hero's scene list follows it: on level 5 it sees the enemy there.
  EXPECT_THAT(Names(*Hero().SceneObjects), ElementsAre("VeskBadguy59", "Vesk"));
}

// How often an object of `className` is described, counted in the
// description's own text.
int DescribedCount(const std::string& className) {
  int count = 0;
  for (const char* file : {"Form1.yaml", "PnlBeginner.yaml", "PnlBrickWorld.yaml", "PnlLev3.yaml", "PnlBlueWorld.yaml",
                           "PnlVeskWorld.yaml", "PnlLev5.yaml", "PnlStart.yaml"}) {
    const std::string* text = EmbeddedWithDescriptionText().Text(file);
    if (!text) {
      // A missing text fails the test, but the count goes on with the other files, so one run
      // reports each of them that is missing.
      ADD_FAILURE() << "no " << file;
      continue;
    }
    // The comma at the end keeps a class whose name merely begins with `className` from being
    // counted.
    const std::string needle = "class: " + className + ",";
    for (auto at = text->find(needle); at != std::string::npos; at = text->find(needle, at + 1)) ++count;
  }
  return count;
}

TEST_F(GameTest, FinishingTheGameFromLevel4CountsEverythingLeftBehindEverywhere) {
  platform.QueueAnswer({Kind::Ok, "NearlyHadIt"});
  form->TriggerPasswordTrigger(nullptr);  // score 2092, as above
  form->VeskTrigger26->Trigger();         // + 50 + 40 + 402 + 100 + 0 + 1500 = 4184
  ASSERT_EQ(Hero().Parent(), form->PnlLev5.get());
  // This trigger must stay after it fires, as the trading posts on level 4 do; entering level 5 is
  // what sets that.
  EXPECT_FALSE(form->VeskTrigger31->DeleteOnTrigger);
  EXPECT_TRUE(form->GhostFireTimer->Enabled());
  Hero().ProcessObject(form->VeskItem92);  // 5 attack and 5 points: 4189
  ASSERT_FALSE(form->VeskItem92);
  // Drops what the password and the end of level 4 printed, so that the list holds only the lines
  // of the last trigger.
  printed.clear();

  // The attack is now 201 + 5 = 206, which counts 412. Three times 2102 is 6306, and with the 4189
  // from before that makes 10495.
  form->VeskTrigger21->Trigger();  // three times 50 + 40 + 412 + 100 + 0 + 1500 = 2102
  // The expected numbers are counted in the description, so they follow when a level is changed.
  // One item is taken off for VeskItem92, which the hero has already picked up.
  const std::string summary = "You failed to destroy " + std::to_string(DescribedCount("TVeskSpikes")) +
                              " spikes\nYou failed to kill " + std::to_string(DescribedCount("TVeskBadguy")) +
                              " badguys\nYou failed to get " + std::to_string(DescribedCount("TVeskItem") - 1) +
                              " items";
  EXPECT_THAT(printed, ElementsAre(Message(summary), Message("You beat the game. So you get Triple points!!"),
                                   Message("Final Score of 10495")));
  EXPECT_EQ(Stats().Score, 10495);
  EXPECT_FALSE(form->VeskTrigger21);
  EXPECT_FALSE(platform.CloseRequested());
  EXPECT_EQ(Hero().Parent(), form->PnlLev5.get());
}

// ---- What the game tells its keeper ------------------------------------------

// Writes each event among the printed lines, so that its place before or
// after a box shows.
struct PrintedEvents : GameEvents {
  // A reference to the fixture's own list, so events and boxes end up in one sequence in the order
  // they happened. The list has to outlive this object.
  std::vector<std::string>& lines;
  explicit PrintedEvents(std::vector<std::string>& printed) : lines(printed) {}
  void PasswordTold(const std::string& password) override { lines.push_back("told " + password); }
  void LevelEntered(const std::string& level) override { lines.push_back("entered " + level); }
  void GameOver(std::int32_t score) override { lines.push_back("game over " + std::to_string(score)); }
  void LastLevelBeaten(std::int32_t score) override { lines.push_back("beaten " + std::to_string(score)); }
};

TEST_F(GameTest, EveryPasswordLevelAndEndIsToldJustBeforeItsBoxAndNothingElseIs) {
  PrintedEvents events(printed);
  form->Events = &events;

  // Walks through the whole game by its triggers. Level 3 is the one whose password and message
  // come before the level is entered, because that trigger shows its box before it moves the hero.
  form->TriggerBeginnerTrigger(nullptr);
  form->VeskTriggerSinglePlayerTrigger(nullptr);
  form->BeatLevel1->Trigger();
  form->ToLev3Trig->Trigger();
  form->BeatLev3Trig->Trigger();
  form->VeskTrigger26->Trigger();
  // A wrong password, the lie about level 5 and a cheat tell nothing.
  platform.QueueAnswer({Kind::Ok, "nope"});
  platform.QueueAnswer({Kind::Ok, "LastBattleNow"});
  form->TriggerPasswordTrigger(nullptr);
  platform.QueueAnswer({Kind::Ok, "GoldCoins!"});
  form->TriggerPasswordTrigger(nullptr);
  // The score is read before and after the last trigger. The two have to differ, otherwise the
  // event could report the score without the triple bonus and still match.
  const std::int32_t beforeTheEnd = Stats().Score;
  form->VeskTrigger21->Trigger();
  const std::int32_t finalScore = Stats().Score;
  ASSERT_NE(finalScore, beforeTheEnd);

  std::vector<std::string> told;
  // Leaves out the input boxes and the summary of what was left behind, as neither has an event to
  // go with it.
  for (const std::string& line : printed)
    if (line.rfind("message: You failed", 0) != 0 && line.rfind("input:", 0) != 0) told.push_back(line);
  EXPECT_THAT(told, ElementsAre("entered Beginner's Level", "entered Level 1", "entered Level 2", "told letmeintwo2GO",
                                Message(Level1Message), "told DancingUnderSky", Message(Level2Message),
                                "entered Level 3", "entered Level 4", "told NearlyHadIt", Message(Level3Message),
                                "entered Level 5", "told LastBattleNow", Message(Level4Message), Message(LieMessage),
                                Message("You beat the game. So you get Triple points!!"),
                                "beaten " + std::to_string(finalScore),
                                Message("Final Score of " + std::to_string(finalScore))));

  // The last continue spent: the score of the game that ends, before its box.
  printed.clear();
  // With no continue left, the next death takes the count to -1 and ends the game, without the
  // five deaths that would otherwise have to come first.
  Hero().Continues = 0;
  Stats().Score = 77;
  Hero().SetLife(0);
  EXPECT_THAT(printed, ElementsAre("game over 77", Message("Game Over! Total score of 77")));
  // `events` is a local of this test while the window lives on until the fixture is torn down, so
  // the window must let go of the pointer first.
  form->Events = nullptr;
}

TEST_F(GameTest, EachLevelPanelHasThePlayersNameForIt) {
  // No panel at all counts as the start. A panel that is not one of the levels falls back to its
  // own component name, as Panel1 shows.
  EXPECT_EQ(TForm1::LevelName(nullptr), "Start");
  EXPECT_EQ(TForm1::LevelName(form->PnlStart.get()), "Start");
  EXPECT_EQ(TForm1::LevelName(form->PnlBeginner.get()), "Beginner's Level");
  EXPECT_EQ(TForm1::LevelName(form->PnlLev5.get()), "Level 5");
  EXPECT_EQ(TForm1::LevelName(form->Panel1.get()), "Panel1");
}

}  // namespace
}  // namespace vesk
