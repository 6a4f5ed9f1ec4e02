// vesk-sim's command language, run in-process: exit codes and their
// messages, comments, answers to boxes, the virtual clock and its timers,
// and the printed formats of print, status and dump.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "script/ScriptText.h"
#include "tools/sim/Simulator.h"

namespace vesk {
namespace {

// The result of one run: the exit code, and the two output streams kept apart so that a test can
// check them exactly. The code starts at -1, which is none of the codes 0, 2 and 3 expected here,
// so a result that was not filled in cannot pass for a finished run.
struct SimRun {
  int code = -1;
  std::string out;
  std::string err;
};

// Runs the script in-process over string streams instead of starting a program. The default seed
// of 1 is fixed, so numbers drawn at random repeat from run to run and tests can compare exact
// output.
SimRun Sim(const std::string& script, std::int64_t seed = 1) {
  std::istringstream in(script);
  std::ostringstream out, err;
  SimRun run;
  {
    // The block ends the simulator's life before the streams are read, so whatever it may still
    // write while being destroyed is in the result too.
    Simulator simulator(in, out, err, seed);
    run.code = simulator.Run();
  }
  run.out = out.str();
  run.err = err.str();
  return run;
}

// std::getline drops the line break, so a final break adds no empty line: "a\nb\n" gives two
// lines, while "a\n\n" gives "a" and an empty one. Empty text gives an empty vector, which is why
// the tests check the size before they index into it.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Searching backwards from position 0 leaves the start of the text as the one place to match, so
// the rest is not scanned. An empty prefix matches.
bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// The value of KEY in an object line ("... KEY=VALUE ...").
std::string Pair(const std::string& line, const std::string& key) {
  // The leading blank and the equals sign make the key match as a whole word. Without the blank, a
  // search for color would stop at fontcolor=; without the sign, one for brush could stop at
  // brushstyle.
  const std::string marker = " " + key + "=";
  const auto at = line.find(marker);
  // A missing key gives a word that no test expects, so the comparison fails with a readable
  // message instead of an exception from substr.
  if (at == std::string::npos) return "<none>";
  const auto start = at + marker.size();
  // The value ends at the next blank. For the last pair on the line find gives npos, and npos less
  // the start is still more than what is left, so substr takes the rest. A quoted value with a
  // blank inside is cut there: items="Voronel's Mind" comes back as "Voronel's with its opening
  // quote.
  return line.substr(start, line.find(' ', start) - start);
}

// ---- Malformed commands ---------------------------------------------------

struct MalformedCase {
  const char* what;
  const char* script;
  int line;  // the line the message must name
};

TEST(SimMalformed, ExitTwoWithTheLineOnStderrAndNothingAfterIt) {
  const MalformedCase cases[] = {
      {"unknown command", "echo a\nfrobnicate\necho b\n", 2},
      {"unknown command after comments and blank lines", "# a comment\n\n   \n  # indented\nbogus 1 2\n", 5},
      {"print of a name the description never had", "print Vesk NoSuchThing\n", 1},
      {"click of an unknown name", "click NoSuchLabel\n", 1},
      {"fire of an unknown name", "fire NoSuchTrigger\n", 1},
      {"set of an unknown name", "set NoSuchThing.Left 3\n", 1},
      {"reply-secret of an unknown name", "reply-secret NoSuchSpikes\n", 1},
      {"set on an object that is gone", "fire VeskTrigger14\nprint VeskTrigger14\nset VeskTrigger14.Tag 3\n", 3},
      {"unknown property", "set Vesk.Bogus 1\n", 1},
      {"a property the class does not have", "set VeskWall73.Continues 2\n", 1},
      {"Continues on a person that is no hero", "set VeskBadguy43.Continues 2\n", 1},
      {"unknown key name", "key Space\n", 1},
      {"unknown key among good ones", "hold Left Sideways\n", 1},
      {"key code out of range", "tap 70000\n", 1},
      {"negative key code", "release -1\n", 1},
  };
  for (const MalformedCase& c : cases) {
    const SimRun run = Sim(c.script);
    EXPECT_EQ(run.code, Simulator::Malformed) << c.what;
    EXPECT_TRUE(StartsWith(run.err, "vesk-sim: line " + std::to_string(c.line) + ": ")) << c.what << ": " << run.err;
    EXPECT_EQ(run.err.back(), '\n') << c.what;
  }
}

TEST(SimMalformed, OutputBeforeTheBadLineIsKept) {
  const SimRun run = Sim("echo first\nfire VeskTrigger14\nprint VeskTrigger14\nnonsense\necho never\n");
  EXPECT_EQ(run.code, Simulator::Malformed);
  EXPECT_EQ(run.out, "first\nVeskTrigger14 gone\n");
  EXPECT_TRUE(StartsWith(run.err, "vesk-sim: line 4: "));
}

TEST(SimMalformed, ReplySecretOfSpikesThatAreGone) {
  // The right number removes the beginner's first spikes; asking for their
  // secret afterwards is malformed, printing them is not.
  const SimRun run =
      Sim("click BeginnerLabel\n"
          "place 105 28\n"
          "step Right\n"
          "reply-secret VeskSpikes24\n"
          "print VeskSpikes24\n"
          "reply-secret VeskSpikes24\n");
  EXPECT_EQ(run.code, Simulator::Malformed);
  EXPECT_NE(run.out.find("VeskSpikes24 gone\n"), std::string::npos);
  EXPECT_TRUE(StartsWith(run.err, "vesk-sim: line 6: ")) << run.err;
}

// ---- Bad scripts, end to end ---------------------------------------------
//
// Each script runs as vesk-sim runs it: from a file given on the command line
// (or the path itself is the fault). Every one ends with its exit code and at
// most one line on stderr, never a crash or a hang.

enum class ScriptInput { File, Directory, MissingFile, UnreadableFile, ReadError, EndlessDevice, EarlyClosedFifo };

// One way to start vesk-sim badly, with the full result expected. The script text is used for
// File, UnreadableFile and EarlyClosedFifo; the other sources ignore it. It is a std::string and
// not a C string because one case holds a NUL byte in the middle and must keep its length of 10.
struct BadScriptCase {
  const char* what;
  ScriptInput source;
  std::string script;
  int code;
  std::string err;  // stderr exactly; "PATH" stands for the script's path
  std::string out;  // stdout exactly
};

// The bound is one day: 24 * 60 * 60 * 1000 = 86400000 milliseconds. One constant serves the table
// below because a wait that is too long, negative, fractional, hexadecimal or missing its number
// is answered with the same text.
const std::string kWaitBound = "wait takes milliseconds from 0 to 86400000";

// Gives a test its own directory for script files and owns the thread that feeds the FIFO. The
// test calls Run once for a case, and the cases share the directory one after the other.
class SimBadScripts : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process number and the test's name go into the directory name, so test programs running
    // at the same time do not write over each other's scripts.
    dir_ = std::filesystem::temp_directory_path() / ("vesk_sim_test_" + std::to_string(::getpid()) + "_" +
                                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    // The overloads that take an error code report through it instead of throwing. That matters
    // because the unreadable file exists just in the test that made it, and changing the
    // permissions of a missing file is an error.
    std::error_code ignored;
    std::filesystem::permissions(dir_ / "unreadable.vsim", std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(dir_, ignored);
  }

  // Runs vesk-sim on the case's script; stderr with the path written as "PATH".
  SimRun Run(const BadScriptCase& c) {
    // The plain file is the default place; the branches for the other sources replace the path
    // before the run.
    std::filesystem::path path = dir_ / "script.vsim";
    switch (c.source) {
      case ScriptInput::File:
        // The stream is a temporary, so it is closed and its bytes are on file at the end of this
        // statement, before RunSim opens the path. Binary mode keeps control bytes and line breaks
        // as the case gives them.
        std::ofstream(path, std::ios::binary) << c.script;
        break;
      case ScriptInput::Directory:
        path = dir_ / "scripts.vsim";
        std::filesystem::create_directories(path);
        break;
      case ScriptInput::MissingFile:
        path = dir_ / "missing.vsim";
        break;
      case ScriptInput::UnreadableFile:
        path = dir_ / "unreadable.vsim";
        std::ofstream(path) << c.script;
        // The permissions go after the text is written, since the file could not be opened for
        // writing once they are gone.
        std::filesystem::permissions(path, std::filesystem::perms::none);
        break;
      case ScriptInput::ReadError:
        // Opens as a plain file; reading its first page fails (EIO).
        path = "/proc/self/mem";
        break;
      case ScriptInput::EndlessDevice:
        // The device gives neither a line break nor an end, so the limit on the length of a line
        // is what brings the reading to a stop.
        path = "/dev/zero";
        break;
      case ScriptInput::EarlyClosedFifo:
        path = dir_ / "fifo.vsim";
        if (::mkfifo(path.c_str(), 0600) != 0) ADD_FAILURE() << "mkfifo";
        // The writer gives a part of a line and goes away.
        writer_ = std::thread([path, text = c.script] { std::ofstream(path, std::ios::binary) << text; });
        break;
    }
    // Standard input holds a command of its own. Should a script that cannot be read make the
    // simulator fall back to standard input, "from stdin" would turn up in the output, which is
    // compared exactly.
    std::istringstream in("echo from stdin\n");
    std::ostringstream out, err;
    SimRun run;
    run.code = RunSim({"--seed", "1", path.string()}, in, out, err);
    // The writer must be joined before the next case or the end of the fixture: assigning to or
    // destroying a std::thread that is still joinable ends the whole program.
    if (writer_.joinable()) writer_.join();
    run.out = out.str();
    run.err = err.str();
    // The path differs from run to run, so it is replaced by a fixed word before comparing. A pass
    // removes one occurrence and the search starts again, until none is left.
    for (auto at = run.err.find(path.string()); at != std::string::npos; at = run.err.find(path.string()))
      run.err.replace(at, path.string().size(), "PATH");
    return run;
  }

 private:
  std::filesystem::path dir_;
  // Joinable just between the start of the FIFO's writer and the join in the same call of Run; for
  // the other sources it stays empty.
  std::thread writer_;
};

TEST_F(SimBadScripts, EndWithTheirExitCodeAndOneLineOnStderr) {
  // The limit on a line does not count its break: "echo " and 65531 letters make exactly 65536
  // bytes and pass, one letter more makes 65537 and fails. Long words are cut to 60 characters and
  // three dots in messages. The bound on wait holds for a single command, so two waits of a day in
  // a row are fine. The FIFO's last line, "wait 9", has no line break but still counts as a full
  // command, hence exit code 0.
  const BadScriptCase cases[] = {
      // Blanks are one set everywhere: a line of nothing else is skipped,
      // and they separate words wherever they stand.
      {"a form feed alone", ScriptInput::File, "\f\n", 0, "", ""},
      {"a vertical tab alone", ScriptInput::File, "\v\n", 0, "", ""},
      {"every blank on one line, then a command", ScriptInput::File, " \t\v\f\r\necho x\n", 0, "", "x\n"},
      {"a form feed line before a bad one", ScriptInput::File, "\f\nbogus\n", 2,
       "vesk-sim: line 2: unknown command bogus\n", ""},
      {"a comment behind a vertical tab", ScriptInput::File, "\v# note\necho y\n", 0, "", "y\n"},
      {"words split at a form feed", ScriptInput::File, "echo\fa b\nprint\vNoSuchThing\n", 2,
       "vesk-sim: line 2: no object named NoSuchThing in the description\n", "a b\n"},
      {"a tab after reply is its one separating blank", ScriptInput::File, "reply\t x\ncancel\nclick PasswordLabel\n",
       0, "",
       "input: Enter password | Enter password for certain level |  -> ok  x\n"
       "input: Enter password | Enter password for certain level |  -> cancel\n"},
      // wait takes at most a day of virtual time.
      {"the longest waits", ScriptInput::File, "deactivate\nwait 86400000\nwait 86400000\necho done\n", 0, "",
       "done\n"},
      {"a wait of a day and a millisecond", ScriptInput::File, "wait 86400001\n", 2,
       "vesk-sim: line 1: " + kWaitBound + "\n", ""},
      {"the largest 64-bit wait first", ScriptInput::File, "wait 9223372036854775807\n", 2,
       "vesk-sim: line 1: " + kWaitBound + "\n", ""},
      {"the largest 64-bit wait after a short one", ScriptInput::File, "wait 1\nwait 9223372036854775807\n", 2,
       "vesk-sim: line 2: " + kWaitBound + "\n", ""},
      {"the largest wait across activation", ScriptInput::File,
       "wait 1\ndeactivate\nwait 9223372036854775807\nactivate\n", 2, "vesk-sim: line 3: " + kWaitBound + "\n", ""},
      {"a wait beyond 64 bits", ScriptInput::File, "wait 99999999999999999999\n", 2,
       "vesk-sim: line 1: " + kWaitBound + "\n", ""},
      {"a negative wait", ScriptInput::File, "wait -1\n", 2, "vesk-sim: line 1: " + kWaitBound + "\n", ""},
      {"a fractional wait", ScriptInput::File, "wait 1.5\n", 2, "vesk-sim: line 1: " + kWaitBound + "\n", ""},
      {"a hexadecimal wait", ScriptInput::File, "wait 0x10\n", 2, "vesk-sim: line 1: " + kWaitBound + "\n", ""},
      {"a wait with a unit", ScriptInput::File, "wait 10ms\n", 2, "vesk-sim: line 1: " + kWaitBound + "\n", ""},
      {"a wait without a number", ScriptInput::File, "wait\n", 2, "vesk-sim: line 1: " + kWaitBound + "\n", ""},
      {"a wait of two numbers", ScriptInput::File, "wait 1 2\n", 2, "vesk-sim: line 1: " + kWaitBound + "\n", ""},
      // The script itself must be a readable file.
      {"a directory", ScriptInput::Directory, "", 2, "vesk-sim: cannot read PATH: is a directory\n", ""},
      {"a missing file", ScriptInput::MissingFile, "", 2, "vesk-sim: cannot read PATH: No such file or directory\n",
       ""},
      {"an unreadable file", ScriptInput::UnreadableFile, "echo secret\n", 2,
       "vesk-sim: cannot read PATH: Permission denied\n", ""},
      // What a reader must say of bytes and lengths: short, escaped, one line.
      {"a NUL byte after a key", ScriptInput::File, std::string("key Left\0\n", 10), 2,
       "vesk-sim: line 1: unknown key Left\\0\n", ""},
      {"a byte-order mark before the first command", ScriptInput::File,
       "\xEF\xBB\xBF"
       "echo hello\n",
       0, "", "hello\n"},
      {"a byte-order mark elsewhere", ScriptInput::File,
       "echo a\n\xEF\xBB\xBF"
       "echo b\n",
       2, "vesk-sim: line 2: unknown command \\xEF\\xBB\\xBFecho\n", "a\n"},
      {"a long word", ScriptInput::File, "click " + std::string(10000, 'W') + "\n", 2,
       "vesk-sim: line 1: no object named " + std::string(60, 'W') + "... in the description\n", ""},
      {"a long number", ScriptInput::File, "set Vesk.Left " + std::string(10000, '9') + "\n", 2,
       "vesk-sim: line 1: '" + std::string(60, '9') + "...' is no integer\n", ""},
      {"the longest line", ScriptInput::File, "echo " + std::string(65536 - 5, 'x') + "\n", 0, "",
       std::string(65536 - 5, 'x') + "\n"},
      {"a line a byte too long", ScriptInput::File, "echo ok\necho " + std::string(65536 - 4, 'x') + "\necho no\n", 2,
       "vesk-sim: line 2: the line is longer than 65536 bytes\n", "ok\n"},
      {"a read error", ScriptInput::ReadError, "", 2, "vesk-sim: line 1: the script cannot be read on: a read error\n",
       ""},
      {"a device of endless zeros", ScriptInput::EndlessDevice, "", 2,
       "vesk-sim: line 1: the line is longer than 65536 bytes\n", ""},
      {"a FIFO closed in the middle of a line", ScriptInput::EarlyClosedFifo, "echo whole\nwait 9", 0, "", "whole\n"},
  };
  for (const BadScriptCase& c : cases) {
    // Permissions do not bind the superuser, so that case shows nothing there.
    if (c.source == ScriptInput::UnreadableFile && ::geteuid() == 0) continue;
    // The three results are compared in full, not by a part, so an additional line on either
    // stream fails the case.
    const SimRun run = Run(c);
    EXPECT_EQ(run.code, c.code) << c.what << ": " << run.err;
    EXPECT_EQ(run.err, c.err) << c.what;
    EXPECT_EQ(run.out, c.out) << c.what;
  }
}

TEST(SimCommandLine, ARecordingsFirstLineGivesTheSeedUnlessOneIsGiven) {
  // Returns the output so that two ways of giving a seed can be compared. It uses EXPECT because
  // the ASSERT macros return without a value and so do not compile in a function that gives one
  // back.
  const auto spikes = [](std::vector<std::string> args, const std::string& script) {
    std::istringstream in(script);
    std::ostringstream out, err;
    EXPECT_EQ(RunSim(args, in, out, err), Simulator::Ok) << err.str();
    return out.str();
  };
  // A spikes line shows the secret number drawn from the seed, so equal output stands for equal
  // seeds. Printing three of them makes it less likely that two different seeds agree by chance.
  const std::string body = "print VeskSpikes24 VeskSpikes25 VeskSpikes1\n";
  for (const char* seed : {"7", "-3", "123456"}) {
    // To the command language this first line is a comment; it counts because RunSim takes the
    // seed from it. The body after it is the same as in the run it is compared with, so the seed
    // is the one thing that could differ.
    const std::string recording = std::string("# vesk-sim --seed ") + seed + "\n" + body;
    EXPECT_EQ(spikes({}, recording), spikes({"--seed", seed}, body)) << seed;
    // An explicit seed wins over the line.
    EXPECT_EQ(spikes({"--seed", "99"}, recording), spikes({"--seed", "99"}, body)) << seed;
  }
  // Only the first line names a seed.
  EXPECT_EQ(spikes({"--seed", "5"}, "\n# vesk-sim --seed 7\n" + body), spikes({"--seed", "5"}, body));
}

TEST(SimCommandLine, BadArgumentsAreExitTwoWithUsage) {
  // A seed must be a number from end to end, so 1x fails although it starts with a digit, and
  // twenty nines go beyond the largest 64-bit value, which has 19 digits. The last three cases are
  // an unknown option, an empty argument and two names where one script is taken.
  const std::vector<std::vector<std::string>> cases{
      {"--seed", "x"}, {"--seed", "1x"}, {"--seed", "99999999999999999999"}, {"--bogus"}, {""}, {"a", "b"}};
  for (const std::vector<std::string>& args : cases) {
    // The input would print a word if it were run. The empty output checked below shows that the
    // arguments are refused before a command is carried out.
    std::istringstream in("echo never\n");
    std::ostringstream out, err;
    EXPECT_EQ(RunSim(args, in, out, err), Simulator::Malformed) << args[0];
    EXPECT_EQ(out.str(), "") << args[0];
    const std::string message = err.str();
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << args[0] << ": " << message;
  }
}

// ---- Where the printed lines go --------------------------------------------

// Standard output and standard error as one stream, the way a terminal shows
// them: every line printed before an error comes before it, whether the
// script comes from a file (its lines written at the end) or from standard
// input (written as each command is done), and a long output in one piece.
TEST(SimOutput, PrintedLinesComeBeforeTheErrorFromAFileAndFromStandardInput) {
  std::string many;
  for (int i = 0; i < 9000; ++i) many += "echo line " + std::to_string(i) + "\n";
  struct Case {
    const char* what;
    std::string script;
    int code;
    std::string tail;  // what follows the printed lines: the error, or nothing
  };
  const Case cases[] = {
      {"a malformed line", "echo first\nfire VeskTrigger14\nprint VeskTrigger14\nnonsense\necho never\n", 2,
       "vesk-sim: line 4: unknown command nonsense\n"},
      {"a box without an answer", "echo first\nclick PasswordLabel\n", 3, "vesk-sim: line 2: "},
      {"more lines than one block", many + "nonsense\n", 2, "vesk-sim: line 9001: unknown command nonsense\n"},
      {"the end of the script", many, 0, ""},
  };
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("vesk_sim_output_" + std::to_string(::getpid()) + ".vsim");
  for (const Case& c : cases) {
    // Opening the stream anew empties the file, so a case does not see the longer script of the
    // one before it.
    std::ofstream(path, std::ios::binary) << c.script;
    std::istringstream none;
    std::ostringstream fromFile;
    // The same stream is passed as output and as error output, which is how the order between the
    // two becomes visible.
    EXPECT_EQ(RunSim({"--seed", "1", path.string()}, none, fromFile, fromFile), c.code) << c.what;
    std::istringstream in(c.script);
    std::ostringstream fromInput;
    EXPECT_EQ(RunSim({"--seed", "1"}, in, fromInput, fromInput), c.code) << c.what;
    std::istringstream again(c.script);
    std::ostringstream out, err;
    // This run with separate streams gives the reference: its output followed by its error is what
    // both runs with one stream must have produced. Its exit code is not looked at, since the two
    // runs above have checked it for the same script.
    RunSim({"--seed", "1"}, again, out, err);
    EXPECT_EQ(fromFile.str(), out.str() + err.str()) << c.what;
    EXPECT_EQ(fromInput.str(), out.str() + err.str()) << c.what;
    // The tail must stand at the start of the error but need not be all of it; the box case gives
    // just the part up to the line number.
    EXPECT_EQ(err.str().rfind(c.tail, 0), 0U) << c.what << ": " << err.str();
    EXPECT_EQ(out.str().empty(), false) << c.what;
  }
  std::filesystem::remove(path);
}

// A program that writes the commands one at a time and reads what each
// printed before it writes the next: standard input gives one line at each
// read, and what was written by then is noted.
class OneLineAtATime final : public std::streambuf {
 public:
  // Keeps a reference to the output stream and not a copy, so the stream must outlive this object
  // and must be the very one that RunSim writes to.
  OneLineAtATime(std::vector<std::string> lines, const std::ostringstream& out) : lines_(std::move(lines)), out_(out) {}
  // Holds one entry more than there are lines, because the read that finds the end is noted as
  // well.
  std::vector<std::string> seen;  // the output at each read

