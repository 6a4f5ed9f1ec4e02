// The rules by which a script answers the game's boxes, and refuses what
// cannot be done, hold alike for every host of the interpreter: vesk-sim
// over the headless backend, and the replay driver the window and the page
// play with.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/Unit1.h"
#include "levels/Resources.h"
#include "platform/BoxAnswers.h"
#include "platform/headless/Headless.h"
#include "script/ReplayDriver.h"
#include "tools/sim/Simulator.h"

namespace vesk {
namespace {

// What one run of a script came to, in a form in which two hosts can be compared. A code of -1
// means that no run set it.
struct Played {
  int code = -1;
  std::string printed;  // one line each
  std::string refusal;  // the reason, without who says it or on which line
  int line = 0;
};

// "WHO: line N: REASON" taken apart.
void TakeRefusal(const std::string& text, Played& played) {
  const std::string marker = ": line ";
  const auto at = text.find(marker);
  if (at == std::string::npos) return;
  const auto colon = text.find(": ", at + marker.size());
  played.line = std::stoi(text.substr(at + marker.size(), colon - at - marker.size()));
  played.refusal = text.substr(colon + 2);
  // The simulator's text comes from a stream and may end its line, while the replay hands over a
  // bare line; dropping the line end makes the two equal.
  if (!played.refusal.empty() && played.refusal.back() == '\n') played.refusal.pop_back();
}

Played BySim(const std::string& script) {
  std::istringstream in(script);
  std::ostringstream out, err;
  Played played;
  {
    // The simulator is gone before the streams are read, so anything it writes while being
    // destroyed is counted too.
    Simulator simulator(in, out, err, 1);
    played.code = simulator.Run();
  }
  played.printed = out.str();
  TakeRefusal(err.str(), played);
  return played;
}

// A front end with no screen: the headless backend's clock and keys, a
// real clock that moves only when the driver pauses, and the boxes handed
// to the driver as a window hands them.
class HeadlessReplayHost final : public IReplayHost, public IDialogs {
 public:
  explicit HeadlessReplayHost(HeadlessPlatform& platform) : platform_(platform) {}
  // Set by ByReplay before Run. The driver needs the host to be built, so the host can learn of
  // the driver only afterwards; every box below goes through this pointer.
  ReplayDriver* driver = nullptr;
  Played played;

  std::int64_t RealNow() override { return real_; }
  // A pause only moves the number that RealNow gives, so a script with long waits takes no real
  // time.
  void RealPause(std::int64_t milliseconds) override { real_ += milliseconds; }
  const Scheduler& Timers() const override { return platform_.Timers(); }
  void AdvanceTo(Scheduler::Time target) override {
    // Goes through Enter, so that what the timers run is wrapped like any other entry into the
    // game.
    Enter([this, target] { platform_.AdvanceTo(target); });
  }
  bool Closing() const override { return platform_.CloseRequested(); }
  // The inner block ends the scope before ReleasePending is called, so the release comes after the
  // entry has returned.
  void Enter(const std::function<void()>& entry) override {
    {
      DeletionScope scope;
      entry();
    }
    DeletionScope::ReleasePending();
  }
  void HoldKey(int key) override { platform_.Hold(key); }
  void ReleaseKey(int key) override { platform_.Release(key); }
  void ReleaseAllKeys() override { platform_.ReleaseAll(); }
  void TapKey(int key) override { platform_.Tap(key); }
  void ShowAnswer(const std::string&, bool) override {}
  // Ends each line, so that the whole can be compared with the simulator's output stream.
  void Print(const std::string& line) override { played.printed += line + "\n"; }
  void Refuse(const std::string& line) override { TakeRefusal(line, played); }

  void ShowMessage(const std::string& text) override { driver->Message(text); }
  bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) override {
    const std::optional<std::string> answer = driver->Input(caption, prompt, value);
    // `value` brings in the text the box starts with and takes out the answer; with no answer it
    // stays as it was and the result is false.
    if (answer) value = *answer;
    return answer.has_value();
  }
  bool Confirm(const std::string& question) override { return driver->Confirm(question); }
  void ShowException(const std::string& message) override { driver->Exception(message); }

