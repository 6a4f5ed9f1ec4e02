#include "script/ReplayScript.h"

namespace vesk {
namespace {

struct Malformed {
  std::string reason;
};

void ReadKeys(ReplayCommand& c) {
  for (const std::string& word : c.words) {
    const std::optional<int> key = KeyCodeOf(word);
    if (!key) throw Malformed{"unknown key " + word};
    c.keys.push_back(*key);
  }
}

void ReadMilliseconds(ReplayCommand& c) {
  const std::optional<std::int64_t> ms = c.words.size() == 1 ? ScriptInteger(c.words[0]) : std::nullopt;
  if (!ms || *ms < 0 || *ms > kLongestWait)
    throw Malformed{c.command + " takes milliseconds, at most " + std::to_string(kLongestWait)};
  c.milliseconds = *ms;
}

void Check(ReplayCommand& c, const std::string& line) {
  const std::string& name = c.command;
  const std::size_t args = c.words.size();
  auto none = [&] {
    if (args != 0) throw Malformed{name + " takes nothing"};
  };
  if (name == "set" || name == "place" || name == "step" || name == "step2" || name == "fire") {
    throw Malformed{name + " is no player's command: a replay cannot " +
                    (name == "fire" ? std::string("fire a trigger") : std::string("move or change objects itself"))};
  } else if (name == "key") {
    if (args != 1) throw Malformed{"key takes one key"};
    ReadKeys(c);
  } else if (name == "hold" || name == "tap" || name == "release") {
    if (args == 0) throw Malformed{name + " takes keys"};
    if (name == "release" && args == 1 && c.words[0] == "all") return;
    ReadKeys(c);
  } else if (name == "wait" || name == "boxwait") {
    ReadMilliseconds(c);
  } else if (name == "click" || name == "reply-secret") {
    if (args != 1) throw Malformed{name + " takes one name"};
  } else if (name == "print") {
    if (args == 0) throw Malformed{"print takes names"};
  } else if (name == "reply" || name == "echo") {
    c.rest = TextAfterCommand(line);
  } else if (name == "cancel" || name == "yes" || name == "no" || name == "deactivate" || name == "activate" ||
             name == "status" || name == "dump") {
    none();
  } else {
    throw Malformed{"unknown command " + name};
  }
}

}  // namespace

bool ReplayCommand::IsAnswer() const {
  return command == "reply" || command == "reply-secret" || command == "cancel" || command == "yes" ||
         command == "no" || command == "boxwait";
}

std::variant<ReplayScript, ReplayScriptError> ReadReplayScript(std::string_view text) {
  ReplayScript script;
  int number = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    std::string line(text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
    at = end == std::string_view::npos ? text.size() : end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();

    const std::vector<std::string> words = ScriptWords(line);
    if (words.empty()) continue;
    if (words[0][0] == '#') {
      if (number == 1 && words.size() == 4 && words[1] == "vesk-sim" && words[2] == "--seed") {
        script.seed = ScriptInteger(words[3]);
        if (!script.seed) return ReplayScriptError{number, "the seed is no integer"};
      }
      continue;
    }
    ReplayCommand command;
    command.line = number;
    command.command = words[0];
    command.words.assign(words.begin() + 1, words.end());
    try {
      Check(command, line);
    } catch (const Malformed& malformed) {
      return ReplayScriptError{number, malformed.reason};
    }
    script.commands.push_back(std::move(command));
  }
  return script;
}

}  // namespace vesk
