// Playing a vesk-sim script over a front end that shows the game: the
// window's replay and the page's are this one driver, so both read, pace,
// answer and refuse alike.
//
// The script is read through once before anything starts (CheckReplay):
// every line, every name against the game's description and the game that
// made it. Then the driver plays it straight through with vesk-sim's own
// interpreter, reading as it goes: a wait runs the timers' clock at the
// replay's pace while the front end draws, and the boxes take their answers
// by the rules every host shares (BoxAnswers), queued or read on when a box
// finds none. The front end gives the driver its clocks,
// its keys and its entries into the game (IReplayHost) and hands it each
// box the game opens.
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>

#include "platform/BoxAnswers.h"
#include "platform/Scheduler.h"
#include "platform/ScriptHost.h"
#include "script/ReplayPace.h"
#include "script/ReplayScript.h"

namespace vesk {

class TComponent;
class TForm1;
class ScriptInterpreter;

// The names a script may use: the form's and its components', of the
// description this program carries, read from its compiled records.
std::set<std::string> EmbeddedDescriptionNames();

// What reading a script through found: the seed to play with, or the
// refusal "NAME: line N: REASON" (NAME being how the script is called).
struct ReplayCheck {
  std::optional<std::int64_t> seed;
  std::optional<std::string> refusal;
};
// Reads the script in `in` through once. `names` empty: the names are not
// checked. A script made with another description than `digest` is refused
// unless `anyVersion`; the refusal says that `anyway` (how the front end is
// told so) replays it. The seed is `seed` when given, else the script's own.
ReplayCheck CheckReplay(ScriptSource& in, const std::string& name, const std::set<std::string>& names,
                        const std::string& digest, bool anyVersion, const std::string& anyway,
                        std::optional<std::int64_t> seed);
inline ReplayCheck CheckReplay(std::istream& in, const std::string& name, const std::set<std::string>& names,
                               const std::string& digest, bool anyVersion, const std::string& anyway,
                               std::optional<std::int64_t> seed) {
  StreamSource source(in);
  return CheckReplay(source, name, names, digest, anyVersion, anyway, seed);
}

// What the driver needs of the front end it plays on.
class IReplayHost {
 public:
  virtual ~IReplayHost() = default;
  // Real milliseconds, from any fixed origin.
  virtual std::int64_t RealNow() = 0;
  // Lets the front end run (draw, take its events) for `milliseconds` of
  // real time, or less when it is going away.
  virtual void RealPause(std::int64_t milliseconds) = 0;
  // After the clock ran on: the front end gets to draw what happened.
  virtual void Drawn() {}
  // The front end went away (its window closed): the replay stops.
  virtual bool Gone() { return false; }

  virtual const Scheduler& Timers() const = 0;
  virtual void AdvanceTo(Scheduler::Time target) = 0;
  // The game asked to close.
  virtual bool Closing() const = 0;
  virtual void Enter(const std::function<void()>& entry) = 0;
  virtual void HoldKey(int key) = 0;
  virtual void ReleaseKey(int key) = 0;
  virtual void ReleaseAllKeys() = 0;
  virtual void TapKey(int key) = 0;

  // A box is answered: shows `text` in it (input) and which button closes
  // it, for the time it stays on the screen.
  virtual void ShowAnswer(const std::string& text, bool ok) = 0;
  // What vesk-sim would print, a line.
  virtual void Print(const std::string& line) = 0;
  // The replay stops: "NAME: line N: REASON".
  virtual void Refuse(const std::string& line) = 0;
};

// The host's entries into the game, forwarded to a backend that has them
// under the same names (the window's, the page's).
template <class Backend>
class BackendReplayHost : public IReplayHost {
 public:
  explicit BackendReplayHost(Backend& backend) : backend_(backend) {}
  const Scheduler& Timers() const override { return backend_.TimerScheduler(); }
  void AdvanceTo(Scheduler::Time target) override { backend_.AdvanceTo(target); }
  bool Closing() const override { return backend_.Closing(); }
  void Enter(const std::function<void()>& entry) override { backend_.Enter(entry); }
  void HoldKey(int key) override { backend_.HoldKey(key); }
  void ReleaseKey(int key) override { backend_.ReleaseKey(key); }
  void ReleaseAllKeys() override { backend_.ReleaseAllKeys(); }
  void TapKey(int key) override { backend_.TapKey(key); }

 protected:
  Backend& backend_;
};

class ReplayDriver final : private IScriptHost {
 public:
  ReplayDriver(ScriptSource& script, std::string name, double speed, TForm1& form, IReplayHost& host)
      : ReplayDriver(ScriptReader(script), std::move(name), speed, form, host) {}
  ReplayDriver(std::istream& script, std::string name, double speed, TForm1& form, IReplayHost& host)
      : ReplayDriver(ScriptReader(script), std::move(name), speed, form, host) {}
  ~ReplayDriver() override;
  ReplayDriver(const ReplayDriver&) = delete;  // its interpreter and box answers call back into it
  ReplayDriver& operator=(const ReplayDriver&) = delete;

  // Plays the script; returns 0 at its end, 2 when a line is refused on
  // the way, 3 when a box finds no answer (the refusal went to the host).
  int Run();

  // The boxes the game opens while the script plays; each returns once the
  // box is to close.
  void Message(const std::string& text);
  // The text to close the box with OK, or none for Cancel.
  std::optional<std::string> Input(const std::string& caption, const std::string& prompt, const std::string& value);
  bool Confirm(const std::string& question);
  void Exception(const std::string& message);

 private:
  using Kind = BoxAnswers::Kind;
  using Answer = BoxAnswers::Answer;

  ReplayDriver(ScriptReader reader, std::string name, double speed, TForm1& form, IReplayHost& host);
  void Refuse(int code, const std::string& reason);
  void RealPause(std::int64_t milliseconds);
  void ShowFor(std::int64_t shown);
  void RunClock(std::int64_t milliseconds);
  void Repace();
  std::optional<Answer> Take(bool input, const std::string& line);

  // What the interpreter plays the game through: the front end's keys,
  // entries and clock at the replay's pace.
  void SetSeed(std::optional<std::int64_t>) override {}
  void Install() override {}
  void Attach(TForm&) override {}
  void Detach() override {}
  void Connect(std::function<void(const std::string&)>, std::function<bool()> fetch) override {
    fetch_ = std::move(fetch);
  }
  void QueueAnswer(Answer answer) override { answers_.Queue(std::move(answer)); }
  void Hold(int key) override { host_.HoldKey(key); }
  void Release(int key) override { host_.ReleaseKey(key); }
  void ReleaseAll() override { host_.ReleaseAllKeys(); }
  void Tap(int key) override { host_.TapKey(key); }
  void Advance(std::int64_t milliseconds) override { RunClock(milliseconds); }
  bool CloseRequested() const override { return host_.Closing(); }
  void Enter(const std::function<void()>& entry) override { host_.Enter(entry); }
  bool Stopped() override { return stopped_ || host_.Gone(); }

  const std::string name_;
  IReplayHost& host_;
  BoxAnswers answers_;
  std::function<bool()> fetch_;  // reads the script on for a box's answer
  std::unique_ptr<ScriptInterpreter> interpreter_;
  std::int64_t start_ = 0;  // the host's real clock when the replay began
  ReplayPace pace_;
  bool stopped_ = false;
  int exitCode_ = 0;
};

}  // namespace vesk