 protected:
  // The stream calls this when the characters handed out so far are used up. As it hands out one
  // line at a time, it is called once for a line, at the moment the reader asks for the next one.
  // The output is noted first, before it is decided whether a line is left. A line must hold at
  // least one character, since its first one is returned.
  int_type underflow() override {
    seen.push_back(out_.str());
    if (next_ == lines_.size()) return traits_type::eof();
    line_ = lines_[next_++];
    // The read area points straight into line_, which is a member so that the characters stay
    // valid until the next call replaces them. A local string would be gone before the stream had
    // read it.
    setg(line_.data(), line_.data(), line_.data() + line_.size());
    return traits_type::to_int_type(line_[0]);
  }

 private:
  std::vector<std::string> lines_;
  std::size_t next_ = 0;
  std::string line_;
  const std::ostringstream& out_;
};

TEST(SimOutput, FromStandardInputEachCommandsLinesAreOutBeforeTheNextIsRead) {
  std::ostringstream out, err;
  OneLineAtATime input({"echo a\n", "# nothing\n", "echo b\n", "print Vesk\n", "echo c\n"}, out);
  std::istream in(&input);
  ASSERT_EQ(RunSim({"--seed", "1"}, in, out, err), Simulator::Ok) << err.str();
  // The hero's line is the third one printed, after a and b. It is taken from the output itself
  // because its content is not what this test is about.
  const std::string vesk = Lines(out.str())[2] + "\n";
  // Six entries for five lines. The first is empty, as nothing has run yet. The comment prints
  // nothing, so "a\n" stands twice: before the comment is read and before echo b is. The last
  // entry is the read that meets the end, when c is already out.
  const std::vector<std::string> expected{"", "a\n", "a\n", "a\nb\n", "a\nb\n" + vesk, "a\nb\n" + vesk + "c\n"};
  EXPECT_EQ(input.seen, expected);
}

// The clock's one call for the next key down finds what asking each key in
// turn finds, and leaves the same taps behind.
TEST(SimKeys, TheNextKeyDownIsWhatAskingEachKeyInTurnFinds) {
  const std::vector<int> keys = GameKeys();
  const int universe[] = {37, 38, 39, 40, 65, 68, 87, 83, 13};
  // The fixed seed gives the same 400 rounds in each run of the test, so a round named in a
  // failure can be found again.
  std::mt19937 random(3);
  for (int round = 0; round < 400; ++round) {
    HeadlessPlatform quick, oneByOne;
    for (const int key : universe) {
      // Five equally likely cases for a key: 1 holds it, 2 taps it, 3 does both, and 0 and 4 leave
      // it up. The number is drawn once, outside the inner loop, so both platforms get the same
      // state.
      const unsigned how = random() % 5;
      for (HeadlessPlatform* backend : {&quick, &oneByOne}) {
        if (how == 1 || how == 3) backend->Hold(key);
        if (how == 2 || how == 3) backend->Tap(key);
      }
    }
    // The start may equal the number of keys, which leaves none to search; the remainder is taken
    // of size + 1 to include that edge.
    const std::size_t from = random() % (keys.size() + 1);
    const std::size_t found = quick.NextKeyDown(keys, from);
    // Naming IKeyboard in the call bypasses the override and runs the base version, which is the
    // yardstick for the quick one. It works on its own platform object, because a search may use
    // up taps and the second would otherwise start from a changed state.
    EXPECT_EQ(found, oneByOne.IKeyboard::NextKeyDown(keys, from)) << "round " << round;
    // Comparing the index is not enough: a search that used up the tap of a key behind the one it
    // found could still return the right index. Such a difference shows up here in the state of
    // the keys.
    for (const int key : universe)
      EXPECT_EQ(quick.GetAsyncKeyState(key), oneByOne.GetAsyncKeyState(key)) << "round " << round << " key " << key;
  }
}

// ---- Boxes and their answers ----------------------------------------------

struct NoAnswerCase {
  const char* what;
  std::string script;
  // The line the message must name. If a command stands where the answer should be, it is the line
  // of that command; if the script ends, or an unfitting answer was queued beforehand, it is the
  // line of the command that opened the box.
  int line;
  const char* box;  // a part of the box's text that stderr must show
};

// The level-4 trading post for defence opens a confirmation box; the
// password box is an input box.
constexpr const char* ToTradingPost = "click PasswordLabel\nreply NearlyHadIt\nplace 222 554\nstep Right\n";

TEST(SimBoxes, ABoxWithoutAFittingAnswerIsExitThreeNamingTheBoxAndTheLine) {
  const std::string post = ToTradingPost;
  const NoAnswerCase cases[] = {
      {"input box at the end of the script", "echo x\nclick PasswordLabel\n", 2, "Enter password"},
      {"input box, another command before an answer", "click PasswordLabel\n# waiting\n\necho too early\nreply x\n", 4,
       "Enter password for certain level"},
      {"input box answered yes", "click PasswordLabel\nyes\n", 2, "Enter password"},
      {"input box answered no", "no\nclick PasswordLabel\n", 2, "Enter password"},
      {"spikes box without an answer", "click BeginnerLabel\nplace 105 28\nstep Right\nstatus\n", 4, "You hit spikes!"},
      {"confirmation box answered with reply", post + "reply yes\n", 5, "Trade 10 defense for 1 continue?"},
      {"confirmation box answered with cancel", post + "cancel\n", 5, "Trade 10 defense for 1 continue?"},
      {"confirmation box at the end of the script", post, 4, "Trade 10 defense for 1 continue?"},
  };
  for (const NoAnswerCase& c : cases) {
    const SimRun run = Sim(c.script);
    EXPECT_EQ(run.code, Simulator::NoAnswer) << c.what;
    EXPECT_NE(run.err.find("line " + std::to_string(c.line)), std::string::npos) << c.what << ": " << run.err;
    EXPECT_NE(run.err.find(c.box), std::string::npos) << c.what << ": " << run.err;
    // While a box waits, a command that is no answer must not be carried out, so its echo must be
    // missing. The other scripts do not contain these words.
    EXPECT_EQ(run.out.find("too early"), std::string::npos) << c.what;
  }
}

TEST(SimBoxes, AnswersQueuedBeforeTheBoxAreTakenOldestFirst) {
  // Both answers are queued before a box exists. The first password is refused and the box opens
  // again within the same click, which then takes the second one. The right password raises the
  // hero's cash from 0 to 100.
  const SimRun run = Sim("reply wrong\nreply GoldCoins!\nclick PasswordLabel\nprint Vesk\n");
  ASSERT_EQ(run.code, Simulator::Ok) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  // ASSERT leaves the test here if the count is wrong; going on would index past the end of the
  // vector.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "input: Enter password | Enter password for certain level |  -> ok wrong");
  EXPECT_EQ(lines[1], "input: Enter password | Enter password for certain level |  -> ok GoldCoins!");
  EXPECT_EQ(Pair(lines[2], "cash"), "100");
}

TEST(SimBoxes, ReplyKeepsEveryBlankAfterTheOneThatFollowsTheWord) {
  // "  x " after the word: the first blank separates, the rest is the text.
  const SimRun run = Sim("click PasswordLabel\nreply   x \nreply\ncancel\n");
  ASSERT_EQ(run.code, Simulator::Ok) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "input: Enter password | Enter password for certain level |  -> ok   x ");
  EXPECT_EQ(lines[1], "input: Enter password | Enter password for certain level |  -> ok ");
  EXPECT_EQ(lines[2], "input: Enter password | Enter password for certain level |  -> cancel");
}

TEST(SimBoxes, YesAndNoAnswerConfirmationBoxes) {
  // The no answers the box that ends the opening lines. The yes is given before the second box
  // exists and waits in the queue until the hero is placed back and steps into the trading post
  // again. With a defense power of 3 the trade of 10 is then refused by a message.
  const SimRun run =
      Sim(std::string(ToTradingPost) + "no\nset Vesk.Stats.DefendPower 3\nyes\nplace 222 554\nstep Right\n");
  ASSERT_EQ(run.code, Simulator::Ok) << run.err;
  EXPECT_NE(run.out.find("confirm: Trade 10 defense for 1 continue? -> no\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("confirm: Trade 10 defense for 1 continue? -> yes\nmessage: Not enough defense power!\n"),
            std::string::npos)
      << run.out;
}

TEST(SimBoxes, ReplySecretReadsTheNumberWhenTheCommandIsGiven) {
  // The secret is 1 when the answer is queued and 5 when the box asks: the
  // guess 1 is four away and costs 4 life.
  const SimRun run =
      Sim("click BeginnerLabel\n"
          "set VeskSpikes24.Correct 1\n"
          "reply-secret VeskSpikes24\n"
          "set VeskSpikes24.Correct 5\n"
          "place 105 28\n"
          "step Right\n"
          "print Vesk VeskSpikes24\n");
  ASSERT_EQ(run.code, Simulator::Ok) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "input: You hit spikes! | Enter a number from 1 to 5 | 2 -> ok 1");
  // The hero starts with 20 life and the guess costs 4, which leaves 16. Had the answer followed
  // the later number 5, it would have been right and cost nothing.
  EXPECT_EQ(Pair(lines[1], "life"), "16");
  // A wrong guess leaves the spikes standing, so their full line is printed and not the word gone.
  EXPECT_TRUE(StartsWith(lines[2], "VeskSpikes24 TVeskSpikes "));
}

TEST(SimBoxes, LineBreaksAndBackslashesInBoxTextsAreEscaped) {
  // The message for this password holds a line break, which is printed as a backslash and the
  // letter n. A box therefore takes one line of output whatever its text, and the tests that split
  // the output and count its lines depend on that.
  const SimRun run = Sim("click PasswordLabel\nreply NearlyHadIt\n");
  ASSERT_EQ(run.code, Simulator::Ok) << run.err;
  EXPECT_NE(run.out.find("message: Excellent. 4th level is next. Time to think!\\n the password  is \"NearlyHadIt\"\n"),
            std::string::npos)
      << run.out;
}

// ---- Comments, echo, print ------------------------------------------------

TEST(SimScript, CommentsAndBlankLinesAreSkippedWhereverTheyStand) {
  const SimRun plain = Sim("echo a\nprint Vesk\n");
  // Covers the places where skipping could go wrong: a comment before the first command, an
  // indented one, a line holding just a tab, a hash directly followed by a command, and a last
  // comment without a line break. The output must equal that of the two bare commands.
  const SimRun commented = Sim("# first\n\n   # indented comment\n\t\necho a\n#echo b\n   \nprint Vesk\n# last");
  ASSERT_EQ(plain.code, Simulator::Ok);
  EXPECT_EQ(commented.code, Simulator::Ok) << commented.err;
  EXPECT_EQ(commented.out, plain.out);
}

TEST(SimScript, EchoPrintsItsTextAsItStands) {
  // One blank after the word is the separator and the rest is text: two blanks after echo leave
  // one in the output, and the blank at the end stays too. A bare echo prints an empty line. A
  // hash after echo is text, since a comment has to be the first thing on its line, and blanks
  // before the command are dropped.
  const SimRun run = Sim("echo  two  blanks  inside and one after \necho\necho # no comment\n   echo indented\n");
  ASSERT_EQ(run.code, Simulator::Ok) << run.err;
  EXPECT_EQ(run.out, " two  blanks  inside and one after \n\n# no comment\nindented\n");
}

TEST(SimScript, PrintOfADestroyedObjectSaysGoneAndFireAndClickOnItDoNothing) {
  const SimRun run =
      Sim("fire VeskTrigger14\n"
          "print VeskTrigger14 Help\n"
          "fire VeskTrigger14\n"
          "print VeskTrigger14\n");
  ASSERT_EQ(run.code, Simulator::Ok) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  // Three lines for three printed names: the second fire finds its trigger gone and adds neither a
  // line nor an error. Set and reply-secret treat a gone object as malformed, so the commands
  // differ here.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "VeskTrigger14 gone");
  EXPECT_TRUE(StartsWith(lines[1], "Help TLabel parent=PnlBeginner rect=91,126,334,32 "));
  EXPECT_NE(lines[1].find("caption=\"You are Vesk, the little dude you are moving around.\""), std::string::npos);
  EXPECT_EQ(lines[2], "VeskTrigger14 gone");
}

TEST(SimScript, FireKeepsATriggerThatIsNotSetToDeleteItself) {
  // By default the trigger has delete=1 and a fire removes it. With the property at 0 the same
  // fire leaves it in place, and print gives its full line instead of gone.
  const SimRun run = Sim("set VeskTrigger14.DeleteOnTrigger 0\nfire VeskTrigger14\nprint VeskTrigger14\nprint Vesk\n");
  ASSERT_EQ(run.code, Simulator::Ok) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(Pair(lines[0], "delete"), "0");
  EXPECT_EQ(Pair(lines[1], "score"), "0") << "fire is the trigger's own operation: no trigger score";
}

TEST(SimScript, SetStoresDirectlyWithoutSettersOrEvents) {
  // Correct is stored as is (its setter would draw a number from 1 to 5);
  // life 0 written directly is no death.
  const SimRun run = Sim("set VeskSpikes24.Correct 99\nset Vesk.Stats.LifePoints 0\nprint VeskSpikes24 Vesk\n");
  ASSERT_EQ(run.code, Simulator::Ok) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(Pair(lines[0], "correct"), "99");
  // The total is still 5, so the 99 lies outside the range of the secret number and was neither
  // clipped nor drawn anew.
  EXPECT_EQ(Pair(lines[0], "total"), "5");
  EXPECT_EQ(Pair(lines[1], "life"), "0");
  // The continues and the starting place below are unchanged, which shows that the zero life did
  // not set off the handling of a death.
  EXPECT_EQ(Pair(lines[1], "continues"), "5");
  EXPECT_EQ(Pair(lines[1], "rect"), "602,140,32,50");
}

TEST(SimScript, PlaceMovesTheHeroWithoutTouchingAndAStepThenTouches) {
  // The item lies at 317,576, exactly where the hero is placed, so the two overlap from the start
  // and the first print still shows both apart. The steps up and back down are what make them
  // touch.
  const SimRun run = Sim("place 317 576\nprint Vesk VeskItem175\nstep Up\nstep Down\nprint Vesk VeskItem175\n");
  ASSERT_EQ(run.code, Simulator::Ok) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(Pair(lines[0], "rect"), "317,576,32,50");
  EXPECT_EQ(Pair(lines[0], "items"), "\"\"");
  EXPECT_TRUE(StartsWith(lines[1], "VeskItem175 TVeskItem "));
  EXPECT_EQ(Pair(lines[2], "items"), "\"Voronel's");  // the value holds a blank
  EXPECT_EQ(lines[3], "VeskItem175 gone");
}

TEST(SimScript, AfterTheWindowClosedCommandsAreReadAndDoNothing) {
  // The hero has no continues left and walks into an enemy far too strong for him, so the lost
  // fight ends the game and closes the window. The commands after that are read without effect.
  // Even the unknown one at the end, which would otherwise give exit code 2, leaves the code at 0.
  const SimRun run =
      Sim("set Vesk.Continues 0\n"
          "set VeskBadguy71.Stats.AttackPower 1000\n"
          "set VeskBadguy71.Stats.LifePoints 100000\n"
          "place 65 100\n"
          "step Left\n"
          "echo after\n"
          "print Vesk\n"
          "frobnicate\n");
  EXPECT_EQ(run.code, Simulator::Ok) << run.err;
  EXPECT_EQ(run.out, "message: Game Over! Total score of 0\nclosed\n");
}

// ---- Keys and the virtual clock --------------------------------------------

// The hero's Left after the script (the last line must be "print Vesk").
std::string HeroLeft(const std::string& script) {
  const SimRun run = Sim(script);
  EXPECT_EQ(run.code, Simulator::Ok) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  // The EXPECT above does not leave the function, so a failed run may arrive here without output,
  // and back() on an empty vector is undefined.
  if (lines.empty()) return "<no output>";
  const std::string rect = Pair(lines.back(), "rect");
  // The rect is left, top, width and height, so the part before the first comma is the left edge:
  // "592,140,32,50" gives "592".
  return rect.substr(0, rect.find(','));
}

TEST(SimClock, HeldKeysStepOnEveryTickAndTappedKeysOnceAtTheNextTick) {
  // The hero starts at 602 and a step is 10 wide, so the expected value tells the number of steps.
  // Waits of 50, 50 and 82 add up to 182 ms, which holds the ticks at 91 and 182: two steps, 582.
  // In the last two cases the clock is switched on again at 150 ms, so its next tick falls at 241:
  // a wait of 90 misses it and a wait of 91 reaches it.
  struct Case {
    const char* what;
    const char* script;
    const char* left;
  } cases[] = {
      {"no tick before 91 ms", "hold Left\nwait 90\nprint Vesk\n", "602"},
      {"one tick at 91 ms", "hold Left\nwait 91\nprint Vesk\n", "592"},
      {"three ticks in 273 ms", "hold Left\nwait 273\nprint Vesk\n", "572"},
      {"ticks add up over waits", "hold Left\nwait 50\nwait 50\nwait 82\nprint Vesk\n", "582"},
      {"released after one tick", "hold Left\nwait 91\nrelease Left\nwait 910\nprint Vesk\n", "592"},
      {"release all", "hold Left Up\nwait 91\nrelease all\nwait 910\nprint Vesk\n", "592"},
      {"tap gives one step", "tap Left\nwait 910\nprint Vesk\n", "592"},
      {"left and right held: both steps", "hold Left Right\nwait 182\nprint Vesk\n", "602"},
      {"key steps at once, no clock", "key Left\nkey 37\nprint Vesk\n", "582"},
      {"step moves directly", "step Left\nstep Left\nstep Right\nprint Vesk\n", "592"},
      {"the second hero's keys leave the hero", "hold A\nwait 91\nkey D\nstep2 Left\nprint Vesk\n", "602"},
      {"deactivated: no ticks", "deactivate\nhold Left\nwait 910\nprint Vesk\n", "602"},
      {"activated again: the interval restarts",
       "wait 50\ndeactivate\nwait 100\nactivate\nhold Left\nwait 90\nprint Vesk\n", "602"},
      {"activated again: first tick one interval later",
       "wait 50\ndeactivate\nwait 100\nactivate\nhold Left\nwait 91\nprint Vesk\n", "592"},
  };
  // A case runs in a simulator of its own, so its clock starts at 0 and the hero at 602 whatever
  // the cases before it did.
  for (const Case& c : cases) EXPECT_EQ(HeroLeft(c.script), c.left) << c.what;
}

TEST(SimClock, SecondHeroMovesWithStep2AndItsKeys) {
  // Uses the direct step, the immediate key and a held key over the one tick at 91 ms on the
  // second hero. The first hero is printed as well, because he must still stand at his starting
  // place.
  const SimRun run = Sim("step2 Left\nkey A\nhold A\nwait 91\nprint Vesk2 Vesk\n");
  ASSERT_EQ(run.code, Simulator::Ok) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(Pair(lines[0], "rect"), "607,140,32,50");
  EXPECT_EQ(Pair(lines[1], "rect"), "602,140,32,50");
}

TEST(SimClock, TheGameClockRestartsItsIntervalWhenABoxCloses) {
  // A message box at 50 ms takes the activation and gives it back at the
  // same instant: the next tick is at 141 ms, not at 91.
  const std::string box = "wait 50\nclick TwoPIntLab\nhold Left\n";
  EXPECT_EQ(HeroLeft(box + "wait 41\nprint Vesk\n"), "602");
  EXPECT_EQ(HeroLeft(box + "wait 90\nprint Vesk\n"), "602");
  EXPECT_EQ(HeroLeft(box + "wait 91\nprint Vesk\n"), "592");
  // Two waits of 91 after the box reach 232 ms, the second tick counted from its closing: 50 + 91
  // + 91. The message line of the box is also in the output, but HeroLeft reads the last line, so
  // it does no harm.
  EXPECT_EQ(HeroLeft(box + "wait 91\nwait 91\nprint Vesk\n"), "582");
}

TEST(SimClock, TheGhostClocksGoOnThroughBoxes) {
  // On level 3 the ghost clock is on from 0 ms; a box at 500 ms does not
  // move its next tick from 1000 ms.
  const SimRun run =
      Sim("click PasswordLabel\nreply DancingUnderSky\nwait 500\nclick TwoPIntLab\nwait 500\nprint Ghost\n");
  ASSERT_EQ(run.code, Simulator::Ok) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_FALSE(lines.empty());
  // The two waits end exactly at 1000 ms, and the expected place includes the ghost's tick at that
  // instant. Had the box started the interval anew at 500, the tick would have come at 1500 and
  // the ghost would not have moved yet.
  EXPECT_EQ(Pair(lines.back(), "rect"), "557,592,32,37");
}

TEST(SimClock, TimersDueAtTheSameInstantFireControlTimerFirst) {
  // All three clocks come due at 1000 ms. The hero holds Right and the two
  // chasers stand at the hero's Left: had they moved before the hero, they
  // would have stayed at 35; after the hero's step they follow it to 45.
  const SimRun run =
      Sim("click PasswordLabel\n"
          "reply DancingUnderSky\n"
          "set ControlTimer.Interval 1000\n"
          "set GhostFireTimer.Enabled 1\n"
          "set Ghost.Left 35\n"
          "set Ghost.Top 200\n"
          "set Ghost2.Left 35\n"
          "set Ghost2.Top 200\n"
          "hold Right\n"
          "wait 999\n"
          "print Vesk Ghost Ghost2\n"
          "wait 1\n"
          "print Vesk Ghost Ghost2\n"
          "status\n");
  ASSERT_EQ(run.code, Simulator::Ok) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  // Two lines come from entering the password, three from each of the two prints and five from
  // status, 13 in all. The indexes below follow from this: the objects start at 2 and 5, and the
  // last line of status is 12.
  ASSERT_EQ(lines.size(), 2u + 3u + 3u + 5u);
  EXPECT_EQ(Pair(lines[2], "rect"), "35,28,32,50");
  EXPECT_EQ(Pair(lines[3], "rect"), "35,200,32,37");
  EXPECT_EQ(Pair(lines[4], "rect"), "35,200,32,37");
  EXPECT_EQ(Pair(lines[5], "rect"), "45,28,32,50");
  // The ghost goes one step of 10 on both axes: right from 35 to 45 after the hero, and up from
  // 200 to 190, because the hero stands above it at 28.
  EXPECT_EQ(Pair(lines[6], "rect"), "45,190,32,37");
  EXPECT_EQ(Pair(lines[7], "rect"), "45,190,32,37");
  EXPECT_EQ(lines[12], "timers: ControlTimer on 1000 | GhostTimer on 1000 | GhostFireTimer on 1000");
}

TEST(SimClock, ATimerFiresOnceForEveryIntervalSinceItWasEnabled) {
  // Enabled at 500 ms: ticks at 1500 and 2500, none at 1000 or 2000.
  const std::string start = "set Ghost.Left 0\nset Ghost.Top 0\nwait 500\nset GhostTimer.Enabled 1\n";
  // Runs the whole script anew for each wait, so the results do not build on each other. These
  // commands open no box, so the output is the ghost's line alone and Pair can read it without
  // splitting.
  const auto ghost = [&](const std::string& wait) {
    const SimRun run = Sim(start + wait + "print Ghost\n");
    EXPECT_EQ(run.code, Simulator::Ok) << run.err;
    return Pair(run.out, "rect");
  };
  // The waits count from 500 ms: 999 ends at 1499, just before the first tick, and 1000 reaches it
  // at 1500. In the same way 1999 ends at 2499 and 2000 reaches the second tick at 2500. The last
  // check splits the 2000 into three waits and must give the same result.
  EXPECT_EQ(ghost("wait 999\n"), "0,0,32,37");
  // The ghost starts in the corner at 0,0 and the hero is to the right of it and below, so a tick
  // adds 10 to both values.
  EXPECT_EQ(ghost("wait 1000\n"), "10,10,32,37");
  EXPECT_EQ(ghost("wait 1999\n"), "10,10,32,37");
  EXPECT_EQ(ghost("wait 2000\n"), "20,20,32,37");
  EXPECT_EQ(ghost("wait 500\nwait 500\nwait 1000\n"), "20,20,32,37");
}

// ---- Printed formats --------------------------------------------------------

TEST(SimFormats, StatusPrintsFiveLinesAsOnScreen) {
  const SimRun run = Sim("status\n");
  ASSERT_EQ(run.code, Simulator::Ok) << run.err;
  // The text is compared as a whole, down to the blanks. At the start the score is empty after its
  // label, blank included, and so is the field behind the enemy's name, although print shows the
  // hero's score as 0.
  EXPECT_EQ(run.out,
            "status: Player 1 | Continues: 5 | Life: 20 | Attack: 1 | Defense: 0 | Cash: $0 | Score: \n"
            "enemy: P1 Enemy |  | Life: 20 | Attack: 1 | Defense: 0\n"
            "items:\n"
            "panel: PnlStart\n"
            "timers: ControlTimer on 91 | GhostTimer off 1000 | GhostFireTimer off 1000\n");
}

TEST(SimFormats, ObjectLinesCarryEveryPairOfTheirClassInOrder) {
  const SimRun run =
      Sim("print Vesk VeskTrigger14 VeskPortal5 VeskItem175 BeginnerLabel PnlStart GhostTimer VeskWall73\n");
  ASSERT_EQ(run.code, Simulator::Ok) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 8u);
  // Whole lines are compared, so a pair that is added, dropped or moved fails the test. The events
  // stand in alphabetical order and are joined by commas without blanks, which keeps them one
  // value for anything that splits the line at blanks.
  EXPECT_EQ(lines[0],
            "Vesk TVesk parent=PnlStart rect=602,140,32,50 visible=1 tag=0 picture=PicHero autosize=1 transparent=1 "
            "stretch=0 center=0 name=\"Vesk\" life=20 attack=1 defense=0 cash=0 score=0 magic=0 exp=0 items=\"\" "
            "continues=5 events=OnAfterFight:VeskAfterFight,OnAfterObjTouch:VeskAfterObjTouch,"
            "OnAfterSpikes:VeskAfterSpikes,OnBeforeFight:VeskBeforeFight,OnDie:VeskDie,OnItemPickUp:VeskItemPickUp,"
            "OnMove:VeskMove,OnObjectTouch:VeskObjectTouch");
  EXPECT_EQ(lines[1],
            "VeskTrigger14 TVeskTrigger parent=PnlBeginner rect=56,63,15,15 visible=0 tag=5 shape=stCircle brush=255 "
            "brushstyle=bsSolid pen=0 penstyle=psSolid delete=1 events=OnTrigger:VeskTrigger14Trigger");
  EXPECT_EQ(lines[2],
            "VeskPortal5 TVeskPortal parent=PnlBeginner rect=483,21,50,93 visible=1 tag=4 shape=stEllipse "
            "brush=8388608 brushstyle=bsDiagCross pen=0 penstyle=psSolid world=\"\"");
  EXPECT_EQ(lines[3],
            "VeskItem175 TVeskItem parent=PnlStart rect=317,576,16,16 visible=0 tag=0 picture=PicBreastPlate "
            "autosize=1 transparent=1 stretch=0 center=0 item=\"Voronel's Mind\" cash=0 life=30 attack=20 defense=20");
  EXPECT_EQ(lines[4],
            "BeginnerLabel TLabel parent=PnlStart rect=189,315,250,37 visible=1 tag=0 caption=\"Beginner's Level\" "
            "font=\"MS Sans Serif\" fontsize=32 bold=1 fontcolor=255 wordwrap=0 labeltransparent=1 "
            "events=OnClick:TriggerBeginnerTrigger");
  EXPECT_EQ(lines[5], "PnlStart TPanel parent=Form1 rect=0,38,693,662 visible=1 tag=0 color=11195903");
  // A timer has no place on the screen, so its line goes from the parent straight to the tag,
  // without rect and visible. A search for the rect of a timer with Pair would give the word for a
  // missing key.
  EXPECT_EQ(lines[6], "GhostTimer TTimer parent=Form1 tag=0 enabled=0 interval=1000 events=OnTimer:GhostTimerTimer");
  EXPECT_EQ(lines[7],
            "VeskWall73 TVeskWall parent=PnlBeginner rect=7,20,1,96 visible=1 tag=1 shape=stRectangle brush=0 "
            "brushstyle=bsSolid pen=0 penstyle=psSolid");
}