 private:
  HeadlessPlatform& platform_;
  std::int64_t real_ = 0;
};

Played ByReplay(const std::string& script) {
  HeadlessPlatform platform;
  platform.SetSeed(1);
  HeadlessReplayHost host(platform);
  // The host takes the boxes and the headless platform the other services. This comes before the
  // form is created, so a box opened from then on reaches the host.
  Services().Install(&host, &platform, &platform, &platform, &platform);
  std::optional<LoadError> error;
  Form1Ptr form = TForm1::Create(Resources::Embedded(), error);
  if (!form) {
    // ASSERT cannot be used in a function that returns a value. The empty result keeps its code of
    // -1, which no row of the tests expects, so the comparison fails as well.
    ADD_FAILURE() << error->ToString();
    return {};
  }
  platform.Attach(*form);
  std::istringstream in(script);
  ReplayDriver driver(in, "played.vsim", ReplayPace::kFastest, *form, host);
  // Must be set before Run, as the first box of the script uses it.
  host.driver = &driver;
  host.played.code = driver.Run();
  platform.Detach();
  return host.played;
}

TEST(BoxAnswers, EveryHostOfAScriptAnswersAndRefusesABoxAlike) {
  struct Case {
    const char* what;
    const char* script;
    int code;
    int line;  // of the refusal, 0 for none
    const char* refusal;
  };
  const std::string box = "\"input: Enter password | Enter password for certain level | \"";
  const Case cases[] = {
      {"queued before the box, oldest first", "reply nope\nreply GoldCoins!\nclick PasswordLabel\nprint Vesk\n", 0, 0,
       ""},
      {"read on after the box, blanks kept", "click PasswordLabel\n# open\n\nreply  Gold \ncancel\nprint Vesk\n", 0, 0,
       ""},
      {"a boxwait holds the box, then the message",
       "boxwait 700\nreply DancingUnderSky\nboxwait 300\n"
       "click PasswordLabel\nstatus\n",
       0, 0, ""},
      {"a yes cannot answer an input box", "echo before\nclick PasswordLabel\nyes\necho never\n", 3, 3,
       "a yes or no cannot answer the input box "},
      {"one boxwait a box", "boxwait 10\nboxwait 10\nclick PasswordLabel\necho never\n", 3, 3,
       "a second boxwait cannot answer the input box "},
      {"another command is no answer", "click PasswordLabel\necho never\n", 3, 2, "no answer for the box "},
      {"the script ends with the box open", "click PasswordLabel\n", 3, 1, "no answer for the box "},
  };
  for (const Case& c : cases) {
    const Played sim = BySim(c.script);
    const Played replay = ByReplay(c.script);
    // A refusal ends by quoting the box, so each row holds only the words before it.
    const std::string refusal = c.line ? c.refusal + box : "";
    EXPECT_EQ(sim.code, c.code) << c.what;
    EXPECT_EQ(sim.line, c.line) << c.what;
    EXPECT_EQ(sim.refusal, refusal) << c.what;
    // A box that takes an answer prints it; a refused one is quoted instead.
    if (!c.line) {
      EXPECT_NE(sim.printed.find(" -> "), std::string::npos) << c.what;
    }
    // The simulator is held to the row and the replay to the simulator, so the printed text must
    // match without being written out in the rows.
    EXPECT_EQ(replay.code, sim.code) << c.what;
    EXPECT_EQ(replay.line, sim.line) << c.what;
    EXPECT_EQ(replay.refusal, sim.refusal) << c.what;
    EXPECT_EQ(replay.printed, sim.printed) << c.what;
  }
}

// A line the game cannot carry out stops every host alike, on that line.
TEST(BoxAnswers, ALineRefusedWhilePlayingIsRefusedAlikeByEveryHost) {
  struct Case {
    const char* script;
    int code;
    int line;
    const char* refusal;
  };
  const Case cases[] = {
      {"echo one\nclick ApplicationEvents1\necho never\n", 2, 2, "ApplicationEvents1 cannot be clicked"},
      {"# a comment\nreply-secret Vesk\nclick PasswordLabel\n", 2, 2, "Vesk is no spikes object"},
      {"click PasswordLabel\nreply-secret PasswordLabel\n", 2, 2, "PasswordLabel is no spikes object"},
  };
  for (const Case& c : cases) {
    const Played sim = BySim(c.script);
    const Played replay = ByReplay(c.script);
    EXPECT_EQ(sim.code, c.code) << c.script;
    EXPECT_EQ(sim.line, c.line) << c.script;
    EXPECT_EQ(sim.refusal, c.refusal) << c.script;
    EXPECT_EQ(replay.code, sim.code) << c.script;
    EXPECT_EQ(replay.line, sim.line) << c.script;
    EXPECT_EQ(replay.refusal, sim.refusal) << c.script;
    EXPECT_EQ(replay.printed, sim.printed) << c.script;
  }
}

// The confirmation boxes, which no script a player could play reaches soon.
TEST(BoxAnswers, AConfirmationTakesAYesOrANoAfterOneBoxwait) {
  using Kind = BoxAnswers::Kind;
  struct Case {
    const char* what;
    std::vector<BoxAnswers::Answer> queued;
    std::optional<Kind> answer;
    const char* refusal;  // empty for none
    std::int64_t stayed;
  };
  // A boxwait is served as soon as it is taken, and a second one is refused before any waiting:
  // with 5 and 7 queued the box stays 5, not 12.
  const Case cases[] = {
      {"yes", {{Kind::Yes, ""}}, Kind::Yes, "", 0},
      {"no after a boxwait", {{Kind::Wait, "", 250}, {Kind::No, ""}}, Kind::No, "", 250},
      {"a reply", {{Kind::Ok, "yes"}}, std::nullopt, "a reply or cancel cannot answer the confirmation box \"q?\"", 0},
      {"a cancel",
       {{Kind::Cancel, ""}},
       std::nullopt,
       "a reply or cancel cannot answer the confirmation box \"q?\"",
       0},
      {"two boxwaits",
       {{Kind::Wait, "", 5}, {Kind::Wait, "", 7}},
       std::nullopt,
       "a second boxwait cannot answer the confirmation box \"q?\"",
       5},
      {"nothing", {}, std::nullopt, "no answer for the box \"q?\"", 0},
  };
  for (const Case& c : cases) {
    BoxAnswers answers;
    std::int64_t stayed = 0;
    // Adds up the time asked for instead of waiting.
    answers.Stay = [&](std::int64_t milliseconds) { stayed += milliseconds; };
    for (const BoxAnswers::Answer& answer : c.queued) answers.Queue(answer);
    // False asks for a confirmation's answer; an input box passes true, as in the next test.
    const BoxAnswers::Taken taken = answers.Take(false, "q?");
    EXPECT_EQ(taken.answer ? std::optional<Kind>(taken.answer->kind) : std::nullopt, c.answer) << c.what;
    EXPECT_EQ(taken.refusal.value_or(""), c.refusal) << c.what;
    EXPECT_EQ(stayed, c.stayed) << c.what;
  }
}

TEST(BoxAnswers, ABoxHeldOpenTillThePlayStopsTakesNothingAndRefusesNothing) {
  BoxAnswers answers;
  bool stopped = false;
  answers.Stopped = [&] { return stopped; };
  // The play stops during the wait itself, so the answers must ask Stopped again once Stay has
  // returned.
  answers.Stay = [&](std::int64_t) { stopped = true; };
  answers.Queue({BoxAnswers::Kind::Wait, "", 100});
  answers.Queue({BoxAnswers::Kind::Ok, "late"});
  const BoxAnswers::Taken taken = answers.Take(true, "input: a | b | c");
  EXPECT_FALSE(taken.answer);
  EXPECT_FALSE(taken.refusal);
  // The boxwait was used up, while the reply behind it is still queued.
  EXPECT_EQ(answers.Pending(), 1u);
}

// The names a replay checks a script against come from the compiled
// records; they are every name of the game those records build.
TEST(DescriptionNames, AreTheNamesOfTheGameTheRecordsBuild) {
  HeadlessPlatform platform;
  platform.SetSeed(0);
  platform.Install();
  std::optional<LoadError> error;
  Form1Ptr form = TForm1::Create(Resources::Embedded(), error);
  ASSERT_TRUE(form) << error->ToString();
  // The form's own name is put in first, since the loop adds only the components it holds.
  std::set<std::string> built{form->Name()};
  for (int i = 0; i < form->ComponentCount(); ++i) built.insert(form->Components(i)->Name());
  // Keeps the comparison below from passing on two sets that are empty or nearly so.
  EXPECT_GT(built.size(), 100u);
  // The sets must be equal, so a name missing from the records fails just as one too many does.
  EXPECT_EQ(EmbeddedDescriptionNames(), built);
}

}  // namespace
}  // namespace vesk
