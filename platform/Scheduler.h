// The game's timers on one clock, for every backend.
//
// Each timer is due at a time on the scheduler's clock (milliseconds since
// the window was attached). Advancing the clock fires every enabled timer
// whose time has come, earliest first; several due at the same instant fire
// in the order the timers were adopted, which is the order the window
// created them. A timer is due again one interval after it fired; a handler
// that changes a timer (or any other) reschedules it from the instant it
// runs at. The headless backend advances the clock by script, the window by
// real time, so both fire the same timers in the same order against input.
//
// The clock saturates at the end of time: it never wraps, and a timer whose
// next time would lie beyond it never fires again.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace vesk {

class TForm;
class TTimer;

class Scheduler {
 public:
  using Time = std::int64_t;
  static constexpr Time kEndOfTime = INT64_MAX;

  // `now + milliseconds`, held at the end of time (and at now for a negative span).
  static Time After(Time now, std::int64_t milliseconds);

  // Takes over the form's timers, in the order the form created them, each
  // from the start of its interval; forgets any timer adopted before.
  void Adopt(TForm& form);
  // Forgets every timer (the clock keeps its time).
  void Clear();
  // A timer was enabled, disabled or got a new interval: due one interval
  // from now. A timer not adopted yet is added after the others.
  void Changed(TTimer& timer);
  void Removed(TTimer& timer);

  Time Now() const { return now_; }
  // The earliest time an enabled timer is due at, if any is.
  std::optional<Time> NextDue() const;
  // Moves the clock to `target` (never back), firing every timer due on
  // the way. May be called again from a handler it fired (a box that stays
  // open while the clock runs): the clock then runs on from there.
  void AdvanceTo(Time target);
  void Advance(std::int64_t milliseconds) { AdvanceTo(After(now_, milliseconds)); }

  // While this answers true, nothing fires and the clock stays (the window closes).
  std::function<bool()> Halted;
  // Runs just before a timer fires, the clock already at its time.
  std::function<void(TTimer&)> BeforeFire;

 private:
  struct Entry {
    TTimer* timer = nullptr;
    Time due = 0;
  };
  bool IsHalted() const { return Halted && Halted(); }
  // The index of the entry that fires next at or before `limit`, or -1.
  int NextAt(Time limit) const;

  std::vector<Entry> entries_;
  Time now_ = 0;
};

}  // namespace vesk