TEST(SimFormats, SpikesLinesShowTheSecretNumberDrawnFromTheSeed) {
  // The secret number is the one part that depends on the seed, so it is the one group in the
  // pattern. It must lie from 1 to 4 because the total of these spikes is 4. regex_match has to
  // cover the whole output, the line break included.
  const std::regex spikes(
      "VeskSpikes25 TVeskSpikes parent=PnlBeginner rect=392,21,22,93 visible=1 tag=0 shape=stRectangle brush=0 "
      "brushstyle=bsBDiagonal pen=0 penstyle=psSolid total=4 correct=([1-4]) penalty=0 crandom=1\n");
  std::smatch first, again;
  const SimRun a = Sim("print VeskSpikes25\n", 42);
  const SimRun b = Sim("print VeskSpikes25\n", 42);
  ASSERT_TRUE(std::regex_match(a.out, first, spikes)) << a.out;
  ASSERT_TRUE(std::regex_match(b.out, again, spikes)) << b.out;
  EXPECT_EQ(first[1], again[1]) << "the same seed draws the same numbers";
}

TEST(SimFormats, DumpListsEachPanelWithItsControlsThenTheWindowAndItsTimers) {
  const SimRun run = Sim("dump\n");
  ASSERT_EQ(run.code, Simulator::Ok) << run.err;
  const std::vector<std::string> lines = Lines(run.out);

  // Panels in the order of the description, with the number of objects
  // each holds; the start panel's credit boxes with their labels.
  struct PanelCount {
    const char* name;
    int objects;
  };
  // The order of the entries matters as much as the counts, since the loop below expects the
  // panels one after the other. The counts leave out the labels inside the credit boxes, which
  // have numbers of their own.
  const PanelCount panels[] = {{"PnlBeginner", 19},   {"PnlBrickWorld", 131}, {"PnlLev3", 113}, {"PnlBlueWorld", 176},
                               {"PnlVeskWorld", 140}, {"PnlLev5", 48},        {"PnlStart", 32}};
  // The groups are the number, the name, the class, the parent and the remaining pairs. Left and
  // top may be negative, width and height may not. A blank must follow the number, so a line such
  // as "30.1 Label1" does not match here and falls to the next pattern.
  const std::regex control(
      "  ([0-9]+) (\\S+) (\\S+) parent=(\\S+) rect=-?[0-9]+,-?[0-9]+,[0-9]+,[0-9]+ visible=[01] "
      "tag=-?[0-9]+( .*)?");
  const std::regex inner("  ([0-9]+)\\.([0-9]+) (\\S+) (\\S+) parent=(\\S+) rect=.*");
  // The position in the dump is shared by the three parts of this test, panels, window and timers.
  // It moves on one line at a time, so a line that fits nowhere cannot slip through.
  std::size_t at = 0;
  for (const PanelCount& panel : panels) {
    ASSERT_LT(at, lines.size());
    ASSERT_EQ(lines[at], std::string("panel ") + panel.name);
    ++at;
    int index = 0;
    std::string box;  // the last control, which inner lines must follow
    int innerIndex = 0;
    // The lines of a panel end at the next heading. The heading itself is left unread: the next
    // round, or the check for the window, has to find it at this position.
    while (at < lines.size() && !StartsWith(lines[at], "panel ") && lines[at] != "window") {
      std::smatch m;
      if (std::regex_match(lines[at], m, control)) {
        // The number must go up by one from 1 within a panel, so a gap, a repeated number or a
        // wrong order shows at the line where it happens.
        EXPECT_EQ(std::stoi(m[1]), ++index) << lines[at];
        EXPECT_EQ(m[4], panel.name) << lines[at];
        box = m[2];
        innerIndex = 0;
      } else {
        ASSERT_TRUE(std::regex_match(lines[at], m, inner)) << lines[at];
        // A label's first number is that of the control it lies in, so the count of the panel
        // stays as it is and just the second number goes up. It starts at 1 again after the next
        // control.
        EXPECT_EQ(std::stoi(m[1]), index) << lines[at];
        EXPECT_EQ(std::stoi(m[2]), ++innerIndex) << lines[at];
        EXPECT_EQ(m[5], box) << "a label in a box names the box as parent: " << lines[at];
      }
      ++at;
    }
    EXPECT_EQ(index, panel.objects) << panel.name;
  }
  // The credit boxes and their labels on the start panel.
  const std::string dump = run.out;
  // The line break and the two blanks in front tie the number to the start of a line; without them
  // "30 Panel1" could also match within a longer number.
  EXPECT_NE(dump.find("\n  30 Panel1 TPanel parent=PnlStart rect=106,566,427,27 "), std::string::npos);
  EXPECT_NE(dump.find("\n  30.1 Label1 TLabel parent=Panel1 rect=7,5,"), std::string::npos);
  EXPECT_NE(dump.find("\n  30.2 Label2 TLabel parent=Panel1 rect=112,5,"), std::string::npos);
  EXPECT_NE(dump.find("\n  31.1 Label3 TLabel parent=Panel2 rect=7,5,"), std::string::npos);
  EXPECT_NE(dump.find("\n  31.2 Label4 TLabel parent=Panel2 rect=7,26,"), std::string::npos);
  EXPECT_NE(dump.find("\n  32.1 Label5 TLabel parent=Panel3 rect=5,6,"), std::string::npos);
  EXPECT_NE(dump.find("caption=\"Compiled on: 7/8/03\""), std::string::npos);
  EXPECT_NE(dump.find("\n  10 Vesk TVesk parent=PnlStart rect=602,140,32,50 "), std::string::npos);

  // The window: the eight labels, the seven panels, the two status bars and
  // the two list boxes, then the three timers.
  ASSERT_LT(at, lines.size());
  ASSERT_EQ(lines[at++], "window");
  // The window's own controls in the order of the dump, 19 in all. The panels appear here once
  // more as controls, numbered 9 to 15, with the form as parent; what they hold was listed under
  // their headings.
  const char* windowControls[] = {"Label40",    "Label19",      "Label22",      "Label20",     "Label21",
                                  "Label15",    "Label23",      "Label8",       "PnlBeginner", "PnlBrickWorld",
                                  "PnlLev3",    "PnlBlueWorld", "PnlVeskWorld", "PnlLev5",     "PnlStart",
                                  "StatusBar1", "StatusEnemy1", "SpellsList",   "ListBox1"};
  int index = 0;
  for (const char* name : windowControls) {
    ASSERT_LT(at, lines.size());
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines[at], m, control)) << lines[at];
    EXPECT_EQ(std::stoi(m[1]), ++index);
    EXPECT_EQ(m[2], name);
    EXPECT_EQ(m[4], "Form1");
    ++at;
  }
  // The timers are compared as full lines, because they have neither a number nor a rect and so do
  // not fit the pattern for controls.
  const char* timers[] = {
      "  timer ControlTimer TTimer parent=Form1 tag=0 enabled=1 interval=91 events=OnTimer:ControlTimerTimer",
      "  timer GhostTimer TTimer parent=Form1 tag=0 enabled=0 interval=1000 events=OnTimer:GhostTimerTimer",
      "  timer GhostFireTimer TTimer parent=Form1 tag=0 enabled=0 interval=1000 events=OnTimer:GhostFireTimerTimer",
  };
  for (const char* timer : timers) {
    ASSERT_LT(at, lines.size());
    EXPECT_EQ(lines[at++], timer);
  }
  // The position equals the number of lines just when each line of the dump was read by one of the
  // steps above.
  EXPECT_EQ(at, lines.size()) << "nothing follows the timers";
}

