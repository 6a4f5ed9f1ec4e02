#include "script/ReplayPace.h"

#include <algorithm>
#include <cmath>

#include "script/ScriptText.h"

namespace vesk {

ReplayPace::Step ReplayPace::Next(Time real, Time now, Time target, std::optional<Time> nextDue) {
  if (now >= target) return {now, 0};
  // The next thing that happens: a timer, or the end of the wait. A timer
  // overdue already fires with the next millisecond.
  const Time limit = std::min(target, std::max(nextDue.value_or(target), now + 1));
  const double reached = static_cast<double>(virtual_) + static_cast<double>(real - real_) * speed_;
  if (reached >= static_cast<double>(limit)) {
    const double late = (reached - static_cast<double>(limit)) / speed_;
    if (late > kMostBehind) {
      // A stall: what was due happens now, and the pace starts from it.
      Restart(real, limit);
      return {limit, 0};
    }
    return {reached >= static_cast<double>(target) ? target : std::max(limit, static_cast<Time>(reached)), 0};
  }
  const double wakeAt = static_cast<double>(real_) + static_cast<double>(limit - virtual_) / speed_;
  return {now, std::max<Time>(1, static_cast<Time>(std::ceil(wakeAt)) - real)};
}

std::optional<double> ReplayPace::ReadSpeed(const std::string& text) {
  const std::optional<double> factor = ScriptDecimal(text);
  if (!factor || *factor < kSlowest || *factor > kFastest) return std::nullopt;
  return factor;
}

ReplayPace::Time ReplayPace::LeastShowing() const { return static_cast<Time>(std::ceil(kShowMilliseconds / speed_)); }

}  // namespace vesk
