// What every backend that shows the game to a player keeps alike (the
// window's and the page's): the form and its timers, the key state the
// game polls, the entries and boxes open, and the rules that tie them
// together, so that both front ends play by the very same rules.
//
// - A box takes the activation from the main window as it opens and gives
//   it back as it closes, at those very instants of the timers' clock; the
//   timers that came due while it was open fire before it closes. Held keys
//   are let go once the entry that opened it is over.
// - The error box leaves the activation alone.
// - The application's activation goes to every TApplicationEvents.
// - A key's repeat also says it is still held; only its first press counts
//   as pressed.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "platform/Classes.h"
#include "platform/Controls.h"
#include "platform/Recording.h"
#include "platform/Scheduler.h"

namespace vesk {

class BackendCore {
 public:
  const Scheduler& TimerScheduler() const { return scheduler_; }
  bool Closing() const { return closing_; }

  // Hears everything the game sees, from now on (null to stop).
  void SetRecorder(IRecordingSink* recorder) { recorder_ = recorder; }

  // A script's keys.
  void HoldKey(int key) { down_.insert(key); }
  void ReleaseKey(int key) { down_.erase(key); }
  void ReleaseAllKeys() { down_.clear(); }
  void TapKey(int key) { pressed_.insert(key); }

  // Milliseconds of real time since the form was attached, as the timers count them.
  virtual std::int64_t Elapsed() const = 0;

  bool Scripted() const { return scripted_; }
  // A script moves the timers' clock to `target`, firing what comes due.
  void AdvanceTo(Scheduler::Time target);

 protected:
  BackendCore() = default;
  ~BackendCore() = default;
  BackendCore(const BackendCore&) = delete;
  BackendCore& operator=(const BackendCore&) = delete;

  // The form's timers run from now on, each from the start of its interval.
  void AdoptTimers(TForm& form);
  // GetAsyncKeyState: bit 15 held, bit 0 pressed since the key was last asked.
  std::int16_t PollKey(int virtualKey);
  // The player pressed `key` (0: one the game has none for).
  void PressKey(int key, bool autoRepeat);
  void ForgetKeys() {
    down_.clear();
    pressed_.clear();
  }

  // A box opens (`scripted`: a script answers it).
  void BoxOpens(bool scripted);
  // It closes with `answer`; the clock first comes up to `realNow` unless scripted.
  void BoxCloses(bool scripted, Scheduler::Time realNow, IRecordingSink::Answer answer, const std::string& text);
  // The error box was shown and closed.
  void ErrorBoxCloses();
  // An entry into the game is over; true when it was the outermost.
  bool EntryEnds();

  void FormActivation(bool active);
  void ApplicationActivation(bool active);

  // What each backend gives the steps below.
  // Runs `entry` as one entry from the player into the game.
  virtual void RunEntry(const std::function<void()>& entry) = 0;
  // Arms the one real timer for the next game timer due (or stops it).
  virtual void ArmClock() = 0;
  // Real time takes the timers' clock over again, from `now`.
  virtual void RealTimeFrom(Scheduler::Time now) = 0;
  // Whether the main window is active now (none: there is no window).
  virtual std::optional<bool> MainWindowActive() const = 0;

  // The steps both front ends take alike, once their own guards let the
  // input through.
  // Brings the timers' clock up to the real time (not while scripted).
  void CatchUp();
  // The player pressed `key` (0: one the game has none for).
  void KeyGoesDown(std::uint16_t key, bool autoRepeat);
  // The player let `key` go (`released`: for real, not a repeat's release).
  void KeyGoesUp(std::uint16_t key, bool released);
  // False when the label went before its click reached it.
  bool LabelClickGoes(TLabel& label);
  // The window's or the application's activation changed.
  void ActivationGoes(bool active, bool application);
  // A script takes over (`catchUp`: from the real time now) or gives the
  // game back to the player; false when none played.
  void ScriptBegins(bool catchUp);
  bool ScriptEnds();

  // Brings the timers' clock up to `now`. Timers that come due run game
  // code, so they fire inside an entry (`enter` runs its argument as one);
  // a clock that only moves needs none. What a recording holds is written
  // out once no entry runs.
  template <class EnterFn>
  void MoveClockTo(Scheduler::Time now, EnterFn&& enter) {
    const std::optional<Scheduler::Time> due = scheduler_.NextDue();
    if (due && *due <= now)
      enter([this, now] { scheduler_.AdvanceTo(now); });
    else
      scheduler_.AdvanceTo(now);
    if (recorder_ && entries_ == 0) recorder_->Flush();
  }

  Ref<TForm> form_;
  Scheduler scheduler_;
  std::set<int> down_;     // keys held now
  std::set<int> pressed_;  // keys pressed since their last query
  int entries_ = 0;        // entries running, nested ones counted
  int boxes_ = 0;          // boxes open
  // A box took the activation: held keys are let go once the entry that
  // opened it is over (the rest of it sees the keys as it began).
  bool releaseKeysAfterEntry_ = false;
  bool closing_ = false;
  // A script plays: the player's input no longer reaches the game, the
  // timers' clock moves only by AdvanceTo.
  bool scripted_ = false;
  IRecordingSink* recorder_ = nullptr;
};

}  // namespace vesk