TEST(SimFormats, DumpFollowsThePlayDestroyedObjectsLeaveAndTheHeroMoves) {
  // The click moves the hero to the beginner's panel and the fire destroys a trigger there, so one
  // dump shows an object leaving, one arriving and the renumbering that follows.
  const SimRun run = Sim("click BeginnerLabel\nfire VeskTrigger14\ndump\n");
  ASSERT_EQ(run.code, Simulator::Ok) << run.err;
  // The trigger (No. 8) is gone, so the spikes move up to 8; the hero joins
  // the end of the beginner's panel and leaves the start panel.
  EXPECT_EQ(run.out.find("VeskTrigger14"), std::string::npos);
  EXPECT_NE(run.out.find("\n  8 VeskSpikes24 TVeskSpikes parent=PnlBeginner "), std::string::npos);
  // The panel held 19 objects. Without the trigger it holds 18, so the hero, added at the end,
  // becomes number 19 again.
  EXPECT_NE(run.out.find("\n  19 Vesk TVesk parent=PnlBeginner rect=35,28,32,50 "), std::string::npos);
  // The hero was number 10 on the start panel. Once he has left, the control behind him moves up
  // into that number.
  EXPECT_NE(run.out.find("\n  10 VeskWall111 TVeskWall parent=PnlStart "), std::string::npos);
}

}  // namespace
}  // namespace vesk
