// The script interpreter: runs the whole game, driven by a script, over a
// host that gives it a clock, keys and the boxes' answers: vesk-sim's is
// the headless backend; the window's and the page's replays are hosts of it
// too (ReplayDriver), so that a line means the same and does the same in all.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/Unit1.h"
#include "platform/ScriptHost.h"
#include "script/ScriptReader.h"

namespace vesk {

class ScriptInterpreter {
 public:
  // Exit codes of vesk-sim.
  static constexpr int Ok = 0;
  static constexpr int Malformed = 2;
  static constexpr int NoAnswer = 3;

  // When the printed lines reach `out`: before each line of the script is
  // read, so that whoever writes the commands sees each one's lines at once;
  // or, for a script read from a file, in large blocks and at the end. Either
  // way every line is out, in order, before an error goes to `err` and
  // before the run ends by any path.
  enum class Output { EachCommand, AtEnd };

  ScriptInterpreter(IScriptHost& host, std::istream& script, std::ostream& out, std::ostream& err,
                    std::optional<std::int64_t> seed, Output output = Output::EachCommand);
  // On a front end that shows the game: plays `script` on the game it made,
  // each printed line to `print` at once and each refusal ("line N:
  // REASON") to `refuse`; the play stops when the game closes. The script
  // was checked whole before (names, commands no player can give).
  struct OnScreen {
    std::function<void(const std::string&)> print;
    std::function<void(const std::string&)> refuse;
  };
  ScriptInterpreter(IScriptHost& host, ScriptReader script, TForm1& game, OnScreen shown);
  ~ScriptInterpreter();
  ScriptInterpreter(const ScriptInterpreter&) = delete;  // the host calls back into it
  ScriptInterpreter& operator=(const ScriptInterpreter&) = delete;
  // Runs the script to its end; returns the exit code.
  int Run();
  // The window as the script left it (null when it did not load).
  const TForm1* Form() const { return game_; }
  // The line of the command read last, blanks and comments not counted.
  int CommandLine() const { return commandLine_; }

 private:
  struct Stop {
    int code;
  };
  // A line's words, as views into the line they were split from.
  using Words = std::vector<std::string_view>;
  // The next command's line and its words; false at the end of the script.
  bool ReadLine(std::string& line, Words& words);
  void Execute(const std::string& line, const Words& words);
  bool QueueAnswerCommand(const std::string& line, const Words& words);
  bool FetchAnswer();
  [[noreturn]] void Malform(const std::string& reason);
  void Print(const std::string& text);
  // Writes what was printed and not yet written, and flushes `out`.
  void Deliver();
  int RunScript();
  int PlayShown();
  void Describe();

  TComponent* Named(std::string_view name, bool mayBeGone);
  int KeyCode(std::string_view word);
  void Set(std::string_view target, std::string_view value);
  void StepHero(TVesk* hero, std::string_view direction);

  ScriptReader reader_;
  std::ostream* out_;
  std::ostream* err_;
  Output output_;
  std::string printed_;  // printed, not yet written to out_
  bool seedGiven_;
  // Each line is split into words once; an answer read while a box is open
  // has its own, so the command that opened the box keeps its words.
  std::string line_;
  Words words_;
  std::string answerLine_;
  Words answerWords_;
  bool firstLinePending_ = false;  // read for its seed, not yet carried out
  IScriptHost& host_;
  Form1Ptr form_;  // the game, when the interpreter made it
  TForm1* game_ = nullptr;
  std::optional<OnScreen> shown_;
  // Every name the description had: the names, and views of them sorted
  // (views move cheaply; a tree of strings was a sixth of an empty script).
  std::vector<std::string> describedNames_;
  std::vector<std::string_view> described_;
  int lineNumber_ = 0;
  int commandLine_ = 0;
  bool closed_ = false;
};

}  // namespace vesk
