#include "web/WebReplay.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <set>

#include "game/Unit1.h"
#include "kit/VeskSpikes.h"
#include "platform/headless/Headless.h"
#include "platform/web/Bridge.h"
#include "platform/web/WebBackend.h"
#include "script/ObjectLines.h"
#include "script/ScriptText.h"

namespace vesk {

std::optional<std::string> ReadWebSeed(const std::optional<std::string>& seed, std::optional<std::int64_t>& out) {
  if (!seed) return std::nullopt;
  out = ScriptInteger(*seed);
  if (!out) return "seed takes an integer, not '" + *seed + "'";
  return std::nullopt;
}

std::optional<std::string> ReadWebReplay(const std::string& name, const std::string& text,
                                         const std::optional<std::string>& seed,
                                         const std::optional<std::string>& speed, WebReplayOptions& options) {
  if (auto refused = ReadWebSeed(seed, options.seed)) return refused;
  if (speed) {
    char* end = nullptr;
    const double factor = std::strtod(speed->c_str(), &end);
    if (speed->empty() || *end != '\0' || !std::isfinite(factor) || factor < 0.01 || factor > 1000)
      return "speed takes a number from 0.01 to 1000, not '" + *speed + "'";
    options.speed = factor;
  }
  auto read = ReadReplayScript(text);
  if (auto* error = std::get_if<ReplayScriptError>(&read))
    return name + ": line " + std::to_string(error->line) + ": " + error->reason;
  options.script = std::get<ReplayScript>(std::move(read));
  // The script's own seed, unless the page's address gives one.
  if (!options.seed) options.seed = options.script.seed;
  return std::nullopt;
}

std::optional<std::string> CheckWebReplayNames(const std::string& name, const ReplayScript& script,
                                               const TForm1& form) {
  std::set<std::string> names{form.Name()};
  for (int i = 0; i < form.ComponentCount(); ++i) names.insert(form.Components(i)->Name());
  for (const ReplayCommand& c : script.commands) {
    if (c.command != "click" && c.command != "print" && c.command != "reply-secret") continue;
    for (const std::string& object : c.words)
      if (!names.count(object))
        return name + ": line " + std::to_string(c.line) + ": no object named " + object + " in the description";
  }
  return std::nullopt;
}

namespace {

// Plays the commands in order, straight through: a wait runs the timers'
// clock at the replay's speed, letting the page draw between, so the boxes
// open and close as they would in play. The answers follow vesk-sim's rules
// exactly: queued, or read on when a box finds none.
class Player final : public IWebScriptedPlay {
 public:
  Player(const WebReplayOptions& options, const std::string& name, WebBackend& backend, TForm1& form,
         const std::function<void(const std::string&)>& print, const std::function<void(const std::string&)>& refuse)
      : script_(options.script),
        name_(name),
        speed_(options.speed),
        backend_(backend),
        form_(&form),
        print_(print),
        refuse_(refuse) {}

  int Run() {
    backend_.BeginScript(*this);
    paceStart_ = page::Now();
    Repace();
    while (!stopped_ && next_ < script_.commands.size()) {
      const ReplayCommand& command = script_.commands[next_++];
      line_ = command.line;
      try {
        Execute(command);
      } catch (const Stop&) {
        break;
      } catch (const std::exception& error) {
        print_(std::string("error: ") + HeadlessPlatform::OneLine(error.what()));
      }
      if (backend_.Closing()) {
        print_("closed");
        stopped_ = true;
      }
    }
    backend_.EndScript();
    return exitCode_;
  }

  void Message(const std::string& text) override {
    print_("message: " + HeadlessPlatform::OneLine(text));
    const double shown = page::Now();
    StayOpen();
    ShowFor(shown);
  }

