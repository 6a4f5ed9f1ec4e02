// The pace of a replay: how the script's virtual time is laid over real
// time at a given speed. Plain arithmetic over two clocks, so that every
// front end (the window, the page) keeps the same pace and a test can run
// it against a clock of its own.
//
// The pace is kept over the whole replay, not per wait: the time the
// commands take is made up in the waits that follow, so many short waits
// do not add up to a slower game. A stall that leaves the replay more than
// kMostBehind real milliseconds behind the next thing due starts the pace
// afresh there, instead of firing everything it missed at once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vesk {

class ReplayPace {
 public:
  using Time = std::int64_t;  // milliseconds, of either clock

  // How far in real time the replay may fall behind and still catch up.
  static constexpr double kMostBehind = 250;
  // A box stays on the screen at least this long in real time, divided by the speed.
  static constexpr double kShowMilliseconds = 400;
  static constexpr double kSlowest = 0.01;
  static constexpr double kFastest = 1000;

  explicit ReplayPace(double speed) : speed_(speed) {}

  // A speed as written (`--speed`, `speed=`): a number from kSlowest to
  // kFastest by the rule of every number a script or an option gives
  // (ScriptDecimal), nothing else.
  static std::optional<double> ReadSpeed(const std::string& text);

  // Starts the pace afresh: real time `real` stands for virtual time `now`.
  void Restart(Time real, Time now) {
    real_ = real;
    virtual_ = now;
  }

  struct Step {
    Time advanceTo;  // move the virtual clock here (never back)
    Time sleep;      // then sleep this many real milliseconds (0: go on at once)
  };
  // One step of a wait that ends at virtual `target`: the clock stands at
  // `now`, the next timer is due at `nextDue`. Every step either moves the
  // clock to the next thing due (or beyond) or sleeps until it is due, so a
  // wait ends after about (target - now) / speed of real time, whatever
  // the speed and however long nothing is due.
  Step Next(Time real, Time now, Time target, std::optional<Time> nextDue);

  // The least real time a box is shown.
  Time LeastShowing() const;

 private:
  double speed_;
  Time real_ = 0;
  Time virtual_ = 0;
};

}  // namespace vesk
