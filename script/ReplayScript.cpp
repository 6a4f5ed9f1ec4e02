/*
 * Turns a replay's text into commands, one line at a time. ReplayReader::Next pulls a line from
 * ScriptReader, splits it, takes the seed or maker from the opening comment lines, and passes
 * anything else through Check, which fills in the command's keys, milliseconds or rest. A line
 * that breaks a rule comes back as an error with its number. ReadReplayScript drives the reader
 * over a whole text and stops at the first error or at the end.
 */
#include "script/ReplayScript.h"

namespace vesk {
namespace {

// Carries a refusal out of the nested checks to ReplayReader::Next, which catches it and adds the
// line number the checks do not know.
struct Malformed {
  std::string reason;
};

void ReadKeys(ReplayCommand& c) {
  for (const std::string& word : c.words) {
    const std::optional<int> key = KeyCodeOf(word);
    if (!key) throw Malformed{"unknown key " + Shown(word)};
    c.keys.push_back(*key);
  }
}

void ReadMilliseconds(ReplayCommand& c) {
  // A wrong number of words becomes "no value" here, so the one message below covers a missing,
  // extra, non-numeric, negative or too large argument.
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
  // The commonest commands of a recording first: a long script is read
  // through before it plays.
  if (name == "wait" || name == "boxwait") {
    ReadMilliseconds(c);
  } else if (name == "hold" || name == "tap" || name == "release") {
    if (args == 0) throw Malformed{name + " takes keys"};
    // Returning early leaves keys empty, which is how "release all" is told from a release of
    // named keys. Beside other words, "all" is read as a key and refused.
    if (name == "release" && args == 1 && c.words[0] == "all") return;
    ReadKeys(c);
  } else if (name == "key") {
    if (args != 1) throw Malformed{"key takes one key"};
    ReadKeys(c);
  } else if (name == "set" || name == "place" || name == "step" || name == "step2" || name == "fire") {
    throw Malformed{name + " is no player's command: a replay cannot " +
                    (name == "fire" ? std::string("fire a trigger") : std::string("move or change objects itself"))};
  } else if (name == "click" || name == "reply-secret") {
    if (args != 1) throw Malformed{name + " takes one name"};
  } else if (name == "print") {
    if (args == 0) throw Malformed{"print takes names"};
  } else if (name == "reply" || name == "echo") {
    // Taken from the raw line, since splitting loses the spacing: "reply a  b" keeps both blanks
    // between a and b.
    c.rest = TextAfterCommand(line);
  } else if (name == "cancel" || name == "yes" || name == "no" || name == "deactivate" || name == "activate" ||
             name == "status" || name == "dump") {
    none();
  } else {
    throw Malformed{"unknown command " + Shown(name)};
  }
}

}  // namespace

bool ReplayCommand::IsAnswer() const {
  return command == "reply" || command == "reply-secret" || command == "cancel" || command == "yes" ||
         command == "no" || command == "boxwait";
}

std::variant<std::optional<ReplayCommand>, ReplayScriptError> ReplayReader::Next() {
  for (;;) {
    const ScriptReader::Status status = lines_.Next(line_);
    if (status == ScriptReader::Status::End) return std::optional<ReplayCommand>();
    const int number = lines_.LineNumber();
    // After an error status the line reader reports only the end, so a caller that went on would
    // take a broken script for a finished one.
    if (status != ScriptReader::Status::Line) return ReplayScriptError{number, ScriptReader::Reason(status)};
    SplitWords(line_, words_);
    if (words_.empty()) continue;
    if (words_[0][0] == '#') {
      // The number counts blank lines and comments too, so a seed line is recognised only as the
      // very first line of the text.
      if (number == 1 && words_.size() == 4 && words_[1] == "vesk-sim" && words_[2] == "--seed") {
        seed_ = SeedOfLine(words_);
        if (!seed_) return ReplayScriptError{number, "the seed is no integer"};
      } else if (number == 2 && words_.size() == 5 && words_[1] == "veskgame" && words_[3] == "description") {
        maker_ = ScriptMaker{words_[2], words_[4]};
      }
      continue;
    }
    ReplayCommand command;
    command.line = number;
    command.command = words_[0];
    command.words.assign(words_.begin() + 1, words_.end());
    try {
      Check(command, line_);
    } catch (const Malformed& malformed) {
      return ReplayScriptError{number, malformed.reason};
    }
    return std::optional<ReplayCommand>(std::move(command));
  }
}

std::string MakerLine(const std::string& version, const std::string& digest) {
  return "# veskgame " + version + " description " + digest;
}

std::variant<ReplayScript, ReplayScriptError> ReadReplayScript(std::string_view text) {
  TextSource in{std::string(text)};
  ReplayReader reader(in);
  ReplayScript script;
  for (;;) {
    auto next = reader.Next();
    if (auto* error = std::get_if<ReplayScriptError>(&next)) return *error;
    auto& command = std::get<std::optional<ReplayCommand>>(next);
    if (!command) break;
    script.commands.push_back(std::move(*command));
  }
  script.seed = reader.Seed();
  script.maker = reader.Maker();
  return script;
}

}  // namespace vesk
