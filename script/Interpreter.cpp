/*
 * Plays a script on the game: each line is split into words and carried out as one command,
 * through the host or directly on the game's objects. With streams, RunScript makes the form
 * itself and keeps reading after the game closes; on a front end, PlayShown uses the form it was
 * given and stops there. When a box needs an answer, the host calls back into FetchAnswer, which
 * reads further lines from the same reader in the middle of a command. Words are views into their
 * line, so a line and its words must change together. Malform ends the run from any depth by
 * throwing Stop, which the run loops turn into the exit code.
 */
#include "script/Interpreter.h"

#include <algorithm>
#include <iostream>
#include <iterator>
#include <string_view>
#include <vector>

#include "platform/BoxAnswers.h"
#include "platform/Random.h"
#include "script/ObjectLines.h"
#include "script/ScriptReader.h"
#include "script/ScriptText.h"

namespace vesk {
namespace {

// On failure `value` keeps what it held, so callers test the result before they use the number.
bool ParseInt(std::string_view text, std::int64_t& value) {
  const std::optional<std::int64_t> number = ScriptInteger(text);
  if (number) value = *number;
  return number.has_value();
}

}  // namespace

ScriptInterpreter::ScriptInterpreter(IScriptHost& host, std::istream& script, std::ostream& out, std::ostream& err,
                                     std::optional<std::int64_t> seed, Output output)
    : reader_(script), out_(&out), err_(&err), output_(output), seedGiven_(seed.has_value()), host_(host) {
  // The seed may still be empty here; RunScript then looks for one on the script's first line and
  // sets it before the form is made.
  host_.SetSeed(seed);
  host_.Connect([this](const std::string& text) { Print(text); }, [this] { return FetchAnswer(); });
  host_.Install();
}

// Both streams are null in this form, so Print and Malform must branch on `shown_` before they
// touch them. Deliver needs no such test: nothing is ever added to `printed_` here, and it returns
// at once when that is empty.
ScriptInterpreter::ScriptInterpreter(IScriptHost& host, ScriptReader script, TForm1& game, OnScreen shown)
    : reader_(std::move(script)),
      out_(nullptr),
      err_(nullptr),
      output_(Output::EachCommand),
      seedGiven_(true),
      host_(host),
      game_(&game),
      shown_(std::move(shown)) {
  host_.Connect([this](const std::string& text) { Print(text); }, [this] { return FetchAnswer(); });
}

ScriptInterpreter::~ScriptInterpreter() {
  // On a front end the game belongs to someone else, so there is nothing to detach or destroy.
  if (shown_) return;
  host_.Detach();
  form_.reset();
  // Comes last so that lines printed while the form is torn down are still written; the output
  // stream must therefore outlive the interpreter.
  Deliver();
}

void ScriptInterpreter::Print(const std::string& text) {
  if (shown_) {
    shown_->print(text);
    return;
  }
  printed_ += text;
  // The newline counts towards the block size checked below: with 65,530 bytes held, a text of 10
  // bytes makes 65,541, which is past 65,536 and is written out at once.
  printed_ += '\n';
  // Written a block at a time, so that a long script's lines are not all held.
  if (output_ == Output::AtEnd && printed_.size() >= 64 * 1024) Deliver();
}

void ScriptInterpreter::Deliver() {
  if (printed_.empty()) return;
  out_->write(printed_.data(), static_cast<std::streamsize>(printed_.size()));
  out_->flush();
  printed_.clear();
}

// Never returns, so callers may use what they have just checked without an else. The line named is
// the last one read, which is the answer's line when a box is being answered, not that of the
// command that opened it.
[[noreturn]] void ScriptInterpreter::Malform(const std::string& reason) {
  if (shown_) {
    shown_->refuse("line " + std::to_string(lineNumber_) + ": " + reason);
    throw Stop{Malformed};
  }
  // What was printed goes out first, so the error follows the lines that came before it.
  Deliver();
  *err_ << "vesk-sim: line " << lineNumber_ << ": " << reason << "\n";
  throw Stop{Malformed};
}

bool ScriptInterpreter::ReadLine(std::string& line, Words& words) {
  for (;;) {
    // RunScript may have read the first line already to look for a seed. It is handed out here as
    // an ordinary line, with its number already set, so a first line without a seed is not lost.
    if (firstLinePending_) {
      firstLinePending_ = false;
      line = line_;
      SplitWords(std::string_view(line), words);
    } else {
      // Delivered before the read, which may block: whoever types the commands sees the last one's
      // lines before the next is awaited.
      if (output_ == Output::EachCommand) Deliver();
      const ScriptReader::Status status = reader_.Next(line);
      lineNumber_ = reader_.LineNumber();
      if (status == ScriptReader::Status::End) return false;
      if (status != ScriptReader::Status::Line) Malform(ScriptReader::Reason(status));
      SplitWords(std::string_view(line), words);
    }
    // Blank lines and comments are skipped.
    if (!words.empty() && words[0][0] != '#') {
      // Lines that answer a box also come through here, so they count as commands read.
      commandLine_ = lineNumber_;
      return true;
    }
  }
}

int ScriptInterpreter::Run() {
  if (shown_) return PlayShown();
  const int code = RunScript();
  Deliver();
  return code;
}

int ScriptInterpreter::RunScript() {
  // A recording names its seed on its first line; a --seed given wins.
  if (!seedGiven_) {
    // Malform can throw here, before the main loop's handler is in force, so Stop is caught
    // separately.
    try {
      const ScriptReader::Status status = reader_.Next(line_);
      lineNumber_ = reader_.LineNumber();
      if (status == ScriptReader::Status::Line) {
        firstLinePending_ = true;
        // Only the very first line is looked at, even if it is blank or a comment. With a seed or
        // without, it stays pending: ReadLine then skips it if it starts with '#' and otherwise
        // gives it out as a command.
        if (const std::optional<std::int64_t> seed = SeedOfLine(ScriptWords(line_))) host_.SetSeed(*seed);
      } else if (status != ScriptReader::Status::End) {
        Malform(ScriptReader::Reason(status));
      }
    } catch (const Stop& stop) {
      return stop.code;
    }
  }
  std::optional<LoadError> error;
  form_ = TForm1::Create(Resources::Embedded(), error);
  if (!form_) {
    Deliver();
    *err_ << "vesk-sim: the level description does not load: " << error->ToString() << "\n";
    return 1;
  }
  // Set before Describe and the first command, since both reach the form through `game_`.
  game_ = form_.get();
  Describe();
  host_.Attach(*form_);

  try {
    while (ReadLine(line_, words_)) {
      // Reading on still reports a line the reader itself refuses, with code 2. Commands are no
      // longer looked at, so an unknown one after the close goes unnoticed.
      if (closed_) continue;  // read, but the window is gone
      try {
        Execute(line_, words_);
      } catch (const NoAnswerError& e) {
        // A missing answer ends the run with code 3 instead of being printed as an error line
        // after which the game goes on.
        Deliver();
        *err_ << "vesk-sim: line " << lineNumber_ << ": " << e.what() << "\n";
        return NoAnswer;
      } catch (const Stop&) {
        throw;
      } catch (const std::exception& e) {
        // An exception that reaches the message loop: shown, and the game goes on.
        Print(ErrorLine(e.what()));
      }
      // Reached after a command that ended in an ordinary exception too, so its deletions do not
      // wait for the next command.
      DeletionScope::ReleasePending();
      if (!closed_ && host_.CloseRequested()) {
        closed_ = true;
        Print("closed");
      }
    }
  } catch (const Stop& stop) {
    return stop.code;
  }
  return Ok;
}

void ScriptInterpreter::Describe() {
  // The sorted views point into these strings. If the vector grew, short strings, whose characters
  // may lie inside the string object itself, would move and leave the views dangling. For 3
  // components, 4 places are reserved, the last for the form's own name.
  describedNames_.reserve(static_cast<std::size_t>(game_->ComponentCount()) + 1);  // the views stay put
  for (int i = 0; i < game_->ComponentCount(); ++i) describedNames_.push_back(game_->Components(i)->Name());
  describedNames_.push_back(game_->Name());
  described_.assign(describedNames_.begin(), describedNames_.end());
  // Named finds names by binary search, which needs this order.
  std::sort(described_.begin(), described_.end());
}

// The front end enters the game for each command (and releases what its
// handlers deleted); the play ends where the game closes.
int ScriptInterpreter::PlayShown() {
  Describe();
  try {
    // The stop is tested first, so no further line is taken from the script once the host has
    // stopped.
    while (!host_.Stopped() && ReadLine(line_, words_)) {
      try {
        Execute(line_, words_);
      } catch (const Stop&) {
        throw;
      } catch (const std::exception& e) {
        Print(ErrorLine(e.what()));
      }
      if (host_.CloseRequested()) {
        Print("closed");
        break;
      }
    }
  } catch (const Stop& stop) {
    return stop.code;
  }
  return Ok;
}

// Returns false, with nothing queued, when the line is no answer command. Execute calls it for
// answers given ahead of a box, FetchAnswer for those read while one is open. `cancel`, `yes` and
// `no` count only when alone on the line: `yes please` falls through, and Execute refuses it as
// unknown.
bool ScriptInterpreter::QueueAnswerCommand(const std::string& line, const Words& words) {
  // A view compares lengths first: most commands differ from most names in that.
  const std::string_view command = words[0];
  using Kind = BoxAnswers::Kind;
  if (command == "reply") {
    host_.QueueAnswer({Kind::Ok, TextAfterCommand(line)});
  } else if (command == "reply-secret") {
    if (words.size() != 2) Malform("reply-secret takes one spikes name");
    auto* spikes = dynamic_cast<TVeskSpikes*>(Named(words[1], shown_.has_value()));
    if (!spikes) Malform(Shown(words[1]) + " is no spikes object");
    // The number is turned into text now, so a later change of the spikes' value does not alter an
    // answer already queued.
    host_.QueueAnswer({Kind::Ok, std::to_string(spikes->Correct())});
  } else if (command == "boxwait") {
    std::int64_t ms = 0;
    // The word count is tested first, so `words[1]` is read only when it exists.
    if (words.size() != 2 || !ParseInt(words[1], ms) || ms < 0 || ms > kLongestWait)
      Malform("boxwait takes milliseconds, at most " + std::to_string(kLongestWait));
    host_.QueueAnswer({Kind::Wait, "", ms});
  } else if (command == "cancel" && words.size() == 1) {
    host_.QueueAnswer({Kind::Cancel, ""});
  } else if (command == "yes" && words.size() == 1) {
    host_.QueueAnswer({Kind::Yes, ""});
  } else if (command == "no" && words.size() == 1) {
    host_.QueueAnswer({Kind::No, ""});
  } else {
    return false;
  }
  return true;
}

// False at the end of the script, and also when the next command is no answer. That line has then
// been consumed and is not carried out later.
bool ScriptInterpreter::FetchAnswer() {
  // A box is open and nothing is queued: read on for its answer. The
  // command that opened the box keeps its own line and words.
  if (!ReadLine(answerLine_, answerWords_)) return false;
  return QueueAnswerCommand(answerLine_, answerWords_);
}

// Tells a name the description never had, which is refused in every case, from an object deleted
// since, which gives null if `mayBeGone` and is refused otherwise. For a deleted object, `print`
// reports it gone while `set` stops the script. Names first given during play are not in the list
// and are refused as well.
TComponent* ScriptInterpreter::Named(std::string_view name, bool mayBeGone) {
  if (!std::binary_search(described_.begin(), described_.end(), std::string_view(name)))
    Malform("no object named " + Shown(name) + " in the description");
  TComponent* component = name == game_->Name() ? game_ : game_->FindComponent(std::string(name));
  if (!component && !mayBeGone) Malform(Shown(name) + " is gone");
  return component;
}

int ScriptInterpreter::KeyCode(std::string_view word) {
  const std::optional<int> code = KeyCodeOf(word);
  if (!code) Malform("unknown key " + Shown(word));
  return *code;
}

void ScriptInterpreter::StepHero(TVesk* hero, std::string_view direction) {
  struct Step {
    std::string_view name;
    void (TVeskPerson::*step)();
  };
  static constexpr Step steps[] = {{"Left", &TVeskPerson::MoveLeft},
                                   {"Right", &TVeskPerson::MoveRight},
                                   {"Up", &TVeskPerson::MoveUp},
                                   {"Down", &TVeskPerson::MoveDown}};
  // The direction is checked before the hero, so a misspelt one is refused even when the hero is
  // gone; with a valid one, a missing hero is passed over. The match is exact: `left` is not
  // `Left`.
  const Step* it = std::find_if(std::begin(steps), std::end(steps), [&](const Step& s) { return s.name == direction; });
  if (it == std::end(steps)) Malform("unknown direction " + Shown(direction));
  if (hero) (hero->*it->step)();
}

void ScriptInterpreter::Execute(const std::string& line, const Words& words) {
  const std::string_view command = words[0];
  const std::size_t args = words.size() - 1;
  // A front end releases what the handlers deleted as each of its entries ends.
  std::optional<DeletionScope> scope;
  // Held until Execute returns or throws, including the time a box is open within the command, so
  // it has ended before RunScript calls ReleasePending.
  if (!shown_) scope.emplace();

  // Must precede the chain below, whose last branch would refuse these commands as unknown.
  if (QueueAnswerCommand(line, words)) return;

  if (command == "key") {
    if (args != 1) Malform("key takes one key");
    const auto code = static_cast<std::uint16_t>(KeyCode(words[1]));
    host_.Enter([this, code] {
      // The captured code is const inside the lambda, so the handler gets a variable of its own.
      std::uint16_t key = code;
      game_->OnKeyDown(game_, key, 0);
    });
  } else if (command == "hold" || command == "tap" || command == "release") {
    if (args == 0) Malform(std::string(words[0]) + " takes keys");
    // `all` has this meaning only as the single word; in `release all Left` it is looked up as a
    // key name.
    if (command == "release" && args == 1 && words[1] == "all") {
      host_.ReleaseAll();
      return;
    }
    // Every key is known before any is changed; read twice rather than kept.
    for (std::size_t i = 1; i < words.size(); ++i) KeyCode(words[i]);
    for (std::size_t i = 1; i < words.size(); ++i) {
      const int key = KeyCode(words[i]);
      if (command == "hold")
        host_.Hold(key);
      else if (command == "tap")
        host_.Tap(key);
      else
        host_.Release(key);
    }
  } else if (command == "wait") {
    std::int64_t ms = 0;
    if (args != 1 || !ParseInt(words[1], ms) || ms < 0 || ms > kLongestWait)
      Malform("wait takes milliseconds from 0 to " + std::to_string(kLongestWait));
    host_.Advance(ms);
  } else if (command == "step" || command == "step2") {
    if (args != 1) Malform(std::string(words[0]) + " takes a direction");
    StepHero(command == "step" ? game_->Vesk.get() : game_->Vesk2.get(), words[1]);
  } else if (command == "click") {
    if (args != 1) Malform("click takes a name");
    TComponent* component = Named(words[1], true);
    // A deleted object makes the click do nothing instead of ending the script, so a script may
    // click what the play may have removed. `fire` does the same.
    if (!component) return;
    auto* control = dynamic_cast<TControl*>(component);
    if (!control) Malform(Shown(words[1]) + " cannot be clicked");
    // Held as a Ref and asked again inside the entry, so that a control gone by then is not called
    // through a stale pointer. The handler is called directly: nothing here tests whether the
    // control is visible or covered.
    Ref<TControl> target(control);
    host_.Enter([target] {
      if (TControl* clicked = target.get()) clicked->OnClick(clicked);
    });
  } else if (command == "deactivate" || command == "activate") {
    if (args != 0) Malform(std::string(words[0]) + " takes nothing");
    const bool active = command == "activate";
    host_.Enter([this, active] {
      // Looked up afresh for each command; when it is missing or of another class, nothing
      // happens.
      if (auto* events = dynamic_cast<TApplicationEvents*>(game_->FindComponent("ApplicationEvents1"))) {
        if (active)
          events->OnActivate(events);
        else
          events->OnDeactivate(events);
      }
    });
  } else if (command == "fire") {
    if (args != 1) Malform("fire takes a trigger name");
    TComponent* component = Named(words[1], true);
    if (!component) return;
    auto* trigger = dynamic_cast<TVeskTrigger*>(component);
    if (!trigger) Malform(Shown(words[1]) + " is no trigger");
    trigger->Trigger();
  } else if (command == "set") {
    if (args != 2) Malform("set takes NAME.PROP and a value");
    Set(words[1], words[2]);
  } else if (command == "place") {
    std::int64_t x = 0, y = 0;
    // The bounds make the casts below exact: 2147483647 is accepted, 2147483648 refused. The
    // numbers are checked even when the hero is gone and there is nothing to place.
    if (args != 2 || !ParseInt(words[1], x) || !ParseInt(words[2], y) || x < INT32_MIN || x > INT32_MAX ||
        y < INT32_MIN || y > INT32_MAX)
      Malform("place takes X and Y");
    if (game_->Vesk) {
      game_->Vesk->SetLeft(static_cast<std::int32_t>(x));
      game_->Vesk->SetTop(static_cast<std::int32_t>(y));
    }
  } else if (command == "print") {
    if (args == 0) Malform("print takes names");
    // Gathered before any is printed, so a wrong name anywhere in the list stops the script
    // without printing part of it.
    std::vector<std::string> lines;
    for (std::size_t i = 1; i < words.size(); ++i) {
      TComponent* component = Named(words[i], true);
      lines.push_back(component ? ObjectLine(*component) : std::string(words[i]) + " gone");
    }
    for (const std::string& text : lines) Print(text);
  } else if (command == "status") {
    if (args != 0) Malform("status takes nothing");
    for (const std::string& text : StatusLines(*game_)) Print(text);
  } else if (command == "dump") {
    if (args != 0) Malform("dump takes nothing");
    for (const std::string& text : DumpLines(*game_)) Print(text);
  } else if (command == "echo") {
    Print(TextAfterCommand(line));
  } else {
    Malform("unknown command " + Shown(command));
  }
}

void ScriptInterpreter::Set(std::string_view target, std::string_view value) {
  // Splits at the first dot only: `Vesk.Stats.Cash` gives the name `Vesk` and the property
  // `Stats.Cash`.
  const auto dot = target.find('.');
  if (dot == std::string::npos || dot == 0) Malform("set takes NAME.PROP");
  const std::string name(target.substr(0, dot));
  const std::string property(target.substr(dot + 1));
  // A deleted object is refused here, so `component` is not null below.
  TComponent* component = Named(name, false);
  std::int64_t number = 0;
  // The value is checked before the property, so a line wrong in both is refused for its value.
  if (!ParseInt(value, number) || number < INT32_MIN || number > INT32_MAX)
    Malform("'" + Shown(value) + "' is no integer");
  const auto v = static_cast<std::int32_t>(number);
  // Called only inside the branches that take a switch, so the 0-or-1 rule does not touch numbers
  // such as an interval of 500.
  auto boolean = [&] {
    if (v != 0 && v != 1) Malform(property + " takes 0 or 1");
    return v == 1;
  };

  // Each cast gives null when the object is not of that class, and the chain tests the pointer
  // along with the property name. One object can pass several: a TVesk is also a TVeskPerson, so
  // it takes both `Continues` and the `Stats.` properties.
  auto* control = dynamic_cast<TControl*>(component);
  auto* person = dynamic_cast<TVeskPerson*>(component);
  auto* hero = dynamic_cast<TVesk*>(component);
  auto* spikes = dynamic_cast<TVeskSpikes*>(component);
  auto* trigger = dynamic_cast<TVeskTrigger*>(component);
  auto* panel = dynamic_cast<TPanel*>(component);
  auto* timer = CastByKind<TTimer>(component, TClassKind::Timer);

  if (property == "Tag") {
    // The one property that needs no particular class: any named component takes it.
    component->Tag = v;
  } else if (control && property == "Left") {
    control->SetLeft(v);
  } else if (control && property == "Top") {
    control->SetTop(v);
  } else if (control && property == "Width") {
    control->SetWidth(v);
  } else if (control && property == "Height") {
    control->SetHeight(v);
  } else if (control && property == "Visible") {
    control->SetVisible(boolean());
  } else if (person && property == "Stats.LifePoints") {
    person->Stats()->LifePoints = v;
  } else if (person && property == "Stats.AttackPower") {
    person->Stats()->AttackPower = v;
  } else if (person && property == "Stats.DefendPower") {
    person->Stats()->DefendPower = v;
  } else if (person && property == "Stats.Cash") {
    person->Stats()->Cash = v;
  } else if (person && property == "Stats.Score") {
    person->Stats()->Score = v;
  } else if (person && property == "Stats.Magic") {
    person->Stats()->Magic = v;
  } else if (person && property == "Stats.Experience") {
    person->Stats()->Experience = v;
  } else if (hero && property == "Continues") {
    hero->Continues = v;
  } else if (spikes && property == "Total") {
    spikes->Total = v;
  } else if (spikes && property == "Correct") {
    spikes->StoreCorrect(v);
  } else if (spikes && property == "CRandom") {
    spikes->CRandom = boolean();
  } else if (trigger && property == "DeleteOnTrigger") {
    trigger->DeleteOnTrigger = boolean();
  } else if (panel && property == "Color") {
    panel->SetColor(v);
  } else if (timer && property == "Enabled") {
    timer->SetEnabled(boolean());
  } else if (timer && property == "Interval") {
    timer->SetInterval(v);
  } else {
    // Also reached by a property that exists but belongs to another class, such as `Interval` on a
    // panel.
    Malform("unknown property " + Shown(property) + " of " + Shown(name));
  }
}

}  // namespace vesk