  std::optional<std::string> Input(const std::string& caption, const std::string& prompt,
                                   const std::string& value) override {
    const std::string line = "input: " + HeadlessPlatform::OneLine(caption) + " | " +
                             HeadlessPlatform::OneLine(prompt) + " | " + HeadlessPlatform::OneLine(value);
    const double shown = page::Now();
    const std::optional<Answer> answer = AnswerAfterWait(line, true);
    if (!answer) return std::nullopt;
    if (answer->kind == Kind::Cancel) {
      print_(line + " -> cancel");
      page::ShowBoxAnswer(value, false);
      ShowFor(shown);
      return std::nullopt;
    }
    print_(line + " -> ok " + HeadlessPlatform::OneLine(answer->text));
    page::ShowBoxAnswer(answer->text, true);
    ShowFor(shown);
    return answer->text;
  }

  bool Confirm(const std::string& question) override {
    const std::string line = "confirm: " + HeadlessPlatform::OneLine(question);
    const double shown = page::Now();
    const std::optional<Answer> answer = AnswerAfterWait(line, false);
    const bool yes = answer && answer->kind == Kind::Yes;
    if (answer) {
      print_(line + (yes ? " -> yes" : " -> no"));
      page::ShowBoxAnswer(std::string(), yes);
    }
    ShowFor(shown);
    return yes;
  }

  void Exception(const std::string& message) override {
    print_(std::string("error: ") + HeadlessPlatform::OneLine(message));
  }

 private:
  enum class Kind { Ok, Cancel, Yes, No, Wait };
  struct Answer {
    Kind kind;
    std::string text;
    std::int64_t milliseconds = 0;
  };
  struct Stop {};

  // A box stays on the page at least this long in real time, divided by the speed.
  static constexpr double kShowMilliseconds = 400;
  // How far in real time the replay may fall behind its pace and still catch up.
  static constexpr double kMostBehind = 250;

  double Elapsed() const { return page::Now() - paceStart_; }

  [[noreturn]] void Refuse(int code, const std::string& reason) {
    refuse_(name_ + ": line " + std::to_string(line_) + ": " + reason);
    exitCode_ = code;
    stopped_ = true;
    throw Stop{};
  }

  void RealPause(double milliseconds) {
    if (stopped_ || milliseconds <= 0) return;
    page::Sleep(milliseconds);
  }

  void ShowFor(double shown) {
    RealPause(std::ceil(kShowMilliseconds / speed_) - (page::Now() - shown));
    Repace();
  }

  // Runs the timers' clock on by `milliseconds` at the replay's speed; the
  // pace is kept over the whole replay, as in the window.
  void RunClock(std::int64_t milliseconds) {
    const Scheduler& timers = backend_.TimerScheduler();
    const Scheduler::Time target = Scheduler::After(timers.Now(), milliseconds);
    while (!stopped_ && !backend_.Closing() && timers.Now() < target) {
      if (static_cast<double>(timers.Now() - paceVirtual_) / speed_ + kMostBehind < Elapsed() - paceReal_) Repace();
      const double reached = static_cast<double>(paceVirtual_) + (Elapsed() - paceReal_) * speed_;
      const Scheduler::Time now =
          reached >= static_cast<double>(target) ? target : static_cast<Scheduler::Time>(reached);
      if (now > timers.Now()) backend_.AdvanceTo(now);
      if (timers.Now() >= target) break;
      // Sleep until the next timer is due, or the wait is over.
      const Scheduler::Time wake = std::min(target, timers.NextDue().value_or(target));
      const double realAt = paceReal_ + static_cast<double>(wake - paceVirtual_) / speed_;
      RealPause(std::max(1.0, std::ceil(realAt - Elapsed())));
    }
  }

  void Repace() {
    paceReal_ = Elapsed();
    paceVirtual_ = backend_.TimerScheduler().Now();
  }

  TComponent* Named(const std::string& name) {
    if (name == form_->Name()) return form_;
    return form_->FindComponent(name);
  }

