#include "script/ReplayDriver.h"

#include <algorithm>
#include <vector>

#include "game/Unit1.h"
#include "kit/VeskSpikes.h"
#include "levels/Resources.h"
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
    if (names.empty() || (c->command != "click" && c->command != "print" && c->command != "reply-secret")) continue;
    for (const std::string& object : c->words)
      if (!names.count(object)) return refuse(c->line, "no object named " + Shown(object) + " in the description");
  }
  if (const auto& maker = reader.Maker(); maker && maker->digest != digest && !anyVersion)
    return ReplayCheck{std::nullopt, name + ": made by veskgame " + Shown(maker->version) +
                                         " with another description (" + Shown(maker->digest) + ", this game's is " +
                                         digest + "); " + anyway + " replays it anyway"};
  return ReplayCheck{seed ? seed : reader.Seed(), std::nullopt};
}

ReplayDriver::ReplayDriver(ReplayReader reader, std::string name, double speed, TForm1& form, IReplayHost& host)
    : reader_(std::move(reader)), name_(std::move(name)), form_(&form), host_(host), pace_(speed) {
  answers_.Fetch = [this] {
    const std::optional<ReplayCommand> c = NextCommand();
    return c && Queue(*c);
  };
  answers_.Stay = [this](std::int64_t milliseconds) { RunClock(milliseconds); };
  answers_.Stopped = [this] { return Stopped(); };
}

int ReplayDriver::Run() {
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
      host_.Print(ErrorLine(error.what()));
    }
    if (host_.Closing()) {
      host_.Print("closed");
      stopped_ = true;
    }
  }
  return exitCode_;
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
  const bool yes = answer && answer->kind == Kind::Yes;
  if (answer) {
    host_.Print(BoxAnswers::Answered(line, *answer));
    host_.ShowAnswer(std::string(), yes);
  }
  ShowFor(shown);
  return yes;
}

void ReplayDriver::Exception(const std::string& message) { host_.Print(ErrorLine(message)); }

void ReplayDriver::Refuse(int code, const std::string& reason) {
  host_.Refuse(name_ + ": line " + std::to_string(line_) + ": " + reason);
  exitCode_ = code;
  stopped_ = true;
  throw Stop{};
}

void ReplayDriver::RealPause(std::int64_t milliseconds) {
  if (Stopped() || milliseconds <= 0) return;
  host_.RealPause(milliseconds);
}

void ReplayDriver::ShowFor(std::int64_t shown) {
  RealPause(pace_.LeastShowing() - (host_.RealNow() - shown));
  Repace();
}

// Runs the timers' clock on by `milliseconds` at the replay's pace.
void ReplayDriver::RunClock(std::int64_t milliseconds) {
  const Scheduler& timers = host_.Timers();
  const Scheduler::Time target = Scheduler::After(timers.Now(), milliseconds);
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

TComponent* ReplayDriver::Named(const std::string& name) {
  if (name == form_->Name()) return form_;
  return form_->FindComponent(name);
}

bool ReplayDriver::Queue(const ReplayCommand& c) {
  if (c.command == "reply") {
    answers_.Queue({Kind::Ok, c.rest});
  } else if (c.command == "reply-secret") {
    auto* spikes = dynamic_cast<TVeskSpikes*>(Named(c.words[0]));
    if (!spikes) Refuse(2, c.words[0] + " is no spikes object");
    answers_.Queue({Kind::Ok, std::to_string(spikes->Correct())});
  } else if (c.command == "cancel") {
    answers_.Queue({Kind::Cancel, ""});
  } else if (c.command == "yes") {
    answers_.Queue({Kind::Yes, ""});
  } else if (c.command == "no") {
    answers_.Queue({Kind::No, ""});
  } else if (c.command == "boxwait") {
    answers_.Queue({Kind::Wait, "", c.milliseconds});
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

// The box's answer; none when it closes unanswered (refused, or the play stopped).
std::optional<ReplayDriver::Answer> ReplayDriver::Take(bool input, const std::string& line) {
  BoxAnswers::Taken taken = answers_.Take(input, line);
  if (taken.refusal) NoAnswer(*taken.refusal);
  return std::move(taken.answer);
}

// The box closes unanswered (Cancel, No) and the replay ends there.
void ReplayDriver::NoAnswer(const std::string& reason) {
  host_.Refuse(name_ + ": line " + std::to_string(line_) + ": " + reason);
  exitCode_ = 3;
  stopped_ = true;
}

void ReplayDriver::Execute(const ReplayCommand& c) {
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
    if (c.keys.empty()) host_.ReleaseAllKeys();
    for (int key : c.keys) host_.ReleaseKey(key);
  } else if (name == "wait") {
    RunClock(c.milliseconds);
  } else if (name == "click") {
    TComponent* component = Named(c.words[0]);
    if (!component) return;
    auto* control = dynamic_cast<TControl*>(component);
    if (!control) Refuse(2, c.words[0] + " cannot be clicked");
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
