// Reads a vesk-sim script for playing it in the window: every line checked
// before anything starts, so a script that would stop half-way with a
// malformed line, or that does what no player can (set, place, step, step2,
// fire), is refused at once with its line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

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

struct ReplayScript {
  std::optional<std::int64_t> seed;  // from a first line "# vesk-sim --seed N"
  std::vector<ReplayCommand> commands;
};

struct ReplayScriptError {
  int line = 0;
  std::string reason;
};

std::variant<ReplayScript, ReplayScriptError> ReadReplayScript(std::string_view text);

}  // namespace vesk
