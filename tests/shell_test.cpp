// The shell without a front end: its key map, pause, the scale steps, the
// pad's keys, and the records it keeps from the game's events in memory.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shell/Comforts.h"
#include "shell/Keeper.h"
#include "shell/PadMap.h"
#include "shell/Scaling.h"
#include "shell/ScoreList.h"
#include "shell/Stores.h"

namespace vesk::shell {
namespace {

// ---- The key map ----------------------------------------------------------------------

TEST(ShellKeys, EachComfortHasItsKeyAndNoOther) {
  constexpr auto N = Modifiers::None, C = Modifiers::Control, O = Modifiers::Other;
  const struct {
    Key key;
    Modifiers modifiers;
    bool paused, fullScreen;
    Comfort comfort;
  } cases[] = {
      {Key::Q, C, false, false, Comfort::Quit},         {Key::Q, N, false, false, Comfort::None},
      {Key::Plus, C, false, false, Comfort::ZoomIn},    {Key::Equal, C, false, false, Comfort::ZoomIn},
      {Key::Plus, N, false, false, Comfort::None},      {Key::Minus, C, false, false, Comfort::ZoomOut},
      {Key::Zero, C, false, false, Comfort::ZoomReset}, {Key::Zero, O, false, false, Comfort::None},
      {Key::F11, N, false, false, Comfort::FullScreen}, {Key::F11, N, false, true, Comfort::FullScreen},
      {Key::F11, C, false, false, Comfort::None},       {Key::Escape, N, false, true, Comfort::LeaveFullScreen},
      {Key::Escape, N, false, false, Comfort::None},  // the game's own Escape
      {Key::P, N, false, false, Comfort::Pause},        {Key::Pause, N, true, false, Comfort::Pause},
      {Key::P, C, false, false, Comfort::None},         {Key::Space, N, true, false, Comfort::Resume},
      {Key::Space, N, false, false, Comfort::None},  // the game's own Space
      {Key::F1, N, false, false, Comfort::Help},        {Key::F2, N, false, false, Comfort::Scores},
      {Key::F2, O, false, false, Comfort::None},        {Key::Left, N, false, false, Comfort::None},
      {Key::Enter, N, true, false, Comfort::None},      {Key::Other, C, false, false, Comfort::None},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ComfortOf(c.key, c.modifiers, c.paused, c.fullScreen), c.comfort)
        << static_cast<int>(c.key) << " with " << static_cast<int>(c.modifiers) << " paused " << c.paused;
}

// A front end that writes down what it is asked to do.
class RecordingHost final : public ComfortHost {
 public:
  bool Paused() const override { return paused; }
  void SetPaused(bool now) override {
    paused = now;
    done.push_back(now ? "pause" : "go on");
  }
  bool FullScreen() const override { return fullScreen; }
  void SetFullScreen(bool now) override {
    fullScreen = now;
    done.push_back(now ? "fullscreen" : "window");
  }
  int Scale() const override { return scale; }
  int LargestScale() const override { return largest; }
  int DefaultScale() const override { return 2; }
  void SetScale(int now) override {
    scale = now;
    done.push_back("scale " + std::to_string(now));
  }
  void ShowHelpBox(const std::string& text) override { done.push_back("help: " + text.substr(0, text.find('\n'))); }
  void ShowScoreBox(const std::string& text) override { done.push_back("scores: " + text); }
  void Quit() override { done.push_back("quit"); }

