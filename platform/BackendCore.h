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
  IRecordingSink* recorder_ = nullptr;
};

}  // namespace vesk
