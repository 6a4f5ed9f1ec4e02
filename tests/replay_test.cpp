// Reading scripts for a replay in the window, and writing a game as a
// script: what each accepts and refuses, and that a recording played by
// vesk-sim reaches the state the game had.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "script/Provenance.h"
#include "script/RecordFile.h"
#include "script/Recorder.h"
#include "script/ReplayDriver.h"
#include "script/ReplayPace.h"
#include "script/ReplayScript.h"
#include "script/ScriptFile.h"
#include "script/ScriptReader.h"
#include "script/ScriptSource.h"
#include "tools/sim/Simulator.h"

namespace vesk {
namespace {

TEST(ReadReplayScript, TakesEveryCommandAPlayerCouldGive) {
  const std::string text =
      "# vesk-sim --seed 42\n"
      "\n"
      "   # a comment\n"
      "click PasswordLabel\r\n"
      "reply  two blanks \n"
      "reply\n"
      "boxwait 0\n"
      "hold Left 40\n"
      "tap W\n"
      "release all\n"
      "release Left Down\n"
      "key 13\n"
      "wait 86400000\n"
      "deactivate\n"
      "activate\n"
      "cancel\n"
      "yes\n"
      "no\n"
      "reply-secret VeskSpikes1\n"
      "print Vesk Ghost\n"
      "status\n"
      "dump\n"
      "echo  said  \n";
  auto read = ReadReplayScript(text);
  ASSERT_TRUE(std::holds_alternative<ReplayScript>(read)) << std::get<ReplayScriptError>(read).reason;
  const ReplayScript& script = std::get<ReplayScript>(read);
  ASSERT_TRUE(script.seed);
  // The seed comes from the comment on the first line, so that line is more than a remark: with
  // another first line the script would carry no seed of its own.
  EXPECT_EQ(*script.seed, 42);
  std::vector<std::string> names;
  for (const ReplayCommand& c : script.commands) names.push_back(c.command);
  EXPECT_EQ(names,
            (std::vector<std::string>{"click",   "reply",        "reply", "boxwait",    "hold",     "tap",    "release",
                                      "release", "key",          "wait",  "deactivate", "activate", "cancel", "yes",
                                      "no",      "reply-secret", "print", "status",     "dump",     "echo"}));
  const auto& c = script.commands;
  EXPECT_EQ(c[0].line, 4);
  EXPECT_EQ(c[0].words, std::vector<std::string>{"PasswordLabel"});
  EXPECT_EQ(c[1].rest, " two blanks ");  // after the one blank, kept exactly
  EXPECT_EQ(c[2].rest, "");
  // Key words become key codes while the script is read, in the order written: Left and Down give
  // 37 and 40. A bare number is taken as the code itself, as with key 13 below.
  EXPECT_EQ(c[4].keys, (std::vector<int>{37, 40}));
  EXPECT_EQ(c[5].keys, std::vector<int>{87});
  // release all leaves the key list empty, and the empty list stands for every key. Code that
  // handles release must not take an empty list to mean that there is nothing to do.
  EXPECT_TRUE(c[6].keys.empty());
  EXPECT_EQ(c[7].keys, (std::vector<int>{37, 40}));
  EXPECT_EQ(c[8].keys, std::vector<int>{13});
  // 86400000 ms, one day, is the longest wait accepted. The refusal test below tries 86400001, so
  // the two together pin the limit from both sides.
  EXPECT_EQ(c[9].milliseconds, 86'400'000);
  EXPECT_EQ(c[19].rest, " said  ");
  // Lines meant for a box count as answers: reply, boxwait and reply-secret here. A boxwait counts
  // although it only says how long the box stays open. A click and a plain wait do not.
  EXPECT_TRUE(c[1].IsAnswer() && c[3].IsAnswer() && c[15].IsAnswer());
  EXPECT_FALSE(c[0].IsAnswer() || c[9].IsAnswer());
}

TEST(ReadReplayScript, RefusesWhatNoPlayerCanDoAndMalformedLinesNamingTheLine) {
  struct Case {
    const char* text;
    int line;
    // Only the start of the reason is compared, so the wording after it may change without
    // breaking this test. CheckReplay's test further down compares one such reason whole.
    const char* reasonStart;
  };
  const Case cases[] = {
      {"status\nset Vesk.Left 10\n", 2, "set is no player's command"},
      {"place 10 20\n", 1, "place is no player's command"},
      {"# x\n\nstep Left\n", 3, "step is no player's command"},
      {"step2 Up\n", 1, "step2 is no player's command"},
      {"fire VeskTrigger1\n", 1, "fire is no player's command"},
      {"jump\n", 1, "unknown command jump"},
      {"wait\n", 1, "wait takes milliseconds"},
      {"wait -1\n", 1, "wait takes milliseconds"},
      {"wait 86400001\n", 1, "wait takes milliseconds"},
      {"wait 10ms\n", 1, "wait takes milliseconds"},
      {"wait 99999999999999999999\n", 1, "wait takes milliseconds"},
      {"boxwait 1 2\n", 1, "boxwait takes milliseconds"},
      {"key\n", 1, "key takes one key"},
      {"key Left Right\n", 1, "key takes one key"},
      {"hold Jump\n", 1, "unknown key Jump"},
      {"tap 65536\n", 1, "unknown key 65536"},
      {"release all Left\n", 1, "unknown key all"},
      {"hold\n", 1, "hold takes keys"},
      {"click\n", 1, "click takes one name"},
      {"reply-secret A B\n", 1, "reply-secret takes one name"},
      {"print\n", 1, "print takes names"},
      {"cancel now\n", 1, "cancel takes nothing"},
      {"status please\n", 1, "status takes nothing"},
      {"# vesk-sim --seed x\n", 1, "the seed is no integer"},
  };
  for (const Case& c : cases) {
    auto read = ReadReplayScript(c.text);
    ASSERT_TRUE(std::holds_alternative<ReplayScriptError>(read)) << c.text;
    const ReplayScriptError& error = std::get<ReplayScriptError>(read);
    EXPECT_EQ(error.line, c.line) << c.text;
    // rfind with position 0 can match only at the very start of the string, so this is a
    // starts-with test: 0 means that the reason begins with the expected words.
    EXPECT_EQ(error.reason.rfind(c.reasonStart, 0), 0u) << c.text << " gave: " << error.reason;
  }
}

TEST(ReadReplayScript, ReadsEveryCommittedScriptThatAPlayerCouldHavePlayed) {
  // The walkthrough is played by the game clock alone.
  std::ifstream file(std::string(VESK_SCRIPT_DIR) + "/walkthrough.vsim");
  ASSERT_TRUE(file);
  std::stringstream text;
  text << file.rdbuf();
  auto read = ReadReplayScript(text.str());
  ASSERT_TRUE(std::holds_alternative<ReplayScript>(read)) << std::get<ReplayScriptError>(read).reason;
  // The lower bound guards against a read that succeeds but stops early, which the check for an
  // error alone would not notice.
  EXPECT_GT(std::get<ReplayScript>(read).commands.size(), 10'000u);
  EXPECT_EQ(std::get<ReplayScript>(read).seed, 1);
}

// The eight game keys have words; other codes are written as plain numbers, so 13 becomes the word
// 13 and reads back as 13. The recorder writes these words and the script reader takes them, so
// both directions must agree or a recording would press other keys on replay.
TEST(KeyWords, NamesAndCodesGoBothWays) {
  struct Case {
    int code;
    const char* word;
  };
  const Case cases[] = {{37, "Left"}, {39, "Right"}, {38, "Up"}, {40, "Down"}, {65, "A"},
                        {68, "D"},    {87, "W"},     {83, "S"},  {13, "13"},   {0, "0"}};
  for (const Case& c : cases) {
    EXPECT_EQ(KeyWord(c.code), c.word);
    EXPECT_EQ(KeyCodeOf(c.word), c.code);
  }
  // The order is part of what is checked, arrows before letters, and not just which keys are in
  // the list.
  EXPECT_EQ(GameKeys(), (std::vector<int>{37, 39, 38, 40, 65, 68, 87, 83}));
  // Words are matched with their case, so left is no key, and a negative number is no key code.
  EXPECT_FALSE(KeyCodeOf("left"));
  EXPECT_FALSE(KeyCodeOf("-1"));
}

// ---- The recorder ----------------------------------------------------------------------

std::vector<std::string> Lines(const std::string& text) {
  // The line feed ends a line and does not start another, so a text that ends in one gives no
  // empty last entry. The expected lists below rely on that, and so cannot tell whether the final
  // line feed is there.
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Stands for no key in either set passed to TimerFires: the second argument holds the keys that
// are down, the third those pressed since they were last polled.
const std::set<int> kNone;

// Times passed in are absolute, while the script holds differences: 1500, 1700, 1730 and 2000
// become waits of 1500, 200, 30 and 270. The activation at time 0 gets no wait, since none has
// passed. The inner scope ends the recorder before the text is read, so the check does not depend
// on when lines are written out.
TEST(Recorder, WritesTheSeedThenEachCommandWithTheTimeBetween) {
  std::ostringstream out;
  {
    Recorder recorder(out, 77);
    recorder.Activation(0, true);
    recorder.Click(1500, "BeginnerLabel");
    recorder.KeyDown(1700, 39);
    recorder.KeyDown(1730, 39);  // a repeat
    recorder.Activation(2000, false);
  }
  EXPECT_EQ(Lines(out.str()),
            (std::vector<std::string>{"# vesk-sim --seed 77", "activate", "wait 1500", "click BeginnerLabel",
                                      "wait 200", "key Right", "wait 30", "key Right", "wait 270", "deactivate"}));
}

// Key changes must stand before the wait, because the tick fires during that wait and polls the
// keys as they are then. At 273 Right is no longer down and Up was tapped, so release Right and
// tap Up come first and then wait 91. On the first tick Right is both down and tapped, and the
// hold alone covers it.
TEST(Recorder, GivesEachClockTickTheKeyStateItSawBeforeTheWaitThatReachesIt) {
  std::ostringstream out;
  {
    Recorder recorder(out, 1);
    // Right held through two ticks, then let go; Up tapped between ticks.
    recorder.TimerFires(91, {39}, {39});
    // KeyPolled tells the recorder that the game has seen the press. Without it a later tap of the
    // same key would be taken for the earlier one still waiting, as the two ticks with Down at the
    // end show.
    recorder.KeyPolled(39);
    recorder.TimerFires(182, {39}, kNone);
    recorder.TimerFires(273, kNone, {38});
    recorder.KeyPolled(38);
    recorder.TimerFires(364, kNone, kNone);
    // A tap that no tick polled yet is not tapped twice.
    recorder.TimerFires(1000, kNone, {40});
    recorder.TimerFires(1091, kNone, {40});
  }
  EXPECT_EQ(Lines(out.str()),
            (std::vector<std::string>{"# vesk-sim --seed 1", "hold Right", "wait 91", "wait 91", "release Right",
                                      "tap Up", "wait 91", "wait 91", "tap Down", "wait 636", "wait 91"}));
}

TEST(Recorder, GoingOnAfterAScriptWritesOnlyWhatFollowsFromWhereItsClockStands) {
  std::ostringstream out;
  {
    // After gives the clock's position instead of a seed, so no seed line is written and the first
    // wait counts from there: 5040 - 5000 = 40. Lines added to an existing script must not carry a
    // second header.
    Recorder recorder(out, Recorder::After{5000});
    recorder.KeyDown(5040, 38);
    recorder.TimerFires(5076, {38}, kNone);
    recorder.KeyPolled(38);
    // The tick before it left the clock at 5076, so a time of 4990 lies in the past. The key is
    // written with no wait, as a negative one could not be read back.
    recorder.KeyDown(4990, 40);  // never before where the script left the clock
  }
  EXPECT_EQ(Lines(out.str()), (std::vector<std::string>{"wait 40", "key Up", "hold Up", "wait 36", "key Down"}));
}

// A player of the script needs the answers before the command that opens the box, since that
// command does not end until the box is closed. So the click at 100 gives wait 100, then the lines
// of both its boxes, and only then the click itself. The time spent in boxes is not waited again:
// the tick at 2691 is 91 after the last box closed at 2600.
TEST(Recorder, PutsABoxsTimeAndAnswerBeforeTheCommandThatOpenedIt) {
  std::ostringstream out;
  {
    Recorder recorder(out, 1);
    recorder.Click(100, "PasswordLabel");
    recorder.BoxOpened(100);
    recorder.BoxClosed(2100, Recorder::Answer::Reply, "DancingUnderSky");
    recorder.BoxOpened(2100);  // the congratulation
    recorder.BoxClosed(2600, Recorder::Answer::Closed);
    // A tick whose step opens a box; the ghost opens another while it is open.
    recorder.TimerFires(2691, {40}, kNone);
    recorder.BoxOpened(2691);
    recorder.TimerFires(3000, {40}, kNone);  // while a box is open: nothing
    recorder.BoxOpened(3000);
    recorder.BoxClosed(3200, Recorder::Answer::Closed);
    recorder.BoxClosed(4000, Recorder::Answer::Cancel);
    recorder.KeyDown(4100, 37);
    recorder.BoxOpened(4100);
    // A box closed in the same millisecond still gets its boxwait 0. The key that opened it is
    // written after the answer, while the 100 ms since the previous box closed at 4000 stand
    // before it.
    recorder.BoxClosed(4100, Recorder::Answer::Yes);
    recorder.Click(4200, "Shop");
    recorder.BoxOpened(4200);
    recorder.BoxClosed(4300, Recorder::Answer::No);
    recorder.Click(4400, "PasswordLabel");
    recorder.BoxOpened(4400);
    // An empty reply is written as the bare word with no blank after it, which the reader takes as
    // a reply with empty text.
    recorder.BoxClosed(4500, Recorder::Answer::Reply, "");
  }
  EXPECT_EQ(Lines(out.str()), (std::vector<std::string>{"# vesk-sim --seed 1",
                                                        "wait 100",
                                                        "boxwait 2000",
                                                        "reply DancingUnderSky",
                                                        "boxwait 500",
                                                        "click PasswordLabel",
                                                        "hold Down",
                                                        "boxwait 1309",
                                                        "boxwait 200",
                                                        "cancel",
                                                        "wait 91",
                                                        "wait 100",
                                                        "boxwait 0",
                                                        "yes",
                                                        "key Left",
                                                        "wait 100",
                                                        "boxwait 100",
                                                        "no",
                                                        "click Shop",
                                                        "wait 100",
                                                        "boxwait 100",
                                                        "reply",
                                                        "click PasswordLabel"}));
}

TEST(Recorder, WritesEachCommandAsSoonAsItAndItsBoxesAreDone) {
  std::ostringstream out;
  Recorder recorder(out, 1);
  recorder.Click(10, "PasswordLabel");
  recorder.BoxOpened(10);
  recorder.Flush();  // a box is open: its answer is not known yet
  // The seed and wait 10 can go out at once, but the click has to stay back: its box lines belong
  // before it, and a line already written to a stream cannot be moved.
  EXPECT_EQ(Lines(out.str()).size(), 2u);
  recorder.BoxClosed(20, Recorder::Answer::Cancel);
  recorder.Flush();
  EXPECT_EQ(Lines(out.str()), (std::vector<std::string>{"# vesk-sim --seed 1", "wait 10", "boxwait 10", "cancel",
                                                        "click PasswordLabel"}));
}

// A recording played by vesk-sim: the password box open 2 s, level 3's
// congratulation 1.5 s, then the hero walking down by five ticks of the
// game clock; a script written by hand for the same game must end in the
// same place.
TEST(Recorder, ARecordingReplaysInVeskSimToTheSameState) {
  std::ostringstream recording;
  {
    Recorder recorder(recording, 13);
    recorder.Activation(0, true);
    recorder.Click(500, "PasswordLabel");
    recorder.BoxOpened(500);
    recorder.BoxClosed(2500, Recorder::Answer::Reply, "DancingUnderSky");
    recorder.BoxOpened(2500);
    recorder.BoxClosed(4000, Recorder::Answer::Closed);
    for (int tick = 1; tick <= 5; ++tick) {
      recorder.TimerFires(4000 + 91 * tick, {40}, kNone);
      recorder.KeyPolled(40);
    }
    // A timer other than the game clock also cuts the wait in two. The fifth tick is at 4455, so
    // this one gives wait 45, and the tick at 4546 gives wait 46. Down is let go between them,
    // before the sixth tick can poll it.
    recorder.TimerFires(4500, {40}, kNone);  // another timer, between two ticks
    recorder.TimerFires(4000 + 91 * 6, kNone, kNone);
  }
  const std::string expected =
      "# vesk-sim --seed 13\nactivate\nwait 500\nboxwait 2000\nreply DancingUnderSky\nboxwait 1500\n"
      "click PasswordLabel\nhold Down\nwait 91\nwait 91\nwait 91\nwait 91\nwait 91\nwait 45\nrelease Down\nwait "
      "46\n";
  EXPECT_EQ(recording.str(), expected);

  // The same game as a hand-written script.
  const std::string byHand =
      "boxwait 2000\nreply DancingUnderSky\nboxwait 1500\nclick PasswordLabel\nhold Down\nwait 500\n"
      "release Down\nwait 46\n";
  // One game at a time: each installs its own backend.
  auto play = [](const std::string& script) {
    // The two commands added at the end print the state, and that output is what gets compared.
    // The scripts themselves print nothing that would be needed for it.
    std::istringstream in(script + "status\nprint Vesk\n");
    std::ostringstream out, err;
    Simulator simulator(in, out, err, 13);
    EXPECT_EQ(simulator.Run(), Simulator::Ok) << err.str();
    return out.str();
  };
  const std::string recorded = play(recording.str());
  EXPECT_EQ(recorded, play(byHand));
  // Five steps down from the level's entry.
  EXPECT_NE(recorded.find("Vesk TVesk parent=PnlLev3 rect=35,78,"), std::string::npos) << recorded;
}

}  // namespace
// A replay and vesk-sim must take the same text after `echo` or `reply`,
// whichever blank follows the command word.
TEST(ReplayScriptReader, TakesTheTextAfterTheCommandAsVeskSimDoes) {
  // One blank or tab after the word is the separator and anything beyond it belongs to the text,
  // so the second tab of the fourth line is kept. The bare echo has empty text and prints just a
  // line feed.
  for (const std::string line : {"echo plain", "echo  two blanks ", "echo\ttab", "echo\t\tleft tab", "echo"}) {
    auto read = ReadReplayScript(line + "\n");
    ASSERT_TRUE(std::holds_alternative<ReplayScript>(read)) << line;
    std::istringstream script(line + "\n");
    std::ostringstream out, err;
    Simulator sim(script, out, err, 1);
    ASSERT_EQ(sim.Run(), Simulator::Ok) << err.str();
    EXPECT_EQ(std::get<ReplayScript>(read).commands.at(0).rest + "\n", out.str()) << line;
  }
}

}  // namespace vesk

namespace vesk {
namespace {

// ---- The pace ------------------------------------------------------------------

// A wait played against a clock of the test's own: every step either moves
// the virtual clock or sleeps; a stall (the window busy elsewhere) adds real
// time at one step. The wait must end, in about its length over the speed.
struct PaceCase {
  // Game milliseconds for each real one: at 4, a wait of 2000 should take 500 real milliseconds,
  // and at 0.01 a wait of 50 takes 5000.
  double speed;
  std::int64_t wait;
  std::int64_t interval;  // a timer due every interval, 0 for none (a box open)
  std::int64_t stall;     // real milliseconds lost at the second step
};

TEST(ReplayPace, EveryWaitEndsInItsLengthOverTheSpeedAtAnySpeed) {
  const PaceCase cases[] = {
      {1, 1175, 0, 0},      {1, 1175, 91, 0},  {4, 2000, 0, 0},    {0.01, 50, 0, 0},    {0.01, 91, 91, 0},
      {1000, 86400, 91, 0}, {1000, 500, 0, 0}, {1, 1175, 0, 1000}, {20, 5000, 91, 600}, {1, 300, 91, 260},
  };
  // No real time passes here: real grows by what each step asks to sleep and now moves where each
  // step says. Real time starts at 1000 and not 0, so a pace that took it as counted from zero
  // would show up.
  for (const PaceCase& c : cases) {
    ReplayPace pace(c.speed);
    std::int64_t real = 1000, now = 0, fired = 0;
    pace.Restart(real, now);
    int steps = 0;
    // The step limit turns a wait that never ends into a failure at the check of now below,
    // instead of a test that hangs.
    while (now < c.wait && steps < 100000) {
      const std::optional<std::int64_t> due =
          c.interval ? std::optional<std::int64_t>((now / c.interval + 1) * c.interval) : std::nullopt;
      const ReplayPace::Step step = pace.Next(real, now, c.wait, due);
      ASSERT_GE(step.advanceTo, now);
      ASSERT_LE(step.advanceTo, c.wait);
      // A step with neither sleep nor progress would have the window's loop spin without end, so
      // each one has to do at least one of the two.
      ASSERT_TRUE(step.sleep > 0 || step.advanceTo > now) << "a step that does nothing";
      // Counts the multiples of the interval passed by this step, which may be several when the
      // clock catches up: going from 0 to 191 with 91 counts two.
      if (c.interval) fired += step.advanceTo / c.interval - now / c.interval;
      now = step.advanceTo;
      real += step.sleep + (++steps == 2 ? c.stall : 0);
    }
    const std::string what = "speed " + std::to_string(c.speed) + " wait " + std::to_string(c.wait);
    EXPECT_EQ(now, c.wait) << what << ": the wait never ended";
    const double ideal = static_cast<double>(c.wait) / c.speed;
    EXPECT_GE(static_cast<double>(real - 1000), ideal - 1) << what;
    // The stall may lengthen the wait by its whole length but no more. For speed 20, wait 5000 and
    // stall 600 the ideal is 250, so at most 852 real milliseconds may pass; the small margins on
    // both sides allow for rounding to whole milliseconds.
    EXPECT_LE(static_cast<double>(real - 1000), ideal + static_cast<double>(c.stall) + 2) << what;
    if (c.interval) {
      EXPECT_EQ(fired, c.wait / c.interval) << what << ": every tick fires";
    }
  }
}

TEST(ReplayPace, AShortStallIsMadeUpAndALongOneStartsThePaceAfresh) {
  // 100 ms behind: the clock catches up to where real time says.
  ReplayPace pace(1);
  pace.Restart(0, 0);
  // The clock goes past the timer due at 91 and on to 191, so a timer that is due does not by
  // itself hold back the catching up.
  EXPECT_EQ(pace.Next(191, 0, 1000, 91).advanceTo, 191);
  // 300 ms behind: only what was due happens, and the pace goes on from it.
  ReplayPace stalled(1);
  stalled.Restart(0, 0);
  EXPECT_EQ(stalled.Next(391, 0, 1000, 91).advanceTo, 91);
  // Shows that the pace was started afresh at real 391 and game 91: the next tick at 182 is a full
  // 91 ms away. Counted from the old start, 182 would already be long past and there would be
  // nothing to sleep.
  EXPECT_EQ(stalled.Next(391, 91, 1000, 182).sleep, 91);
  EXPECT_EQ(ReplayPace(0.01).LeastShowing(), 40000);
  // The shortest showing time shrinks as the speed grows, from 40000 at the slowest speed, but it
  // still is 1 and not 0 at the fastest.
  EXPECT_EQ(ReplayPace(1000).LeastShowing(), 1);
}

// ---- Reading as it plays -------------------------------------------------------

// A stream whose reading fails after its first line, as a disk's read error does.
class FailingBuffer final : public std::streambuf {
 public:
  explicit FailingBuffer(std::string first) : first_(std::move(first)) {
    // The read area points into the member string, so it can be set only after the string has been
    // moved in, and the string must not change while the buffer is in use.
    setg(first_.data(), first_.data(), first_.data() + first_.size());
  }

