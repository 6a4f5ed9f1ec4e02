/*
 * Checks a script from end to end, then plays it over a host at a chosen speed. Run hands control
 * to the interpreter, which calls back into the driver for keys, waits and answers, while the
 * boxes the game opens come in through Message, Input and Confirm. Waits and box times both pass
 * through RunClock, which asks the pace how far to move the timers' clock or how long to sleep. A
 * refusal, or a host that is gone, shows in Stopped, which cuts short the clock loop and the
 * pauses.
 */
#include "script/ReplayDriver.h"

#include <algorithm>
#include <vector>

#include "game/Unit1.h"
#include "kit/VeskSpikes.h"
#include "levels/Resources.h"
#include "script/Interpreter.h"
#include "script/ObjectLines.h"

namespace vesk {

std::set<std::string> EmbeddedDescriptionNames() { return ObjectNames(Resources::Embedded().Records()); }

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
    // Each word after these three commands counts as an object name, so `click A B` has both
    // looked up.
    if (names.empty() || (c->command != "click" && c->command != "print" && c->command != "reply-secret")) continue;
    for (const std::string& object : c->words)
      if (!names.count(object)) return refuse(c->line, "no object named " + Shown(object) + " in the description");
  }
  // Tested only after the loop, so a bad line is reported ahead of a foreign digest. A script that
  // names no maker passes.
  if (const auto& maker = reader.Maker(); maker && maker->digest != digest && !anyVersion)
    return ReplayCheck{std::nullopt, name + ": made by veskgame " + Shown(maker->version) +
                                         " with another description (" + Shown(maker->digest) + ", this game's is " +
                                         digest + "); " + anyway + " replays it anyway"};
  return ReplayCheck{seed ? seed : reader.Seed(), std::nullopt};
}

ReplayDriver::ReplayDriver(ScriptReader reader, std::string name, double speed, TForm1& form, IReplayHost& host)
    : name_(std::move(name)), host_(host), pace_(speed) {
  // fetch_ stays empty until the interpreter calls Connect; until then there is nothing to read
  // on.
  answers_.Fetch = [this] { return fetch_ && fetch_(); };
  answers_.Stay = [this](std::int64_t milliseconds) { RunClock(milliseconds); };
  answers_.Stopped = [this] { return Stopped(); };
  // IScriptHost is a private base, so the conversion must happen here: make_unique has no access
  // to it.
  IScriptHost& played = *this;
  interpreter_ = std::make_unique<ScriptInterpreter>(
      played, std::move(reader), form,
      ScriptInterpreter::OnScreen{
          [this](const std::string& line) { host_.Print(line); },
          [this](const std::string& refusal) { Refuse(ScriptInterpreter::Malformed, refusal); }});
}

ReplayDriver::~ReplayDriver() = default;

int ReplayDriver::Run() {
  // Repace measures from start_, so start_ has to be set first.
  start_ = host_.RealNow();
  Repace();
  const int code = interpreter_->Run();
  // A refusal recorded by Refuse outranks whatever the interpreter returned.
  return exitCode_ ? exitCode_ : code;
}

void ReplayDriver::Message(const std::string& text) {
  host_.Print(MessageLine(text));
  const std::int64_t shown = host_.RealNow();
  answers_.StayOpen();
  ShowFor(shown);
}

std::optional<std::string> ReplayDriver::Input(const std::string& caption, const std::string& prompt,
                                               const std::string& value) {
  const std::string line = InputLine(caption, prompt, value);
  const std::int64_t shown = host_.RealNow();
  const std::optional<Answer> answer = Take(true, line);
  if (!answer) return std::nullopt;
  host_.Print(BoxAnswers::Answered(line, *answer));
  // Cancel still shows the box's original value, but returns none, just as an unanswered box does.
  const bool ok = answer->kind == Kind::Ok;
  host_.ShowAnswer(ok ? answer->text : value, ok);
  ShowFor(shown);
  if (!ok) return std::nullopt;
  return answer->text;
}

bool ReplayDriver::Confirm(const std::string& question) {
  const std::string line = ConfirmLine(question);
  const std::int64_t shown = host_.RealNow();
  const std::optional<Answer> answer = Take(false, line);
  // A box left without an answer counts as No.
  const bool yes = answer && answer->kind == Kind::Yes;
  if (answer) {
    host_.Print(BoxAnswers::Answered(line, *answer));
    host_.ShowAnswer(std::string(), yes);
  }
  ShowFor(shown);
  return yes;
}

void ReplayDriver::Exception(const std::string& message) { host_.Print(ErrorLine(message)); }

// "NAME: line N: REASON"; the play stops there.
void ReplayDriver::Refuse(int code, const std::string& reason) {
  host_.Refuse(name_ + ": " + reason);
  exitCode_ = code;
  stopped_ = true;
}

void ReplayDriver::RealPause(std::int64_t milliseconds) {
  if (Stopped() || milliseconds <= 0) return;
  host_.RealPause(milliseconds);
}

void ReplayDriver::ShowFor(std::int64_t shown) {
  // Time already spent on the box counts towards its least showing: at speed 2 that is 200 ms, so
  // after 150 ms only 50 remain. Repace then drops the time the box took, or the next wait would
  // race to make it up.
  RealPause(pace_.LeastShowing() - (host_.RealNow() - shown));
  Repace();
}

// Runs the timers' clock on by `milliseconds` at the replay's pace.
void ReplayDriver::RunClock(std::int64_t milliseconds) {
  const Scheduler& timers = host_.Timers();
  const Scheduler::Time target = Scheduler::After(timers.Now(), milliseconds);
  // With speed 2, a fresh pace and a wait of 100 with no timer due, the first step sleeps 50 real
  // ms and the second moves the clock by 100. The clock is read anew on each pass, since it moves
  // only through the host.
  while (!Stopped() && !host_.Closing() && timers.Now() < target) {
    const ReplayPace::Step step = pace_.Next(host_.RealNow() - start_, timers.Now(), target, timers.NextDue());
    if (step.advanceTo > timers.Now()) host_.AdvanceTo(step.advanceTo);
    if (timers.Now() >= target) break;
    RealPause(step.sleep);
  }
  // Ahead of the pace or behind it, the front end gets to draw what happened.
  if (!Stopped()) host_.Drawn();
}

void ReplayDriver::Repace() { pace_.Restart(host_.RealNow() - start_, host_.Timers().Now()); }

// The box's answer; none when it closes unanswered (refused, or the play stopped).
std::optional<ReplayDriver::Answer> ReplayDriver::Take(bool input, const std::string& line) {
  BoxAnswers::Taken taken = answers_.Take(input, line);
  // Refuse puts only the script's name in front, so the line number is added here.
  if (taken.refusal)
    Refuse(ScriptInterpreter::NoAnswer, "line " + std::to_string(interpreter_->CommandLine()) + ": " + *taken.refusal);
  return std::move(taken.answer);
}

}  // namespace vesk
