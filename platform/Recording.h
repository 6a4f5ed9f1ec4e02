// What a backend tells a recording of the game as it is played.
//
// The window (and the page) report what the game saw, each with the time of
// the timers' clock; the script layer's Recorder is one listener. The
// backends know only this interface, so nothing under platform/ depends on
// the script language.
#pragma once

#include <cstdint>
#include <set>
#include <string>

namespace vesk {

class IRecordingSink {
 public:
  using Time = std::int64_t;

  // How a box was closed.
  enum class Answer { Closed, Reply, Cancel, Yes, No };

  virtual ~IRecordingSink() = default;

  // Input the game handled at `now` (no box open).
  virtual void KeyDown(Time now, int key) = 0;
  virtual void Click(Time now, const std::string& name) = 0;
  virtual void Activation(Time now, bool active) = 0;

  // A timer fires at `now`; `down` and `pressed` are the keys down now and
  // those pressed since their last poll, as the next poll will see them.
  virtual void TimerFires(Time now, const std::set<int>& down, const std::set<int>& pressed) = 0;
  // The game asked the state of `key`: a tap of it has been seen.
  virtual void KeyPolled(int key) = 0;

  // A box opened at `now`; it closed at `now` with `answer` (`text` for a reply).
  virtual void BoxOpened(Time now) = 0;
  virtual void BoxClosed(Time now, Answer answer, const std::string& text) = 0;

  // Writes the command in progress, once no box is open.
  virtual void Flush() = 0;
};

}  // namespace vesk