 protected:
  // Called once the first line is used up. A stream's own reading functions catch what is thrown
  // here and mark the stream as bad, which is how a real read error looks to the code that reads
  // from it.
  int_type underflow() override { throw std::ios_base::failure("read error"); }

 private:
  std::string first_;
};

// A text held whole reads as the same text through a stream does, line by
// line, to the same end.
TEST(ScriptReader, AHeldTextReadsAsTheSameTextThroughAStream) {
  const std::string texts[] = {
      "",
      "wait 1\n",
      "wait 1",  // no line feed at the end
      "\xEF\xBB\xBFwait 1\r\nkey Left\r\n\r\n",
      std::string("a\0b\n\n\xFF\x80\n", 8),
      "wait 1\n" + std::string(ScriptReader::kLongestLine + 1, 'x') + "\nwait 2\n",
  };
  for (const std::string& text : texts) {
    TextSource held(text);
    std::istringstream stream(text);
    ScriptReader fromText(held), fromStream(stream);
    for (int n = 0;; ++n) {
      std::string a, b;
      const ScriptReader::Status sa = fromText.Next(a), sb = fromStream.Next(b);
      ASSERT_EQ(sa, sb) << "line " << n << " of " << text.substr(0, 20);
      EXPECT_EQ(a, b);
      EXPECT_EQ(fromText.LineNumber(), fromStream.LineNumber());
      // The line that ends the reading is compared as well, before the loop stops, so both readers
      // must agree on the final status, whether end or too long, and on the line number they stop
      // at.
      if (sa != ScriptReader::Status::Line) break;
    }
  }
}

// What each line reads as, held whole and through a stream (whose blocks
// are smaller than the longest line).
TEST(ScriptReader, ReadsEachLineAsItEndsWhereverTheBlocksEnd) {
  using Status = ScriptReader::Status;
  const std::string longest(ScriptReader::kLongestLine, 'y');
  const std::string bom = "\xEF\xBB\xBF";  // skipped at the start of the text only
  struct Case {
    std::string text;
    std::vector<std::string> lines;  // read as lines, in order
    Status last;                     // what ends the reading
  };
  const Case cases[] = {
      {"a\r\nb\n\r\n\r\r\nc", {"a", "b", "", "\r", "c"}, Status::End},
      {bom + "a\n" + bom + "b\n", {"a", bom + "b"}, Status::End},
      {"x\n" + longest + "\n" + longest + "\r\n", {"x", longest}, Status::TooLong},
      {longest + "\nz\n" + longest, {longest, "z", longest}, Status::End},
      {"x\n" + longest + "y\nz\n", {"x"}, Status::TooLong},
  };
  for (const Case& c : cases) {
    TextSource held(c.text);
    std::istringstream stream(c.text);
    ScriptReader fromText(held), fromStream(stream);
    for (ScriptReader* reader : {&fromText, &fromStream}) {
      std::string line;
      for (const std::string& expected : c.lines) {
        ASSERT_EQ(reader->Next(line), Status::Line) << c.text.substr(0, 20);
        EXPECT_EQ(line, expected);
      }
      EXPECT_EQ(reader->Next(line), c.last) << c.text.substr(0, 20);
      EXPECT_EQ(reader->LineNumber(), static_cast<int>(c.lines.size()) + (c.last == Status::End ? 0 : 1));
    }
  }
}

TEST(Recorder, KeepsTheSameLinesInAStringAsInAStream) {
  std::string kept;
  TextSink sink(kept);
  std::ostringstream out;
  {
    Recorder intoString(sink, 5, MakerLine("0.9", "0123456789abcdef"));
    Recorder intoStream(out, 5, MakerLine("0.9", "0123456789abcdef"));
    for (Recorder* recorder : {&intoString, &intoStream}) {
      recorder->Activation(0, true);
      recorder->KeyDown(120, 37);
      recorder->BoxOpened(300);
      recorder->BoxClosed(900, Recorder::Answer::Reply, "42");
    }
  }
  EXPECT_EQ(kept, out.str());
  // Two empty texts would be equal too, so this makes sure that something was recorded at all.
  EXPECT_NE(kept.find("reply 42"), std::string::npos) << kept;
}

// Reasons are shown to people, so bytes that cannot be printed are written as escapes and a long
// word is cut after 60 characters. A line over the limit is refused for its length even when it is
// almost all blanks, or when no line feed ever comes.
TEST(ReplayReader, BadInputsAreOneErrorNamingTheLineAndQuotingLittle) {
  struct Case {
    const char* what;
    std::string text;
    int line;
    std::string reason;
  };
  const Case cases[] = {
      {"a NUL byte", std::string("wait 1\nkey Left\0\n", 17), 2, "unknown key Left\\0"},
      {"a byte-order mark inside", "wait 1\n\xEF\xBB\xBFwait 2\n", 2, "unknown command \\xEF\\xBB\\xBFwait"},
      {"a long word", "hold " + std::string(5000, 'K') + "\n", 1, "unknown key " + std::string(60, 'K') + "..."},
      {"a long line", "wait 1\n" + std::string(70000, ' ') + "wait 1\n", 2, "the line is longer than 65536 bytes"},
      {"endless bytes without a line break", std::string(200000, '\0'), 1, "the line is longer than 65536 bytes"},
  };
  for (const Case& c : cases) {
    const auto read = ReadReplayScript(c.text);
    const auto* error = std::get_if<ReplayScriptError>(&read);
    ASSERT_NE(error, nullptr) << c.what;
    EXPECT_EQ(error->line, c.line) << c.what;
    EXPECT_EQ(error->reason, c.reason) << c.what;
  }
  // A byte-order mark before the first line is no part of it.
  const auto marked = ReadReplayScript("\xEF\xBB\xBF# vesk-sim --seed 12\nwait 3\n");
  ASSERT_TRUE(std::holds_alternative<ReplayScript>(marked));
  EXPECT_EQ(std::get<ReplayScript>(marked).seed, 12);
  // A read error in the middle.
  FailingBuffer failing("wait 1\n");
  std::istream in(&failing);
  ReplayReader reader(in);
  auto first = reader.Next();
  ASSERT_TRUE(std::holds_alternative<std::optional<ReplayCommand>>(first));
  auto second = reader.Next();
  const auto* error = std::get_if<ReplayScriptError>(&second);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->line, 2);
  EXPECT_EQ(error->reason, "the script cannot be read on: a read error");
}

TEST(ReplayReader, TakesTheMakerFromTheSecondLineOnly) {
  const auto made = ReadReplayScript("# vesk-sim --seed 1\n" + MakerLine("0.9", "00ff00ff00ff00ff") + "\nwait 1\n");
  ASSERT_TRUE(std::holds_alternative<ReplayScript>(made));
  const std::optional<ScriptMaker>& maker = std::get<ReplayScript>(made).maker;
  ASSERT_TRUE(maker.has_value());
  EXPECT_EQ(maker->version, "0.9");
  EXPECT_EQ(maker->digest, "00ff00ff00ff00ff");
  // On the third line the same text is an ordinary comment: the script still reads without error
  // but has no maker, and so nothing that a version check could go by.
  const auto late = ReadReplayScript("# vesk-sim --seed 1\nwait 1\n" + MakerLine("0.9", "00ff00ff00ff00ff") + "\n");
  EXPECT_FALSE(std::get<ReplayScript>(late).maker.has_value());
  EXPECT_EQ(DigestOf(""), "cbf29ce484222325");
  EXPECT_EQ(DescriptionDigest().size(), 16u);
}

// Both ends of the range, 0.01 and 1000, are allowed. A leading zero does not mean octal, so 020
// is 20, and a decimal point needs a digit on both sides. An empty pair of braces in the table
// stands for no value, the same as nullopt.
TEST(ReplayPace, ReadsASpeedFromTheSlowestToTheFastestAndNothingElse) {
  const struct {
    const char* text;
    std::optional<double> speed;
  } cases[] = {{"1", 1.0},    {"0.01", 0.01}, {"1000", 1000.0}, {"2.5", 2.5}, {"0.009", std::nullopt},
               {"1001", {}},  {"", {}},       {"2x", {}},       {" 2", {}},   {"2 ", {}},
               {"nan", {}},   {"inf", {}},    {"-1", {}},       {"1e3", {}},  {"1e309", {}},
               {"0x10", {}},  {"+2", 2.0},    {"020", 20.0},    {".5", {}},   {"5.", {}},
               {"1.5.0", {}}, {"1,5", {}},    {"+", {}},        {"+.5", {}},  {"1000.0", 1000.0}};
  for (const auto& c : cases) EXPECT_EQ(ReplayPace::ReadSpeed(c.text), c.speed) << c.text;
}

// A speed and a seed are numbers by one rule: what the one refuses for its
// shape, the other refuses too.
TEST(ScriptNumbers, AnIntegerAndADecimalFollowOneRule) {
  for (const char* text : {"0x10", " 5", "5 ", "1e3", "", "+", "-", "5x", "\t5", "++5", "0b1"}) {
    EXPECT_FALSE(ScriptInteger(text).has_value()) << text;
    EXPECT_FALSE(ScriptDecimal(text).has_value()) << text;
  }
  // The last number is the largest 64-bit integer, which a double cannot hold exactly. The
  // comparison still holds because both sides round to the same double.
  for (const char* text : {"5", "+5", "-5", "007", "9223372036854775807"}) {
    ASSERT_TRUE(ScriptInteger(text).has_value()) << text;
    EXPECT_EQ(ScriptDecimal(text), static_cast<double>(*ScriptInteger(text))) << text;
  }
  EXPECT_EQ(ScriptDecimal("-0.25"), -0.25);
  EXPECT_FALSE(ScriptInteger("2.5").has_value());
}

// Reading a script through before a front end replays it: the refusal the
// window and the page both give, or the seed they play with.
TEST(CheckReplay, RefusesWithTheLineOrGivesTheSeedToPlayWith) {
  const std::string other = "# vesk-sim --seed 4\n" + MakerLine("0.1", "0123456789abcdef") + "\nwait 1\n";
  const std::string same = "# vesk-sim --seed 4\n" + MakerLine("0.9", "00ff00ff00ff00ff") + "\nwait 1\n";
  const std::set<std::string> names{"Form1", "Vesk"};
  const struct {
    std::string text;
    // The object names that click and print may use. An empty set switches this check off, so the
    // fifth case accepts the very script that the fourth refuses. Each name on a line is looked
    // up, so the second one of a print is caught as well.
    std::set<std::string> names;
    bool anyVersion;
    // The seed asked for from outside, which wins over the script's own: with 3 given and 7 in the
    // script, 3 is played. With neither there is no seed, and the choice is left to the caller.
    std::optional<std::int64_t> seed;
    std::optional<std::int64_t> played;
    std::string refusal;
  } cases[] = {
      {"# vesk-sim --seed 7\nprint Vesk\n", names, false, std::nullopt, 7, ""},
      {"# vesk-sim --seed 7\nprint Vesk\n", names, false, 3, 3, ""},
      {"print Vesk\n", names, false, std::nullopt, std::nullopt, ""},
      {"wait 1\nprint Vesk Ghost\n", names, false, {}, {}, "s.vsim: line 2: no object named Ghost in the description"},
      {"wait 1\nprint Vesk Ghost\n", {}, false, {}, {}, ""},
      {"wait 1\nclick Ghost\n", names, false, {}, {}, "s.vsim: line 2: no object named Ghost in the description"},
      {"wait 1\nset Vesk left 3\n",
       names,
       false,
       {},
       {},
       "s.vsim: line 2: set is no player's command: a replay cannot move or change objects itself"},
      {"echo " + std::string(ScriptReader::kLongestLine + 1, 'x') + "\n",
       names,
       false,
       {},
       {},
       "s.vsim: line 1: the line is longer than 65536 bytes"},
      {other,
       names,
       false,
       {},
       {},
       "s.vsim: made by veskgame 0.1 with another description (0123456789abcdef, this game's is 00ff00ff00ff00ff); "
       "ANYWAY replays it anyway"},
      {other, names, true, {}, 4, ""},
      {same, names, false, {}, 4, ""},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.text);
    const ReplayCheck check = CheckReplay(in, "s.vsim", c.names, "00ff00ff00ff00ff", c.anyVersion, "ANYWAY", c.seed);
    EXPECT_EQ(check.refusal.value_or(""), c.refusal) << c.text.substr(0, 60);
    // The seed is looked at only for scripts that are accepted; what it holds beside a refusal is
    // left open.
    if (c.refusal.empty()) {
      EXPECT_EQ(check.seed, c.played) << c.text.substr(0, 60);
    }
  }
}

// ---- Recording into a file -------------------------------------------------------

class RecordFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process number and the test's name keep tests that run at the same time out of each
    // other's files, which matters here because a file being recorded into is locked against a
    // second recorder.
    path_ = std::filesystem::temp_directory_path() /
            ("vesk_record_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".vsim");
  }
  void TearDown() override { std::filesystem::remove(path_); }

