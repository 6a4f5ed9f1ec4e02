// What the script interpreter drives the game through: a backend with a
// virtual clock, keys set by commands and answers queued for the boxes.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/BoxAnswers.h"

namespace vesk {

class TForm;

class IScriptHost {
 public:
  virtual ~IScriptHost() = default;
  // The seed the game's random numbers start from; none: the real time.
  virtual void SetSeed(std::optional<std::int64_t> seed) = 0;
  // Becomes the platform's services, before the game is made.
  virtual void Install() = 0;
  // Takes over the game's window once made (its timers, its activation),
  // and lets it go again before it goes.
  virtual void Attach(TForm& form) = 0;
  virtual void Detach() = 0;
  // Where the boxes print their lines, and how a box with no answer
  // queued reads the script on for one (false: there is none).
  virtual void Connect(std::function<void(const std::string&)> print, std::function<bool()> fetch) = 0;
  virtual void QueueAnswer(BoxAnswers::Answer answer) = 0;
  virtual void Hold(int key) = 0;
  virtual void Release(int key) = 0;
  virtual void ReleaseAll() = 0;
  virtual void Tap(int key) = 0;
  // Moves the clock on, firing every timer that comes due on the way.
  virtual void Advance(std::int64_t milliseconds) = 0;
  // The game asked to close.
  virtual bool CloseRequested() const = 0;
  // Runs an entry into the game: a key, a click, an activation.
  virtual void Enter(const std::function<void()>& entry) { entry(); }
  // The play ended on the host's side (its window went, a box was refused).
  virtual bool Stopped() { return false; }
};

}  // namespace vesk
