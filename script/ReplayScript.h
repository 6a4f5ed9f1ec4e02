// Reads a vesk-sim script for playing it in the window: every line checked
// before anything starts, so a script that would stop half-way with a
// malformed line, or that does what no player can (set, place, step, step2,
// fire), is refused at once with its line.
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "script/ScriptReader.h"
#include "script/ScriptText.h"

namespace vesk {

struct ReplayCommand {
  int line = 0;                    // 1-based, in the script's text
  std::string command;             // "wait", "key", "reply", ...
  std::vector<std::string> words;  // the words after the command
  std::string rest;                // reply and echo: the text after the command and one blank
  std::int64_t milliseconds = 0;   // wait, boxwait
  std::vector<int> keys;           // key, hold, release, tap (empty for "release all")

  bool IsAnswer() const;  // reply, reply-secret, cancel, yes, no, boxwait
};

// The game that made a recording, from its second line
// "# veskgame VERSION description DIGEST".
struct ScriptMaker {
  std::string version;
  std::string digest;  // of the compiled description the game played
};

struct ReplayScript {
  std::optional<std::int64_t> seed;  // from a first line "# vesk-sim --seed N"
  std::optional<ScriptMaker> maker;
  std::vector<ReplayCommand> commands;
};

struct ReplayScriptError {
  int line = 0;
  std::string reason;
};

// Reads the script one command at a time, so that the script is never held
// whole: memory stays that of one line, however long the script.
class ReplayReader {
 public:
  explicit ReplayReader(ScriptSource& in) : lines_(in) {}
  explicit ReplayReader(std::istream& in) : lines_(in) {}
  // The next command; none at the end of the script.
  std::variant<std::optional<ReplayCommand>, ReplayScriptError> Next();
  // Known once the first (second) line is read.
  std::optional<std::int64_t> Seed() const { return seed_; }
  const std::optional<ScriptMaker>& Maker() const { return maker_; }

 private:
  ScriptReader lines_;
  std::string line_;
  std::vector<std::string> words_;
  std::optional<std::int64_t> seed_;
  std::optional<ScriptMaker> maker_;
};

// The line a recording's maker writes second: "# veskgame VERSION description DIGEST".
std::string MakerLine(const std::string& version, const std::string& digest);

// The whole script at once (for tests and small scripts).
std::variant<ReplayScript, ReplayScriptError> ReadReplayScript(std::string_view text);

}  // namespace vesk