  // An ASSERT cannot be used in a function that returns a value, so a failed open is noted and
  // gives a null pointer. Callers have to check it before they use the file.
  std::unique_ptr<RecordFile> Open() {
    auto opened = RecordFile::Open(path_.string());
    if (auto* problem = std::get_if<std::string>(&opened)) ADD_FAILURE() << *problem;
    return std::get_if<std::unique_ptr<RecordFile>>(&opened) ? std::move(std::get<std::unique_ptr<RecordFile>>(opened))
                                                             : nullptr;
  }
  std::string Text() const {
    std::ifstream in(path_, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  std::filesystem::path path_;
};

// Plays a few commands into the recorder, as the window reports them.
int Play(Recorder& recorder, int commands) {
  int failures = 0;
  recorder.OnFailure = [&failures] { ++failures; };
  for (int i = 0; i < commands; ++i) {
    recorder.KeyDown(i * 10, i % 2 ? 37 : 39);
    recorder.Flush();
  }
  return failures;
}

TEST_F(RecordFileTest, AFullDiskKeepsTheWholeLinesAndStopsThereSayingWhy) {
  // The file may grow to `limit` bytes, as on a disk that fills up.
  for (const rlim_t limit : {rlim_t{0}, rlim_t{10}, rlim_t{27}, rlim_t{100}}) {
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    // At its default the signal would end this test: the file has made it
    // a write error.
    std::signal(SIGXFSZ, SIG_DFL);
    std::unique_ptr<RecordFile> file = Open();
    ASSERT_TRUE(file);
    std::ostream out(file.get());
    rlimit small = old;
    // Only the soft limit is lowered. A process may raise that again up to the hard limit, and
    // this is what lets the old value be restored at the end of each round.
    small.rlim_cur = limit;
    ::setrlimit(RLIMIT_FSIZE, &small);
    int failures = 0;
    {
      Recorder recorder(out, 7, MakerLine("0.9", "0123456789abcdef"));
      // The constructor already writes the header, before Play can set its callback, so a failure
      // there is counted through Good. With the callback's count added, the sum still may not
      // exceed one.
      failures = (recorder.Good() ? 0 : 1) + Play(recorder, 40);
      EXPECT_FALSE(recorder.Good()) << limit;
    }
    ::setrlimit(RLIMIT_FSIZE, &small);
    // Asked while the small limit is still in force, since the message names the limit in bytes.
    // The old limit comes back right after, before the test goes on to other work.
    EXPECT_EQ(file->Error(), "the file-size limit (" + std::to_string(limit) + " bytes) is reached");
    ::setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_LE(failures, 1) << "the failure is told once";
    file.reset();
    const std::string text = Text();
    EXPECT_LE(text.size(), limit);
    EXPECT_TRUE(text.empty() || text.back() == '\n') << "half a line: " << text;
    // What is there plays in vesk-sim, and nothing more is added later.
    std::istringstream script(text);
    std::ostringstream printed, errors;
    EXPECT_EQ(Simulator(script, printed, errors, 7).Run(), Simulator::Ok) << errors.str();
  }
}

// On Linux every write to /dev/full fails as if no space were left, while opening it succeeds. The
// recorder is therefore bad as soon as it is built, because the seed line is written then.
TEST_F(RecordFileTest, DevFullFailsAtTheFirstLine) {
  auto opened = RecordFile::Open("/dev/full");
  ASSERT_TRUE(std::holds_alternative<std::unique_ptr<RecordFile>>(opened));
  auto& file = std::get<std::unique_ptr<RecordFile>>(opened);
  std::ostream out(file.get());
  Recorder recorder(out, 1);
  EXPECT_FALSE(recorder.Good());
  EXPECT_EQ(file->Error(), "the disk is full");
}

TEST_F(RecordFileTest, ASecondRecorderIntoTheSameFileIsRefusedAndChangesNothing) {
  std::unique_ptr<RecordFile> first = Open();
  ASSERT_TRUE(first);
  {
    // The scope ends the recorder and its stream, but first still holds the file open. It is the
    // open RecordFile that keeps others out, not the recorder.
    std::ostream out(first.get());
    Recorder recorder(out, 3);
  }
  const std::string before = Text();
  ASSERT_EQ(before, "# vesk-sim --seed 3\n");
  auto second = RecordFile::Open(path_.string());
  ASSERT_TRUE(std::holds_alternative<std::string>(second));
  EXPECT_EQ(std::get<std::string>(second), "another game is recording into it");
  // The refusal has to come before the file is emptied: an open that truncated first and looked
  // for another recorder afterwards would destroy the running recording.
  EXPECT_EQ(Text(), before);
  first.reset();
  // Once the first is done, the file is free again.
  EXPECT_TRUE(std::holds_alternative<std::unique_ptr<RecordFile>>(RecordFile::Open(path_.string())));
}

TEST_F(RecordFileTest, APipeWhoseReaderHasGoneIsAWriteErrorNotTheEnd) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ::close(ends[0]);
  // At its default SIGPIPE would end this test.
  std::signal(SIGPIPE, SIG_DFL);
  // The test closes its own write end right after this, so the RecordFile must hold a descriptor
  // of its own. Otherwise the first write would fail for a closed descriptor and not for the
  // missing reader.
  auto opened = RecordFile::Open("/dev/fd/" + std::to_string(ends[1]));
  ::close(ends[1]);
  ASSERT_TRUE(std::holds_alternative<std::unique_ptr<RecordFile>>(opened));
  auto& file = std::get<std::unique_ptr<RecordFile>>(opened);
  std::ostream out(file.get());
  Recorder recorder(out, 1);
  EXPECT_FALSE(recorder.Good());
  EXPECT_EQ(file->Error(), "the pipe's reader has gone");
}

TEST_F(RecordFileTest, AFifoIsRefusedAtOnceWithoutAReaderAndTakesTheLinesWithOne) {
  ASSERT_EQ(::mkfifo(path_.c_str(), 0600), 0);
  // An ordinary open of a FIFO for writing blocks until someone reads it, so a game started this
  // way would hang. The open has to come back at once with a reason instead.
  auto refused = RecordFile::Open(path_.string());
  ASSERT_TRUE(std::holds_alternative<std::string>(refused));
  EXPECT_EQ(std::get<std::string>(refused), "it is a FIFO that no program reads");

  // Opened without blocking, since there is no writer yet and a plain open for reading would wait
  // for one, in the same thread that is to open it next.
  const int reader = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  std::unique_ptr<RecordFile> file = Open();
  ASSERT_TRUE(file);
  {
    std::ostream out(file.get());
    Recorder recorder(out, 5);
    EXPECT_EQ(Play(recorder, 2), 0);
    EXPECT_TRUE(recorder.Good());
  }
  file.reset();
  std::string text(4096, '\0');
  // One read is enough because the few lines were all written before and lie together in the pipe.
  // The first key is at time 0 and so has no wait before it.
  const ssize_t got = ::read(reader, text.data(), text.size());
  ::close(reader);
  ASSERT_GT(got, 0);
  text.resize(static_cast<std::size_t>(got));
  EXPECT_EQ(text, "# vesk-sim --seed 5\nkey Right\nwait 10\nkey Left\n");
}

// ---- Reading a script to replay --------------------------------------------------

class ScriptFileTest : public RecordFileTest {
 protected:
  // Replaces the file's content by default; with app as the mode it adds to the end, which changes
  // the file under a ScriptFile that is already open.
  void Write(const std::string& text, std::ios::openmode mode = std::ios::trunc) {
    std::ofstream(path_, std::ios::binary | std::ios::out | mode) << text;
  }
  static std::string ReadAll(ScriptSource& in) {
    std::string text;
    const char* begin = nullptr;
    const char* end = nullptr;
    while (in.Fill(begin, end) == ScriptSource::kBlock) text.append(begin, end);
    return text;
  }
};

// A script is checked in one reading and played in the next, so the second must give the same
// bytes as the first, or commands nobody checked would be played. Both the line added and the file
// renamed into place hold commands that a replay refuses.
TEST_F(ScriptFileTest, PlaysWhatWasReadThroughWhateverTheFileBecomesSince) {
  const std::string script = "# vesk-sim --seed 1\nwait 10\nstatus\n";
  const std::filesystem::path other = path_.string() + ".other";
  for (const char* change : {"appended", "renamed over", "grown past a block"}) {
    Write(script);
    auto opened = ScriptFile::Open(path_.string());
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<ScriptFile>>(opened)) << change;
    ScriptFile& file = *std::get<std::unique_ptr<ScriptFile>>(opened);
    EXPECT_EQ(ReadAll(file), script) << change;
    if (std::string(change) == "appended") {
      Write("set Vesk.Left 100\n", std::ios::app);
    } else if (std::string(change) == "renamed over") {
      std::ofstream(other, std::ios::binary) << "# vesk-sim --seed 2\nplace 1 1\n";
      // The rename puts another file under the path, while a file that is already open stays the
      // old one. Opening the path again on Rewind would read the new script.
      std::filesystem::rename(other, path_);
    } else {
      // Adds far more than the script's own length, so a later reading that went by the file's
      // present size would be noticed even if it read large blocks.
      Write(std::string(200000, '#') + "\n", std::ios::app);
    }
    file.Rewind();
    EXPECT_EQ(ReadAll(file), script) << change;
  }
}

// The kind of file has to be found out without waiting: nobody writes to the FIFO, and a plain
// open for reading would block. A link that leads nowhere is told apart from a path where nothing
// exists, though opening either one gives the same system error.
TEST_F(ScriptFileTest, NamesWhatIsNoFileToReplay) {
  const std::filesystem::path dangling = path_.string() + ".link";
  std::filesystem::create_symlink(path_.string() + ".nowhere", dangling);
  ASSERT_EQ(::mkfifo(path_.c_str(), 0600), 0);
  const struct {
    std::string path;
    std::string problem;
  } cases[] = {
      {path_.string(), "is a pipe, not a file"},
      {"/dev/null", "is a character device, not a file"},
      {std::filesystem::temp_directory_path().string(), "is a folder, not a file"},
      {dangling.string(), "is a dangling symbolic link"},
      {path_.string() + ".missing", "no such file"},
  };
  for (const auto& c : cases) {
    auto opened = ScriptFile::Open(c.path);
    ASSERT_TRUE(std::holds_alternative<std::string>(opened)) << c.path;
    EXPECT_EQ(std::get<std::string>(opened), c.problem) << c.path;
  }
  // Removes the link itself, not what it points to. TearDown clears away only the test's main
  // path, so the link would otherwise be left in the temporary folder.
  std::filesystem::remove(dangling);
}

}  // namespace
}  // namespace vesk