  bool Queue(const ReplayCommand& c) {
    if (c.command == "reply") {
      answers_.push_back({Kind::Ok, c.rest});
    } else if (c.command == "reply-secret") {
      auto* spikes = dynamic_cast<TVeskSpikes*>(Named(c.words[0]));
      if (!spikes) Refuse(2, c.words[0] + " is no spikes object");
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

  // The oldest queued answer; with none queued, the script is read on for one.
  std::optional<Answer> NextAnswer() {
    if (answers_.empty() && next_ < script_.commands.size()) {
      const ReplayCommand& c = script_.commands[next_++];
      line_ = c.line;
      Queue(c);
    }
    if (answers_.empty()) return std::nullopt;
    Answer answer = answers_.front();
    answers_.pop_front();
    return answer;
  }

  void StayOpen() {
    if (answers_.empty() || answers_.front().kind != Kind::Wait) return;
    const std::int64_t milliseconds = answers_.front().milliseconds;
    answers_.pop_front();
    RunClock(milliseconds);
  }

  std::optional<Answer> AnswerAfterWait(const std::string& box, bool input) {
    std::optional<Answer> answer = NextAnswer();
    if (answer && answer->kind == Kind::Wait) {
      answers_.push_front(*answer);
      StayOpen();
      if (stopped_) return std::nullopt;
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
  void NoAnswer(const std::string& reason) {
    refuse_(name_ + ": line " + std::to_string(line_) + ": " + reason);
    exitCode_ = 3;
    stopped_ = true;
  }

  void Execute(const ReplayCommand& c) {
    if (Queue(c)) return;
    const std::string& name = c.command;
    if (name == "key") {
      const auto code = static_cast<std::uint16_t>(c.keys[0]);
      backend_.Enter([this, code] {
        std::uint16_t key = code;
        form_->OnKeyDown(form_, key, 0);
      });
    } else if (name == "hold") {
      for (int key : c.keys) backend_.HoldKey(key);
    } else if (name == "tap") {
      for (int key : c.keys) backend_.TapKey(key);
    } else if (name == "release") {
      if (c.keys.empty()) backend_.ReleaseAllKeys();
      for (int key : c.keys) backend_.ReleaseKey(key);
    } else if (name == "wait") {
      RunClock(c.milliseconds);
    } else if (name == "click") {
      TComponent* component = Named(c.words[0]);
      if (!component) return;
      auto* control = dynamic_cast<TControl*>(component);
      if (!control) Refuse(2, c.words[0] + " cannot be clicked");
      Ref<TControl> target(control);
      backend_.Enter([target] {
        if (TControl* clicked = target.get()) clicked->OnClick(clicked);
      });
    } else if (name == "deactivate" || name == "activate") {
      const bool active = name == "activate";
      backend_.Enter([this, active] {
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
      for (const std::string& text : lines) print_(text);
    } else if (name == "status") {
      for (const std::string& text : StatusLines(*form_)) print_(text);
    } else if (name == "dump") {
      for (const std::string& text : DumpLines(*form_)) print_(text);
    } else if (name == "echo") {
      print_(c.rest);
    }
  }

  const ReplayScript& script_;
  const std::string name_;
  const double speed_;
  WebBackend& backend_;
  TForm1* form_;
  const std::function<void(const std::string&)>& print_;
  const std::function<void(const std::string&)>& refuse_;
  std::size_t next_ = 0;
  int line_ = 0;
  std::deque<Answer> answers_;
  double paceStart_ = 0;             // the page's clock when the replay began
  double paceReal_ = 0;              // real time since then, when the pace last started afresh
  Scheduler::Time paceVirtual_ = 0;  // the timers' clock at that moment
  bool stopped_ = false;
  int exitCode_ = 0;
};

}  // namespace

int PlayWebReplay(const WebReplayOptions& options, const std::string& name, WebBackend& backend, TForm1& form,
                  const std::function<void(const std::string&)>& print,
                  const std::function<void(const std::string&)>& refuse) {
  Player player(options, name, backend, form, print, refuse);
  return player.Run();
}

}  // namespace vesk
