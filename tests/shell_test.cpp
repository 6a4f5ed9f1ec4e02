// The shell without a front end: its key map, pause, the scale steps, the
// pad's keys, and the records it keeps from the game's events in memory.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "shell/Comforts.h"
#include "shell/Keeper.h"
#include "shell/PadMap.h"
#include "shell/Scaling.h"
#include "shell/ScoreBook.h"
#include "shell/ScoreList.h"
#include "shell/Stores.h"

namespace vesk::shell {
namespace {

// ---- The key map ----------------------------------------------------------------------

TEST(ShellKeys, EachComfortHasItsKeyAndNoOther) {
  // The third group stands for a modifier other than Control alone: the rows with it show that a
  // key such as Zero, which acts with Control, does nothing with it.
  constexpr auto N = Modifiers::None, C = Modifiers::Control, O = Modifiers::Other;
  const struct {
    Key key;
    Modifiers modifiers;
    // The state before the key goes down, which decides some rows: Space is Resume only when
    // paused is true, and Escape is LeaveFullScreen only when fullScreen is true. Otherwise both
    // give None, which leaves them to the game.
    bool paused, fullScreen;
    Comfort comfort;
  } cases[] = {
      {Key::Q, C, false, false, Comfort::Quit},
      {Key::Q, N, false, false, Comfort::None},
      {Key::N, C, false, false, Comfort::NewGame},
      {Key::N, N, false, false, Comfort::None},
      {Key::N, O, true, false, Comfort::None},
      {Key::Plus, C, false, false, Comfort::ZoomIn},
      {Key::Equal, C, false, false, Comfort::ZoomIn},
      {Key::Plus, N, false, false, Comfort::None},
      {Key::Minus, C, false, false, Comfort::ZoomOut},
      {Key::Zero, C, false, false, Comfort::ZoomReset},
      {Key::Zero, O, false, false, Comfort::None},
      {Key::F11, N, false, false, Comfort::FullScreen},
      {Key::F11, N, false, true, Comfort::FullScreen},
      {Key::F11, C, false, false, Comfort::None},
      {Key::Escape, N, false, true, Comfort::LeaveFullScreen},
      {Key::Escape, N, false, false, Comfort::None},  // the game's own Escape
      {Key::P, N, false, false, Comfort::Pause},
      {Key::Pause, N, true, false, Comfort::Pause},
      {Key::P, C, false, false, Comfort::None},
      {Key::Space, N, true, false, Comfort::Resume},
      {Key::Space, N, false, false, Comfort::None},  // the game's own Space
      {Key::F1, N, false, false, Comfort::Help},
      {Key::F2, N, false, false, Comfort::Scores},
      {Key::F2, O, false, false, Comfort::None},
      {Key::Left, N, false, false, Comfort::None},
      {Key::Enter, N, true, false, Comfort::None},
      {Key::Other, C, false, false, Comfort::None},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a mismatch. The enums are printed
  // as numbers, so a failing row has to be matched against their declarations.
  for (const auto& c : cases)
    EXPECT_EQ(ComfortOf(c.key, c.modifiers, c.paused, c.fullScreen), c.comfort)
        << static_cast<int>(c.key) << " with " << static_cast<int>(c.modifiers) << " paused " << c.paused;
}

// A front end that writes down what it is asked to do.
class RecordingHost final : public ComfortHost {
 public:
  bool Paused() const override { return paused; }
  // Changes the flag as well as the log, so that the next call to Paused() reports the new state.
  // Without that, the Space key in the pause test would not find the host paused.
  void SetPaused(bool now) override {
    paused = now;
    done.push_back(now ? "pause" : "go on");
  }
  bool FullScreen() const override { return fullScreen; }
  void SetFullScreen(bool now) override {
    fullScreen = now;
    done.push_back(now ? "fullscreen" : "window");
  }
  // The scale starts at 1, the default is 2 and the largest is 3, so a reset to the default can be
  // told apart from a step that stopped at either end.
  int Scale() const override { return scale; }
  int LargestScale() const override { return largest; }
  int DefaultScale() const override { return 2; }
  // Logs each request, even one that leaves the scale as it was, so the tests can count the calls
  // and not only look at the final value.
  void SetScale(int now) override {
    scale = now;
    done.push_back("scale " + std::to_string(now));
  }
  // Keeps just the first line of the help, so the tests don't depend on the rest of the text. With
  // no line break, find gives npos and substr keeps the whole text.
  void ShowHelpBox(const std::string& text) override { done.push_back("help: " + text.substr(0, text.find('\n'))); }
  void ShowScoreBox(const std::string& text) override { done.push_back("scores: " + text); }
  void Quit() override { done.push_back("quit"); }
  void NewGame() override { done.push_back("new game"); }

  bool paused = false;
  bool fullScreen = false;
  int scale = 1;
  int largest = 3;
  // The requests in the order they came. Comparing the whole list also catches a request too many,
  // which the flags alone would not show.
  std::vector<std::string> done;
};

// The two flags are pressed, then repeat. A held key is thus pressed with repeat set, and a
// release has both unset.
KeyEvent Down(Key key, Modifiers modifiers = Modifiers::None) { return {key, modifiers, true, false}; }
KeyEvent Up(Key key, Modifiers modifiers = Modifiers::None) { return {key, modifiers, false, false}; }
KeyEvent Repeat(Key key, Modifiers modifiers = Modifiers::None) { return {key, modifiers, true, true}; }

// The result of Key says whether the shell claimed the event; false means that it goes on to the
// game. The press, its repeat and its release are all claimed, though only the press changes the
// pause.
TEST(ShellKeys, PauseActsOnceAPressAndItsKeysNeverReachTheGame) {
  RecordingHost host;
  Comforts comforts(host);
  EXPECT_TRUE(comforts.Key(Down(Key::P)));
  EXPECT_TRUE(comforts.Key(Repeat(Key::P)));
  EXPECT_TRUE(comforts.Key(Up(Key::P)));
  EXPECT_TRUE(host.paused);
  // The arrows stay the game's, paused or not; Space goes on only while paused.
  EXPECT_FALSE(comforts.Key(Down(Key::Right)));
  // The pause from P is still on, so Space is claimed and ends it. The same key two lines on finds
  // the game running and is passed through.
  EXPECT_TRUE(comforts.Key(Down(Key::Space)));
  EXPECT_FALSE(host.paused);
  EXPECT_FALSE(comforts.Key(Down(Key::Space)));
  EXPECT_TRUE(comforts.Key(Down(Key::Pause)));
  // A second press without a release between them. Its repeat flag is unset, so it counts as a new
  // press and ends the pause that the line before began.
  EXPECT_TRUE(comforts.Key(Down(Key::Pause)));
  EXPECT_EQ(host.done, (std::vector<std::string>{"pause", "go on", "pause", "go on"}));
}

TEST(ShellKeys, TheScaleStepsStayBetweenOneAndTheLargestThatFits) {
  RecordingHost host;
  Comforts comforts(host);
  // From 1 the steps give 2 and 3. The third press finds the largest scale and adds no entry to
  // the log.
  for (int i = 0; i < 3; ++i) comforts.Key(Down(Key::Plus, Modifiers::Control));
  EXPECT_EQ(host.scale, 3);
  comforts.Key(Down(Key::Zero, Modifiers::Control));
  // The reset has put the scale at 2, so the first step gives 1. The next two ask for 1 again,
  // which is why the expected log ends with three equal entries, unlike the step up at the largest
  // scale.
  for (int i = 0; i < 3; ++i) comforts.Key(Down(Key::Minus, Modifiers::Control));
  EXPECT_EQ(host.scale, 1);
  EXPECT_EQ(host.done, (std::vector<std::string>{"scale 2", "scale 3", "scale 2", "scale 1", "scale 1", "scale 1"}));
}

TEST(ShellKeys, TheBoxesFullscreenAndQuitAreAskedOfTheFrontEnd) {
  RecordingHost host;
  Comforts comforts(host);
  // No score text has been set yet, so the box gets the stand-by words "No scores yet." After
  // SetScoreText the same key shows what the given function returns, with its line break kept.
  comforts.Key(Down(Key::F2));
  comforts.SetScoreText([] { return std::string(" 1  100  Level 1  2026-12-21\n"); });
  comforts.Key(Down(Key::F2));
  comforts.Key(Down(Key::F1));
  comforts.Key(Down(Key::Escape));  // not fullscreen: the game's
  comforts.Key(Down(Key::F11));
  // The same key as two lines above, but F11 has since set the host's fullScreen flag, so this
  // time Escape adds "window" to the log.
  comforts.Key(Down(Key::Escape));
  comforts.Key(Down(Key::N, Modifiers::Control));
  // A held Ctrl+N must not begin game after game: the expected list has a single "new game" for
  // the press and this repeat.
  comforts.Key(Repeat(Key::N, Modifiers::Control));
  comforts.Key(Down(Key::Q, Modifiers::Control));
  EXPECT_EQ(host.done, (std::vector<std::string>{"scores: No scores yet.", "scores:  1  100  Level 1  2026-12-21\n",
                                                 "help: Arrow keys: move Vesk (a held key keeps walking)", "fullscreen",
                                                 "window", "new game", "quit"}));
}

TEST(ShellKeys, TheHelpNamesEveryComfortsKey) {
  // Searches for the key names only, so the wording around them is free to change. A shortcut that
  // is added or renamed needs its name changed here too.
  const std::string help = ControlsHelpText();
  for (const char* key : {"P or Pause", "Space", "F11", "Escape", "Ctrl+Plus", "Ctrl+Minus", "Ctrl+0", "F1", "F2",
                          "Ctrl+N", "Ctrl+Q", "gamepad"})
    EXPECT_NE(help.find(key), std::string::npos) << key;
}

// ---- The scale ---------------------------------------------------------------------

// A key down when the box opened: its repeats and release are dropped, and
// only a new press is the box's; Ctrl+Q quits from the box.
TEST(ShellKeys, ABoxTakesOnlyTheKeysPressedSinceItOpened) {
  // The codes tell the physical keys apart, whatever Key they map to. The digit shows the need: it
  // arrives as Key::Other, a value that many keys can share. The numbers themselves only have to
  // differ.
  constexpr int kRight = 1, kDigit = 2, kQ = 3;
  const auto event = [](Key key, bool pressed, bool repeat, Modifiers modifiers = Modifiers::None) {
    return KeyEvent{key, modifiers, pressed, repeat};
  };
  using V = BoxKeys::Verdict;
  // The steps run in order on one BoxKeys, so each verdict depends on those before it. Right is
  // dropped until its plain release and new press; its repeat and release then belong to the box.
  // After that release a bare repeat is dropped again, since no new press came first. Q is the
  // box's own without Control.
  const struct {
    int code;
    KeyEvent key;
    V verdict;
  } steps[] = {
      {kRight, event(Key::Right, true, true), V::Drop},   {kRight, event(Key::Right, false, true), V::Drop},
      {kDigit, event(Key::Other, true, false), V::Box},   {kDigit, event(Key::Other, false, false), V::Box},
      {kRight, event(Key::Right, false, false), V::Drop}, {kRight, event(Key::Right, true, false), V::Box},
      {kRight, event(Key::Right, true, true), V::Box},    {kRight, event(Key::Right, false, false), V::Box},
      {kRight, event(Key::Right, true, true), V::Drop},   {kQ, event(Key::Q, true, false, Modifiers::Control), V::Quit},
      {kQ, event(Key::Q, true, false), V::Box},
  };
  BoxKeys keys;
  for (std::size_t i = 0; i < std::size(steps); ++i)
    EXPECT_EQ(keys.Key(steps[i].code, steps[i].key), steps[i].verdict) << "step " << i;
  // Right is listed because a release of it was dropped as belonging to a press from before the
  // box. The digit was pressed and released inside the box, so its code is not in the set.
  EXPECT_EQ(keys.ReleasedStale(), std::set<int>{kRight});
}

TEST(ShellScale, ARememberedScaleIsTakenOnlyWhileItFits) {
  // With a largest scale of 3, the remembered 1 and 3 are taken as they are. The values 0, -1 and
  // 4 lie outside 1 to 3 and give the default of 2, not the nearest bound: 4 does not become 3.
  const struct { int remembered, largest, scale; } cases[] = {{0, 3, 2}, {1, 3, 1}, {3, 3, 3}, {4, 3, 2}, {-1, 3, 2}};
  for (const auto& c : cases) EXPECT_EQ(RestoredScale(c.remembered, c.largest, 2), c.scale) << c.remembered;
  // Even a first size of nothing gives 1 and not 0, so the result stays within the range that the
  // scale steps use.
  EXPECT_EQ(LargestFittingScale({0, 0}, {100, 100}), 1);
  EXPECT_EQ(LargestFittingScale({693, 700}, {100, 100}), 1);
}

// ---- The pad ---------------------------------------------------------------------

TEST(ShellPad, ButtonsAreArrowsEnterAndEscape) {
  const struct {
    PadButton button;
    // A set of direction bits, or 0 for none. Each known button fills either this or the key, and
    // the other field stays empty: 0 here, Key::Other there. A button without a meaning has both
    // empty.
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

TEST(ShellPad, UpAndDownStepAWholeNumberByOne) {
  const struct {
    const char* text;
    int by;
    // No value means that the text can't be stepped: it is empty, has something other than digits,
    // would fall below 0, or is too long. 1234567890 would still fit a 32-bit int, yet it is
    // refused, so the limit is not that of the type.
    std::optional<std::string> stepped;
  } cases[] = {
      {"2", 1, "3"},         {"2", -1, "1"},          {"9", 1, "10"},          {"0", -1, std::nullopt},
      {"", 1, std::nullopt}, {"2a", 1, std::nullopt}, {"-1", 1, std::nullopt}, {"1234567890", 1, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(SteppedNumber(c.text, c.by), c.stepped) << c.text << " by " << c.by;
}

TEST(ShellPad, TheStickCountsPastTheDeadZoneOnItsOwnAxis) {
  const struct {
    // The directions held before the event. An axis replaces only its own pair of bits: with left
    // and up held, LeftX at 0 clears left and keeps up, and LeftY at 32767 turns up into down. A
    // value equal to the dead zone already counts, one less does not, and an unknown axis leaves
    // the bits as they were.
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
  // Equal sets give no events, so a stick that reports the same direction again does not press its
  // arrow twice.
  EXPECT_EQ(ArrowChanges(0, 0), Changes());
  // Left goes, so it is released; up is in both sets, so it gets no event; right and down are new,
  // so they are pressed. The vectors compare in order, so the order of the changes is checked too.
  EXPECT_EQ(ArrowChanges(kPadLeft | kPadUp, kPadUp | kPadDown | kPadRight),
            (Changes{{Key::Left, false}, {Key::Right, true}, {Key::Down, true}}));
}

// ---- The records -----------------------------------------------------------------------

// Refuses to keep anything, as a full disk would.
class RefusingScores final : public ScoreStore {
 public:
  // A returned text is the message for the player, where no value would mean that the score was
  // kept. The counter shows how often the keeper tried.
  std::optional<std::string> Keep(const ScoreEntry& entry) override {
    ++asked;
    return "Your score of " + std::to_string(entry.score) + " cannot be kept.";
  }
  std::vector<ScoreEntry> Entries() const override { return {}; }
  int asked = 0;
};

// What a Keeper needs around it. Declare it before the Keeper and leave it where it is: the hooks
// hold its address, so a moved or shorter-lived one would leave them pointing at nothing.
struct Records {
  MemoryPasswords passwords;
  MemoryScores scores;
  FixedCalendar calendar{"2027-01-04"};
  // The hook reads this at the time of the call, not when the Keeper is built, so a test can end a
  // replay halfway and go on with the same Keeper.
  bool replaying = false;
  std::vector<std::string> told;
  Keeper::Hooks Hooks() {
    return {[this] { return replaying; }, [this](const std::string& words) { told.push_back(words); }};
  }
};

TEST(ShellRecords, PasswordsAreKeptOnceInTheOrderTheyWereTold) {
  Records records;
  Keeper keeper(records.passwords, records.scores, records.calendar, records.Hooks());
  // The second SPIDER and the empty password must leave no trace, and the first SPIDER keeps its
  // place at the front.
  for (const char* password : {"SPIDER", "GHOST", "SPIDER", "", "TRADER"}) keeper.PasswordTold(password);
  const std::vector<std::string> told{"SPIDER", "GHOST", "TRADER"};
  EXPECT_EQ(records.passwords.Passwords(), told);
  EXPECT_EQ(keeper.Completions("Enter password"), told);
  // The prompt decides whether passwords are offered: a question for a number gets none, although
  // three are kept by now.
  EXPECT_EQ(keeper.Completions("Enter a number from 1 to 5"), std::vector<std::string>());
  EXPECT_TRUE(records.told.empty());
}

TEST(ShellRecords, AGameThatEndsEntersItsScoreWithTheLevelItReached) {
  Records records;
  Keeper keeper(records.passwords, records.scores, records.calendar, records.Hooks());
  // No level has been entered yet, so the entry gets "Start" in place of a level name.
  keeper.GameOver(5);  // before any level
  keeper.LevelEntered("Level 1");
  keeper.LevelEntered("Level 2");
  keeper.GameOver(300);
  keeper.LevelEntered("Level 5");
  keeper.LastLevelBeaten(300);
  // Beating the last level enters a score each time it is reported, and the level name stays until
  // another is entered, so both this and the call before it carry "Level 5".
  keeper.LastLevelBeaten(9000);
  // Highest score first, whatever the order of play. The two entries of 300 keep the order they
  // came in: "Level 2" was entered before "Level 5".
  EXPECT_EQ(records.scores.Entries(), (std::vector<ScoreEntry>{{9000, "Level 5", "2027-01-04"},
                                                               {300, "Level 2", "2027-01-04"},
                                                               {300, "Level 5", "2027-01-04"},
                                                               {5, "Start", "2027-01-04"}}));
  // Equal scores still get ranks of their own, here 2 and 3. The columns are compared to the
  // space, so a change of width shows up here.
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
    // The last argument lets the scores of a replay through. It has no effect on passwords, which
    // stay out in both rounds of the loop.
    Keeper keeper(records.passwords, records.scores, records.calendar, records.Hooks(), entersScores);
    keeper.PasswordTold("GHOST");
    keeper.LevelEntered("Level 3");
    keeper.GameOver(70);
    EXPECT_TRUE(records.passwords.Passwords().empty()) << entersScores;
    EXPECT_EQ(records.scores.Entries().size(), entersScores ? 1u : 0u);
    // The player's own game after the replay is kept.
    records.replaying = false;
    // The same Keeper, with only the flag changed: TRADER is kept, while GHOST from the replay has
    // not been saved up and added late.
    keeper.PasswordTold("TRADER");
    EXPECT_EQ(records.passwords.Passwords(), std::vector<std::string>{"TRADER"});
  }
}

TEST(ShellRecords, WhatCannotBeKeptIsToldInTheStoresWords) {
  Records records;
  RefusingScores refusing;
  Keeper keeper(records.passwords, refusing, records.calendar, records.Hooks());
  keeper.GameOver(40);
  // One try and no second one; the refusal reaches the player word for word.
  EXPECT_EQ(refusing.asked, 1);
  EXPECT_EQ(records.told, std::vector<std::string>{"Your score of 40 cannot be kept."});
}

TEST(ShellRecords, TheTableHoldsTheTenBest) {
  MemoryScores scores;
  // Scores 0 to 11 come in rising order, so each new one goes to the top. Two of the twelve must
  // fall out, and they are the lowest, 0 and 1, which leaves 11 first and 2 last.
  for (int i = 0; i < 12; ++i) scores.Keep({i, "Level 1", "2027-01-04"});
  // ASSERT stops the test on a wrong size, because front and back on an empty vector would be
  // undefined behaviour.
  ASSERT_EQ(scores.Entries().size(), kScoreTableSize);
  EXPECT_EQ(scores.Entries().front().score, 11);
  EXPECT_EQ(scores.Entries().back().score, 2);
  // Writing the table as text and reading it back must give equal entries, as the store holds only
  // the text.
  EXPECT_EQ(ParseScores(FormatScores(scores.Entries())), scores.Entries());
}

TEST(ShellRecords, OnlyDigitsMakeADate) {
  const struct {
    const char* date;
    bool sound;
  } cases[] = {
      {"2027-01-04", true},   {"2027-1-04", false}, {"2027-01-4x", false}, {"2027/01/04", false}, {"20270-1-04", false},
      {"2027-01-04 ", false}, {"", false}};
  // The line around the date is sound: a header, then score, level and date separated by tabs.
  // Only the date can make the parse fail. "20270-1-04" has the right length of ten characters,
  // but its first dash is one place too late.
  for (const auto& c : cases)
    EXPECT_EQ(ParseScores(std::string("veskgame scores 1\n1\tLevel 1\t") + c.date + "\n").has_value(), c.sound)
        << c.date;
}

// ---- The table in a store ----------------------------------------------------------------

// A store in memory that another game may write to while this one waits
// for the lock, and whose lock or writes may fail.
class MemoryText final : public TextStore {
 public:
  std::string Name() const override { return "/kept/scores"; }
  Got Read() const override { return got; }
  bool UnderLock(const std::function<void()>& work, std::string& why) override {
    if (!lockable) {
      why = "cannot lock /kept/veskgame.lock: Permission denied";
      return false;
    }
    // The other game's text lands after the lock is had and before the work runs, so work that
    // relies on an earlier read would overwrite it. The exchange empties the field, so this
    // happens once.
    if (otherGame) got = *std::exchange(otherGame, std::nullopt);
    work();
    return true;
  }
  // On failure the held text stays as it was and why gets the reason; on success why is left
  // alone.
  bool Write(const std::string& text, std::string& why) override {
    if (!writable) {
      why = "cannot write /kept/scores: No space left on device";
      return false;
    }
    got = {Got::Kind::Read, text, ""};
    return true;
  }
  std::optional<std::string> SetAside(std::string& why) override {
    if (!movable) {
      why = "cannot rename /kept/scores: Read-only file system";
      return std::nullopt;
    }
    setAside.push_back(got.bytes);
    // The text has moved away, so the store is back in its starting state, which ScoreBook::Load
    // takes as having no scores and no fault to report.
    got = {};
    // The number counts the texts set aside so far, so the first is always "corrupt-1" in a fresh
    // store.
    return "/kept/scores.corrupt-" + std::to_string(setAside.size());
  }

  Got got;
  std::optional<Got> otherGame;  // what another game writes before the lock is had
  bool lockable = true, writable = true, movable = true;
  std::vector<std::string> setAside;
};

TextStore::Got Table(const std::vector<ScoreEntry>& entries) {
  return {TextStore::Got::Kind::Read, FormatScores(entries), ""};
}
TextStore::Got Text(const std::string& bytes) { return {TextStore::Got::Kind::Read, bytes, ""}; }

TEST(ShellScoreBook, AGameIsEnteredIntoTheTableAsTheStoreHoldsItThen) {
  const auto store = std::make_shared<MemoryText>();
  store->got = Table({{50, "Level 1", "2027-01-01"}});
  std::ostringstream err;
  ScoreBook book = ScoreBook::Load(err, store);
  EXPECT_EQ(book.Entries(), (std::vector<ScoreEntry>{{50, "Level 1", "2027-01-01"}}));
  // Set after Load, so the book still knows only the 50. The 80 appears once Keep has the lock,
  // and the result must be 80, 60, 50: with the table from Load, the 80 would be lost.
  store->otherGame = Table({{80, "Level 2", "2027-01-02"}, {50, "Level 1", "2027-01-01"}});
  EXPECT_EQ(book.Keep({60, "Level 3", "2027-01-04"}, err), std::nullopt);
  const std::vector<ScoreEntry> all{
      {80, "Level 2", "2027-01-02"}, {60, "Level 3", "2027-01-04"}, {50, "Level 1", "2027-01-01"}};
  EXPECT_EQ(book.Entries(), all);
  EXPECT_EQ(ParseScores(store->got.bytes), all);
  EXPECT_EQ(err.str(), "");
}

TEST(ShellScoreBook, ATextThatIsNoTableIsSetAsideWithOneLine) {
  const struct {
    TextStore::Got got;
    std::string line;
  } cases[] = {
      {Text("veskgame scores 1\nbroken\n"),
       "veskgame: /kept/scores is no score table; kept as /kept/scores.corrupt-1\n"},
      {{TextStore::Got::Kind::TooLarge, "", "/kept/scores is larger than 1 MiB"},
       "veskgame: /kept/scores is larger than 1 MiB; kept as /kept/scores.corrupt-1\n"},
  };
  // A store for each case, so that the name it reports ends in 1 both times.
  for (const auto& c : cases) {
    const auto store = std::make_shared<MemoryText>();
    store->got = c.got;
    std::ostringstream err;
    ScoreBook book = ScoreBook::Load(err, store);
    EXPECT_EQ(err.str(), c.line);
    // What was set aside is the text as it stood. For the table that is too large the bytes are
    // empty, since Read gave only the reason.
    EXPECT_EQ(store->setAside, std::vector<std::string>{c.got.bytes});
    EXPECT_TRUE(book.Entries().empty());
    // The old text is out of the way, so the book is usable again and starts a new table with this
    // one entry.
    EXPECT_EQ(book.Keep({10, "Level 1", "2027-01-04"}, err), std::nullopt);
    EXPECT_EQ(ParseScores(store->got.bytes), (std::vector<ScoreEntry>{{10, "Level 1", "2027-01-04"}}));
  }
}

TEST(ShellScoreBook, AStoreThatCannotBeUsedKeepsNothingAndSaysSoOnce) {
  // The read itself fails here, so the reason is the store's own, and nothing about setting aside
  // is added to it.
  const auto unusable = [] {
    auto store = std::make_shared<MemoryText>();
    store->got = {TextStore::Got::Kind::Unusable, "", "/kept/scores is a FIFO, not a file"};
    return store;
  };
  const auto unmovable = [] {
    auto store = std::make_shared<MemoryText>();
    store->got = Text("not a table\n");
    store->movable = false;
    return store;
  };
  // Setting aside needs the lock. When that is refused, the text stays where it is, even though
  // this store would allow the move.
  const auto unlockable = [] {
    auto store = std::make_shared<MemoryText>();
    store->got = Text("not a table\n");
    store->lockable = false;
    return store;
  };
  const struct {
    std::shared_ptr<MemoryText> store;
    std::string why;
  } cases[] = {
      {unusable(), "/kept/scores is a FIFO, not a file"},
      {unmovable(),
       "/kept/scores is no score table, and cannot be set aside: cannot rename /kept/scores: Read-only "
       "file system"},
      {unlockable(),
       "/kept/scores is no score table, and cannot be set aside: cannot lock /kept/veskgame.lock: "
       "Permission denied"},
  };
  for (const auto& c : cases) {
    const std::string before = c.store->got.bytes;
    std::ostringstream err;
    ScoreBook book = ScoreBook::Load(err, c.store);
    EXPECT_EQ(err.str(), "veskgame: " + c.why + "; the scores are not kept\n");
    // Load has already written the reason to err, so Keep adds nothing there. It tells the player
    // once, with the score, and the next refusal returns no value.
    EXPECT_EQ(book.Keep({10, "Level 1", "2027-01-04"}, err), "Your score of 10 cannot be kept: " + c.why + ".");
    EXPECT_EQ(book.Keep({20, "Level 1", "2027-01-04"}, err), std::nullopt);
    EXPECT_EQ(err.str(), "veskgame: " + c.why + "; the scores are not kept\n");
    // These stores would accept a write, so unchanged bytes show that the book did not put a new
    // table over a text it could neither read nor move.
    EXPECT_EQ(c.store->got.bytes, before);
    EXPECT_TRUE(c.store->setAside.empty());
  }
}

TEST(ShellScoreBook, AWriteThatFailsIsSaidOnceAndToldOnce) {
  const auto store = std::make_shared<MemoryText>();
  std::ostringstream err;
  ScoreBook book = ScoreBook::Load(err, store);
  // Switched off only after Load, so the book starts out usable and the fault first shows in Keep.
  // That is why the line in err comes from Keep here, and has no "the scores are not kept" after
  // it.
  store->writable = false;
  const std::string why = "cannot write /kept/scores: No space left on device";
  EXPECT_EQ(book.Keep({10, "Level 1", "2027-01-04"}, err), "Your score of 10 cannot be kept: " + why + ".");
  EXPECT_EQ(book.Keep({20, "Level 1", "2027-01-04"}, err), std::nullopt);
  EXPECT_EQ(err.str(), "veskgame: " + why + "\n");
  // Nowhere to keep it at all: the same words.
  ScoreBook nowhere = ScoreBook::Load(err, nullptr);
  // Without a store the player gets a reason of the book's own. The check below shows that err
  // gained no line from it, neither in Load nor in Keep.
  EXPECT_EQ(nowhere.Keep({30, "Level 1", "2027-01-04"}, err),
            "Your score of 30 cannot be kept: there is no folder to keep it in.");
  EXPECT_EQ(err.str(), "veskgame: " + why + "\n");
}

}  // namespace
}  // namespace vesk::shell
