/*
 * Plays a script as a loop that reads one command, carries it out and then looks whether the game
 * asked to close. Answer commands only join a queue; the others act through the host, and a box
 * the game opens meanwhile comes back into Message, Input or Confirm while its command is still
 * running. Those take their answers from the queue, so answers must be used in script order. Clock
 * runs can nest the same way: a box opened during a wait runs the clock on for its own boxwait
 * before the wait continues.
 */
#include "script/ReplayDriver.h"

#include <algorithm>
#include <vector>

#include "game/Unit1.h"
#include "kit/VeskSpikes.h"
#include "levels/Resources.h"
#include "platform/headless/Headless.h"
#include "script/ObjectLines.h"

namespace vesk {

std::set<std::string> EmbeddedDescriptionNames() {
  HeadlessPlatform platform;
  platform.SetSeed(0);
  platform.Install();
  std::optional<LoadError> error;
  Form1Ptr form = TForm1::Create(Resources::Embedded(), error);
  // If the form cannot be loaded the set is empty, and CheckReplay then checks no names.
  if (!form) return {};
  std::set<std::string> names{form->Name()};
  for (int i = 0; i < form->ComponentCount(); ++i) names.insert(form->Components(i)->Name());
  return names;
}

ReplayCheck CheckReplay(ScriptSource& in, const std::string& name, const std::set<std::string>& names,
                        const std::string& digest, bool anyVersion, const std::string& anyway,
                        std::optional<std::int64_t> seed) {
  const auto refuse = [&](int line, const std::string& reason) {
    return ReplayCheck{std::nullopt, name + ": line " + std::to_string(line) + ": " + reason};
  };
  ReplayReader reader(in);
  for (;;) {
    auto next = reader.Next();
    if (const auto* error = std::get_if<ReplayScriptError>(&next)) return refuse(error->line, error->reason);
    const std::optional<ReplayCommand>& c = std::get<std::optional<ReplayCommand>>(next);
    if (!c) break;
    // The words of these three commands are object names; those of other commands are left alone.
    if (names.empty() || (c->command != "click" && c->command != "print" && c->command != "reply-secret")) continue;
    for (const std::string& object : c->words)
      if (!names.count(object)) return refuse(c->line, "no object named " + Shown(object) + " in the description");
  }
  // Asked only after the loop, when the reader has been through the whole script.
  if (const auto& maker = reader.Maker(); maker && maker->digest != digest && !anyVersion)
    return ReplayCheck{std::nullopt, name + ": made by veskgame " + Shown(maker->version) +
                                         " with another description (" + Shown(maker->digest) + ", this game's is " +
                                         digest + "); " + anyway + " replays it anyway"};
  return ReplayCheck{seed ? seed : reader.Seed(), std::nullopt};
}

ReplayDriver::ReplayDriver(ReplayReader reader, std::string name, double speed, TForm1& form, IReplayHost& host)
    : reader_(std::move(reader)), name_(std::move(name)), form_(&form), host_(host), pace_(speed) {}

int ReplayDriver::Run() {
  // The origin of the real time given to the pace; it must be set before Repace, which measures
  // from it.
  start_ = host_.RealNow();
  Repace();
  while (!Stopped()) {
    const std::optional<ReplayCommand> command = NextCommand();
    if (!command) break;
    try {
      Execute(*command);
    } catch (const Stop&) {
      break;
    } catch (const std::exception& error) {
      // An exception out of the game costs only the command that raised it; the replay goes on
      // with the next line.
      host_.Print(std::string("error: ") + HeadlessPlatform::OneLine(error.what()));
    }
    if (host_.Closing()) {
      host_.Print("closed");
      // Ends the loop but leaves the exit code as it is, so a game that closes itself counts as a
      // normal end.
      stopped_ = true;
    }
  }
  return exitCode_;
}

// A message needs no answer, so only a boxwait already at the front of the queue is used; the
// script is not read on for one.
void ReplayDriver::Message(const std::string& text) {
  host_.Print("message: " + HeadlessPlatform::OneLine(text));
  const std::int64_t shown = host_.RealNow();
  StayOpen();
  ShowFor(shown);
}

std::optional<std::string> ReplayDriver::Input(const std::string& caption, const std::string& prompt,
                                               const std::string& value) {
  const std::string line = "input: " + HeadlessPlatform::OneLine(caption) + " | " + HeadlessPlatform::OneLine(prompt) +
                           " | " + HeadlessPlatform::OneLine(value);
  const std::int64_t shown = host_.RealNow();
  const std::optional<Answer> answer = AnswerAfterWait(line, true);
  // The refusal has already gone to the host, so the box just closes as if cancelled.
  if (!answer) return std::nullopt;
  if (answer->kind == Kind::Cancel) {
    host_.Print(line + " -> cancel");
    host_.ShowAnswer(value, false);
    ShowFor(shown);
    return std::nullopt;
  }
  host_.Print(line + " -> ok " + HeadlessPlatform::OneLine(answer->text));
  // Shown before the pause, so that the answer can be seen in the box for the rest of its time.
  host_.ShowAnswer(answer->text, true);
  ShowFor(shown);
  return answer->text;
}

bool ReplayDriver::Confirm(const std::string& question) {
  const std::string line = "confirm: " + HeadlessPlatform::OneLine(question);
  const std::int64_t shown = host_.RealNow();
  const std::optional<Answer> answer = AnswerAfterWait(line, false);
  // A missing answer counts as no, but neither an answer line is printed nor a button shown for
  // it.
  const bool yes = answer && answer->kind == Kind::Yes;
  if (answer) {
    host_.Print(line + (yes ? " -> yes" : " -> no"));
    host_.ShowAnswer(std::string(), yes);
  }
  ShowFor(shown);
  return yes;
}

void ReplayDriver::Exception(const std::string& message) {
  host_.Print(std::string("error: ") + HeadlessPlatform::OneLine(message));
}

void ReplayDriver::Refuse(int code, const std::string& reason) {
  host_.Refuse(name_ + ": line " + std::to_string(line_) + ": " + reason);
  // The state is set before the throw, so Run stops even if Stop is caught on its way through the
  // game. Stop does not derive from std::exception, so handlers for that type let it pass.
  exitCode_ = code;
  stopped_ = true;
  throw Stop{};
}

void ReplayDriver::RealPause(std::int64_t milliseconds) {
  if (Stopped() || milliseconds <= 0) return;
  host_.RealPause(milliseconds);
}

// Keeps a box on the screen for the pace's least time, counting what has already passed: with a
// least time of 800 and 300 gone, it pauses 500. If the boxwait took longer, the difference is
// negative and RealPause returns at once. The pace then restarts, so the pause is not taken for
// lag.
void ReplayDriver::ShowFor(std::int64_t shown) {
  RealPause(pace_.LeastShowing() - (host_.RealNow() - shown));
  Repace();
}

// Runs the timers' clock on by `milliseconds` at the replay's pace.
void ReplayDriver::RunClock(std::int64_t milliseconds) {
  const Scheduler& timers = host_.Timers();
  // Fixed before the loop, so time spent in boxes counts towards it. A wait of 50 from 100 aims at
  // 150; if a timer at 150 opens a box with a boxwait of 200, the clock stands at 350 afterwards
  // and the wait is over.
  const Scheduler::Time target = Scheduler::After(timers.Now(), milliseconds);
  while (!Stopped() && !host_.Closing() && timers.Now() < target) {
    const ReplayPace::Step step = pace_.Next(host_.RealNow() - start_, timers.Now(), target, timers.NextDue());
    if (step.advanceTo > timers.Now()) host_.AdvanceTo(step.advanceTo);
    // The advance may have reached the target, or gone past it in a box; then no sleep is due.
    if (timers.Now() >= target) break;
    RealPause(step.sleep);
  }
  // Ahead of the pace or behind it, the front end gets to draw what happened.
  if (!Stopped()) host_.Drawn();
}

void ReplayDriver::Repace() { pace_.Restart(host_.RealNow() - start_, host_.Timers().Now()); }

TComponent* ReplayDriver::Named(const std::string& name) {
  if (name == form_->Name()) return form_;
  return form_->FindComponent(name);
}

// Takes answer commands only and returns false for any other, which Execute then carries out
// itself.
bool ReplayDriver::Queue(const ReplayCommand& c) {
  if (c.command == "reply") {
    answers_.push_back({Kind::Ok, c.rest});
  } else if (c.command == "reply-secret") {
    auto* spikes = dynamic_cast<TVeskSpikes*>(Named(c.words[0]));
    if (!spikes) Refuse(2, c.words[0] + " is no spikes object");
    // The number is read when the line is queued, not when the box asks for it.
    answers_.push_back({Kind::Ok, std::to_string(spikes->Correct())});
  } else if (c.command == "cancel") {
    answers_.push_back({Kind::Cancel, ""});
  } else if (c.command == "yes") {
    answers_.push_back({Kind::Yes, ""});
  } else if (c.command == "no") {
    answers_.push_back({Kind::No, ""});
  } else if (c.command == "boxwait") {
    answers_.push_back({Kind::Wait, "", c.milliseconds});
  } else {
    return false;
  }
  return true;
}

// The next command of the script, read as it is played; none at its end,
// or when it cannot be read on (it was checked whole before the start).
std::optional<ReplayCommand> ReplayDriver::NextCommand() {
  auto next = reader_.Next();
  if (const auto* error = std::get_if<ReplayScriptError>(&next)) {
    // line_ follows the reading, also when a box reads on, so a refusal names the line last read.
    // At the end of the script it stays on the last command.
    line_ = error->line;
    host_.Refuse(name_ + ": line " + std::to_string(line_) + ": " + error->reason);
    exitCode_ = 2;
    stopped_ = true;
    return std::nullopt;
  }
  std::optional<ReplayCommand> command = std::get<std::optional<ReplayCommand>>(std::move(next));
  if (command) line_ = command->line;
  return command;
}

// The oldest queued answer; with none queued, the script is read on for one.
std::optional<ReplayDriver::Answer> ReplayDriver::NextAnswer() {
  if (Stopped()) return std::nullopt;
  if (answers_.empty()) {
    // Reads a single command. One that is no answer is used up here, and AnswerAfterWait then ends
    // the replay for want of an answer.
    if (const std::optional<ReplayCommand> c = NextCommand()) Queue(*c);
  }
  if (answers_.empty()) return std::nullopt;
  Answer answer = answers_.front();
  answers_.pop_front();
  return answer;
}

void ReplayDriver::StayOpen() {
  if (answers_.empty() || answers_.front().kind != Kind::Wait) return;
  const std::int64_t milliseconds = answers_.front().milliseconds;
  // Removed before the clock runs, since a timer may open another box that takes its own answers
  // from the front.
  answers_.pop_front();
  RunClock(milliseconds);
}

// Accepts an optional boxwait and then one answer that fits the kind of box. For an input box
// "boxwait 250" and "reply 7" run the clock by 250 and return "7"; a yes in place of the reply
// ends the replay.
std::optional<ReplayDriver::Answer> ReplayDriver::AnswerAfterWait(const std::string& box, bool input) {
  std::optional<Answer> answer = NextAnswer();
  if (answer && answer->kind == Kind::Wait) {
    // Put back because StayOpen looks for the wait at the front of the queue.
    answers_.push_front(*answer);
    StayOpen();
    // The replay may have ended while the clock ran; that end already has its cause, so no missing
    // answer is reported.
    if (Stopped()) return std::nullopt;
    answer = NextAnswer();
  }
  if (!answer) {
    NoAnswer("no answer for the box \"" + box + "\"");
    return std::nullopt;
  }
  const bool fits = input ? answer->kind == Kind::Ok || answer->kind == Kind::Cancel
                          : answer->kind == Kind::Yes || answer->kind == Kind::No;
  if (!fits) {
    const char* kind = answer->kind == Kind::Wait                              ? "second boxwait"
                       : answer->kind == Kind::Yes || answer->kind == Kind::No ? "yes or no"
                                                                               : "reply or cancel";
    NoAnswer(std::string("a ") + kind + " cannot answer the " + (input ? "input" : "confirmation") + " box \"" + box +
             "\"");
    return std::nullopt;
  }
  return answer;
}

// The box closes unanswered (Cancel, No) and the replay ends there.
void ReplayDriver::NoAnswer(const std::string& reason) {
  // Unlike Refuse this does not throw: the game gets its Cancel or No and finishes the entry it is
  // in, and Run stops afterwards.
  host_.Refuse(name_ + ": line " + std::to_string(line_) + ": " + reason);
  exitCode_ = 3;
  stopped_ = true;
}

void ReplayDriver::Execute(const ReplayCommand& c) {
  // Answers standing before the command that opens their box are stored here until that box asks.
  if (Queue(c)) return;
  const std::string& name = c.command;
  if (name == "key") {
    const auto code = static_cast<std::uint16_t>(c.keys[0]);
    host_.Enter([this, code] {
      std::uint16_t key = code;
      form_->OnKeyDown(form_, key, 0);
    });
  } else if (name == "hold") {
    for (int key : c.keys) host_.HoldKey(key);
  } else if (name == "tap") {
    for (int key : c.keys) host_.TapKey(key);
  } else if (name == "release") {
    // A release without keys lets go of all of them; the loop below then has nothing to do.
    if (c.keys.empty()) host_.ReleaseAllKeys();
    for (int key : c.keys) host_.ReleaseKey(key);
  } else if (name == "wait") {
    RunClock(c.milliseconds);
  } else if (name == "click") {
    TComponent* component = Named(c.words[0]);
    // The name was in the description but the object may have gone during play; such a click is
    // passed over.
    if (!component) return;
    auto* control = dynamic_cast<TControl*>(component);
    if (!control) Refuse(2, c.words[0] + " cannot be clicked");
    // The entry asks the Ref again when it runs and clicks only if the control is still there.
    Ref<TControl> target(control);
    host_.Enter([target] {
      if (TControl* clicked = target.get()) clicked->OnClick(clicked);
    });
  } else if (name == "deactivate" || name == "activate") {
    const bool active = name == "activate";
    host_.Enter([this, active] {
      if (auto* events = dynamic_cast<TApplicationEvents*>(form_->FindComponent("ApplicationEvents1"))) {
        if (active)
          events->OnActivate(events);
        else
          events->OnDeactivate(events);
      }
    });
  } else if (name == "print") {
    std::vector<std::string> lines;
    for (const std::string& object : c.words) {
      TComponent* component = Named(object);
      // An object no longer on the form still gets a line, such as "NAME gone", so the output
      // keeps one line for each name asked.
      lines.push_back(component ? ObjectLine(*component) : object + " gone");
    }
    for (const std::string& text : lines) host_.Print(text);
  } else if (name == "status") {
    for (const std::string& text : StatusLines(*form_)) host_.Print(text);
  } else if (name == "dump") {
    for (const std::string& text : DumpLines(*form_)) host_.Print(text);
  } else if (name == "echo") {
    host_.Print(c.rest);
  }
}

}  // namespace vesk
