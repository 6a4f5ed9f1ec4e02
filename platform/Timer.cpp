/*
 * Passes each real change of a timer's settings, and its destruction, to the installed timer host,
 * and runs OnTimer when Fire is called.
 */
#include "platform/Timer.h"

#include "platform/Services.h"

namespace vesk {

TTimer::~TTimer() = default;

void TTimer::SetEnabled(bool value) {
  // An unchanged value must not restart the running interval.
  if (value == enabled_) return;
  enabled_ = value;
  Services().Timers().TimerChanged(*this);
}

void TTimer::SetInterval(std::int32_t value) {
  if (value == interval_) return;
  interval_ = value;
  Services().Timers().TimerChanged(*this);
}

void TTimer::Fire() {
  if (!enabled_ || Destroyed()) return;
  DeletionScope scope;
  OnTimer(this);
}

void TTimer::BeforeDestruction() { Services().Timers().TimerDestroyed(*this); }

}  // namespace vesk