  bool paused = false;
  bool fullScreen = false;
  int scale = 1;
  int largest = 3;
  std::vector<std::string> done;
};

KeyEvent Down(Key key, Modifiers modifiers = Modifiers::None) { return {key, modifiers, true, false}; }
KeyEvent Up(Key key, Modifiers modifiers = Modifiers::None) { return {key, modifiers, false, false}; }
KeyEvent Repeat(Key key, Modifiers modifiers = Modifiers::None) { return {key, modifiers, true, true}; }

TEST(ShellKeys, PauseActsOnceAPressAndItsKeysNeverReachTheGame) {
  RecordingHost host;
  Comforts comforts(host);
  EXPECT_TRUE(comforts.Key(Down(Key::P)));
  EXPECT_TRUE(comforts.Key(Repeat(Key::P)));
  EXPECT_TRUE(comforts.Key(Up(Key::P)));
  EXPECT_TRUE(host.paused);
  // The arrows stay the game's, paused or not; Space goes on only while paused.
  EXPECT_FALSE(comforts.Key(Down(Key::Right)));
  EXPECT_TRUE(comforts.Key(Down(Key::Space)));
  EXPECT_FALSE(host.paused);
  EXPECT_FALSE(comforts.Key(Down(Key::Space)));
  EXPECT_TRUE(comforts.Key(Down(Key::Pause)));
  EXPECT_TRUE(comforts.Key(Down(Key::Pause)));
  EXPECT_EQ(host.done, (std::vector<std::string>{"pause", "go on", "pause", "go on"}));
}

TEST(ShellKeys, TheScaleStepsStayBetweenOneAndTheLargestThatFits) {
  RecordingHost host;
  Comforts comforts(host);
  for (int i = 0; i < 3; ++i) comforts.Key(Down(Key::Plus, Modifiers::Control));
  EXPECT_EQ(host.scale, 3);
  comforts.Key(Down(Key::Zero, Modifiers::Control));
  for (int i = 0; i < 3; ++i) comforts.Key(Down(Key::Minus, Modifiers::Control));
  EXPECT_EQ(host.scale, 1);
  EXPECT_EQ(host.done, (std::vector<std::string>{"scale 2", "scale 3", "scale 2", "scale 1", "scale 1", "scale 1"}));
}

TEST(ShellKeys, TheBoxesFullscreenAndQuitAreAskedOfTheFrontEnd) {
  RecordingHost host;
  Comforts comforts(host);
  comforts.Key(Down(Key::F2));
  comforts.SetScoreText([] { return std::string(" 1  100  Level 1  2026-12-21\n"); });
  comforts.Key(Down(Key::F2));
  comforts.Key(Down(Key::F1));
  comforts.Key(Down(Key::Escape));  // not fullscreen: the game's
  comforts.Key(Down(Key::F11));
  comforts.Key(Down(Key::Escape));
  comforts.Key(Down(Key::Q, Modifiers::Control));
  EXPECT_EQ(host.done, (std::vector<std::string>{"scores: No scores yet.", "scores:  1  100  Level 1  2026-12-21\n",
                                                 "help: Arrow keys: move Vesk (a held key keeps walking)", "fullscreen",
                                                 "window", "quit"}));
}

TEST(ShellKeys, TheHelpNamesEveryComfortsKey) {
  const std::string help = ControlsHelpText();
  for (const char* key :
       {"P or Pause", "Space", "F11", "Escape", "Ctrl+Plus", "Ctrl+Minus", "Ctrl+0", "F1", "F2", "Ctrl+Q", "gamepad"})
    EXPECT_NE(help.find(key), std::string::npos) << key;
}

// ---- The scale ---------------------------------------------------------------------

TEST(ShellScale, ARememberedScaleIsTakenOnlyWhileItFits) {
  const struct { int remembered, largest, scale; } cases[] = {{0, 3, 2}, {1, 3, 1}, {3, 3, 3}, {4, 3, 2}, {-1, 3, 2}};
  for (const auto& c : cases) EXPECT_EQ(RestoredScale(c.remembered, c.largest, 2), c.scale) << c.remembered;
  EXPECT_EQ(LargestFittingScale({0, 0}, {100, 100}), 1);
  EXPECT_EQ(LargestFittingScale({693, 700}, {100, 100}), 1);
}

// ---- The pad ---------------------------------------------------------------------

TEST(ShellPad, ButtonsAreArrowsEnterAndEscape) {
  const struct {
    PadButton button;
    unsigned direction;
    Key key;
  } cases[] = {
      {PadButton::DpadLeft, kPadLeft, Key::Other},
      {PadButton::DpadRight, kPadRight, Key::Other},
      {PadButton::DpadUp, kPadUp, Key::Other},
      {PadButton::DpadDown, kPadDown, Key::Other},
      {PadButton::A, 0, Key::Enter},
      {PadButton::Start, 0, Key::Enter},
      {PadButton::B, 0, Key::Escape},
      {PadButton::Other, 0, Key::Other},
  };
  for (const auto& c : cases) {
    const PadMeaning meaning = MeaningOf(c.button);
    EXPECT_EQ(meaning.direction, c.direction) << static_cast<int>(c.button);
    EXPECT_EQ(meaning.key, c.key) << static_cast<int>(c.button);
  }
}

TEST(ShellPad, TheStickCountsPastTheDeadZoneOnItsOwnAxis) {
  const struct {
    unsigned stick;
    PadAxis axis;
    int value;
    unsigned after;
  } cases[] = {
      {0, PadAxis::LeftX, kPadDeadZone - 1, 0},       {0, PadAxis::LeftX, kPadDeadZone, kPadRight},
      {0, PadAxis::LeftX, -kPadDeadZone, kPadLeft},   {kPadLeft | kPadUp, PadAxis::LeftX, 0, kPadUp},
      {kPadUp, PadAxis::LeftY, 32767, kPadDown},      {kPadRight, PadAxis::LeftY, -32768, kPadRight | kPadUp},
      {kPadRight, PadAxis::Other, -32768, kPadRight},
  };
  for (const auto& c : cases)
    EXPECT_EQ(StickDirections(c.stick, c.axis, c.value), c.after) << static_cast<int>(c.axis) << " " << c.value;
}

TEST(ShellPad, OnlyTheArrowsThatChangeArePressedOrReleased) {
  using Changes = std::vector<std::pair<Key, bool>>;
  EXPECT_EQ(ArrowChanges(0, 0), Changes());
  EXPECT_EQ(ArrowChanges(kPadLeft | kPadUp, kPadUp | kPadDown | kPadRight),
            (Changes{{Key::Left, false}, {Key::Right, true}, {Key::Down, true}}));
}

// ---- The records -----------------------------------------------------------------------

// Refuses to keep anything, as a full disk would.
class RefusingScores final : public ScoreStore {
 public:
  std::optional<std::string> Keep(const ScoreEntry& entry) override {
    ++asked;
    return "Your score of " + std::to_string(entry.score) + " cannot be kept.";
  }
  std::vector<ScoreEntry> Entries() const override { return {}; }
  int asked = 0;
};

struct Records {
  MemoryPasswords passwords;
  MemoryScores scores;
  FixedCalendar calendar{"2027-01-04"};
  bool replaying = false;
  std::vector<std::string> told;
  Keeper::Hooks Hooks() {
    return {[this] { return replaying; }, [this](const std::string& words) { told.push_back(words); }};
  }
};

TEST(ShellRecords, PasswordsAreKeptOnceInTheOrderTheyWereTold) {
  Records records;
  Keeper keeper(records.passwords, records.scores, records.calendar, records.Hooks());
  for (const char* password : {"SPIDER", "GHOST", "SPIDER", "", "TRADER"}) keeper.PasswordTold(password);
  const std::vector<std::string> told{"SPIDER", "GHOST", "TRADER"};
  EXPECT_EQ(records.passwords.Passwords(), told);
  EXPECT_EQ(keeper.Completions("Enter password"), told);
  EXPECT_EQ(keeper.Completions("Enter a number from 1 to 5"), std::vector<std::string>());
  EXPECT_TRUE(records.told.empty());
}

TEST(ShellRecords, AGameThatEndsEntersItsScoreWithTheLevelItReached) {
  Records records;
  Keeper keeper(records.passwords, records.scores, records.calendar, records.Hooks());
  keeper.GameOver(5);  // before any level
  keeper.LevelEntered("Level 1");
  keeper.LevelEntered("Level 2");
  keeper.GameOver(300);
  keeper.LevelEntered("Level 5");
  keeper.LastLevelBeaten(300);
  keeper.LastLevelBeaten(9000);
  EXPECT_EQ(records.scores.Entries(), (std::vector<ScoreEntry>{{9000, "Level 5", "2027-01-04"},
                                                               {300, "Level 2", "2027-01-04"},
                                                               {300, "Level 5", "2027-01-04"},
                                                               {5, "Start", "2027-01-04"}}));
  EXPECT_EQ(ScoreText(records.scores.Entries()),
            " #        Score  Level             Date\n"
            " 1         9000  Level 5           2027-01-04\n"
            " 2          300  Level 2           2027-01-04\n"
            " 3          300  Level 5           2027-01-04\n"
            " 4            5  Start             2027-01-04\n");
}

TEST(ShellRecords, AReplayKeepsNothingUnlessItsScoresAreAskedFor) {
  for (const bool entersScores : {false, true}) {
    Records records;
    records.replaying = true;
    Keeper keeper(records.passwords, records.scores, records.calendar, records.Hooks(), entersScores);
    keeper.PasswordTold("GHOST");
    keeper.LevelEntered("Level 3");
    keeper.GameOver(70);
    EXPECT_TRUE(records.passwords.Passwords().empty()) << entersScores;
    EXPECT_EQ(records.scores.Entries().size(), entersScores ? 1u : 0u);
    // The player's own game after the replay is kept.
    records.replaying = false;
    keeper.PasswordTold("TRADER");
    EXPECT_EQ(records.passwords.Passwords(), std::vector<std::string>{"TRADER"});
  }
}

TEST(ShellRecords, WhatCannotBeKeptIsToldInTheStoresWords) {
  Records records;
  RefusingScores refusing;
  Keeper keeper(records.passwords, refusing, records.calendar, records.Hooks());
  keeper.GameOver(40);
  EXPECT_EQ(refusing.asked, 1);
  EXPECT_EQ(records.told, std::vector<std::string>{"Your score of 40 cannot be kept."});
}

TEST(ShellRecords, TheTableHoldsTheTenBest) {
  MemoryScores scores;
  for (int i = 0; i < 12; ++i) scores.Keep({i, "Level 1", "2027-01-04"});
  ASSERT_EQ(scores.Entries().size(), kScoreTableSize);
  EXPECT_EQ(scores.Entries().front().score, 11);
  EXPECT_EQ(scores.Entries().back().score, 2);
  EXPECT_EQ(ParseScores(FormatScores(scores.Entries())), scores.Entries());
}

TEST(ShellRecords, OnlyDigitsMakeADate) {
  const struct {
    const char* date;
    bool sound;
  } cases[] = {
      {"2027-01-04", true},   {"2027-1-04", false}, {"2027-01-4x", false}, {"2027/01/04", false}, {"20270-1-04", false},
      {"2027-01-04 ", false}, {"", false}};
  for (const auto& c : cases)
    EXPECT_EQ(ParseScores(std::string("veskgame scores 1\n1\tLevel 1\t") + c.date + "\n").has_value(), c.sound)
        << c.date;
}

}  // namespace
}  // namespace vesk::shell
