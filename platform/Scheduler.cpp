/*
 * Keeps a list of timers with their due times and a clock that moves only in AdvanceTo. That loop
 * asks NextAt for the earliest due entry, sets the clock to its time, reschedules it and then
 * fires it, so handlers may call back into the scheduler. The entries hold plain pointers, so a
 * timer must be taken out through Removed or Clear before it is destroyed.
 */
#include "platform/Scheduler.h"

#include <algorithm>

#include "platform/Controls.h"
#include "platform/Timer.h"

namespace vesk {
namespace {

// Without a positive interval a timer would be due again at the same instant, and AdvanceTo would
// keep firing it.
bool Runs(const TTimer& timer) { return timer.Enabled() && timer.Interval() > 0; }

}  // namespace

Scheduler::Time Scheduler::After(Time now, std::int64_t milliseconds) {
  if (milliseconds <= 0) return now;
  // Subtracting from the end of time cannot overflow here, while adding first could.
  if (now >= kEndOfTime - milliseconds) return kEndOfTime;
  return now + milliseconds;
}

void Scheduler::Adopt(TForm& form) {
  entries_.clear();
  for (int i = 0; i < form.ComponentCount(); ++i) {
    if (auto* timer = CastByKind<TTimer>(form.Components(i), TClassKind::Timer))
      entries_.push_back(Entry{timer, After(now_, timer->Interval())});
  }
}

void Scheduler::Clear() { entries_.clear(); }

void Scheduler::Changed(TTimer& timer) {
  const Time due = After(now_, timer.Interval());
  for (Entry& entry : entries_) {
    if (entry.timer == &timer) {
      entry.due = due;
      return;
    }
  }
  entries_.push_back(Entry{&timer, due});
}

void Scheduler::Removed(TTimer& timer) {
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.timer == &timer; }),
                 entries_.end());
}

int Scheduler::NextAt(Time limit) const {
  int next = -1;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const Entry& entry = entries_[i];
    // A timer due at the end of time has run out of time: it never fires.
    if (!Runs(*entry.timer) || entry.due >= kEndOfTime || entry.due > limit) continue;
    // The strict comparison lets the earlier entry win a tie.
    if (next < 0 || entry.due < entries_[static_cast<std::size_t>(next)].due) next = static_cast<int>(i);
  }
  return next;
}

std::optional<Scheduler::Time> Scheduler::NextDue() const {
  const int next = NextAt(kEndOfTime);
  if (next < 0) return std::nullopt;
  return entries_[static_cast<std::size_t>(next)].due;
}

void Scheduler::AdvanceTo(Time target) {
  while (!IsHalted()) {
    const int next = NextAt(target);
    if (next < 0) break;
    Entry& entry = entries_[static_cast<std::size_t>(next)];
    now_ = std::max(now_, entry.due);
    // Copied out because a handler may add or remove entries, which invalidates the reference;
    // nothing touches `entry` after the handlers start. With an interval of 100 and due at 250,
    // advancing to 460 fires at 250, 350 and 450.
    TTimer* timer = entry.timer;
    // Due again one interval on; a handler that changes the timer
    // reschedules it from now instead.
    entry.due = After(entry.due, timer->Interval());
    if (BeforeFire) BeforeFire(*timer);
    timer->Fire();
  }
  // A nested call may already have moved the clock past this target.
  if (!IsHalted()) now_ = std::max(now_, target);
}

}  // namespace vesk
