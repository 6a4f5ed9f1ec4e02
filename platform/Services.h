// What the game needs of the machine it runs on, behind narrow interfaces.
//
// The platform layer is plain C++: everything the game asks of a windowing
// system (boxes, the key state, the clock, timers, repaints, closing the
// window) goes through the services below. A backend installs them once at
// start: platform/qt for the real window, platform/headless for tests and
// vesk-sim. Nothing else in the game knows which backend is running.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace vesk {

class TTimer;

class IDialogs {
 public:
  virtual ~IDialogs() = default;
  virtual void ShowMessage(const std::string& text) = 0;
  // Returns true for OK (value then holds the edited text), false for Cancel.
  virtual bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) = 0;
  // A question with the buttons Yes and No; true for Yes.
  virtual bool Confirm(const std::string& question) = 0;
  // The platform's standard box for an exception that reached the loop.
  virtual void ShowException(const std::string& message) = 0;
};

class IKeyboard {
 public:
  virtual ~IKeyboard() = default;
  // Non-zero when the key is down now or was pressed since the previous query.
  virtual std::int16_t GetAsyncKeyState(int virtualKey) = 0;
  // The first of keys[from...] that is down or was pressed, as asking each
  // in turn up to it would find (and the keys up to it are asked so); or
  // keys.size(). A backend whose state lies at hand answers in one call.
  virtual std::size_t NextKeyDown(std::span<const int> keys, std::size_t from) {
    for (; from < keys.size(); ++from)
      if (GetAsyncKeyState(keys[from]) != 0) break;
    return from;
  }
};

class IClock {
 public:
  virtual ~IClock() = default;
  // The value the random generator is seeded with: the time in seconds.
  virtual std::int64_t SeedSeconds() = 0;
};

class ITimerHost {
 public:
  virtual ~ITimerHost() = default;
  // A timer was enabled, disabled or got a new interval: (re)schedule it.
  virtual void TimerChanged(TTimer& timer) = 0;
  virtual void TimerDestroyed(TTimer& timer) = 0;
};

class IWindowHost {
 public:
  virtual ~IWindowHost() = default;
  // The main window asks to be closed; the application ends once the
  // current event has been handled.
  virtual void CloseMainWindow() = 0;
  // Something visible changed; draw again when convenient.
  virtual void Invalidate() = 0;
};

class PlatformServices {
 public:
  IDialogs& Dialogs() const;
  IKeyboard& Keyboard() const;
  IClock& Clock() const;
  ITimerHost& Timers() const;
  IWindowHost& Window() const;

  void Install(IDialogs* dialogs, IKeyboard* keyboard, IClock* clock, ITimerHost* timers, IWindowHost* window);

 private:
  IDialogs* dialogs_ = nullptr;
  IKeyboard* keyboard_ = nullptr;
  IClock* clock_ = nullptr;
  ITimerHost* timers_ = nullptr;
  IWindowHost* window_ = nullptr;
};

// The installed services. Before a backend installs its own, quiet defaults
// answer (Cancel, No, no key down, clock time), so the model can be built and
// tested without any backend.
PlatformServices& Services();

// The standard boxes of the platform, as the game calls them.
void ShowMessage(const std::string& text);
bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value);
bool MessageYesNo(const std::string& question);

// String-to-integer conversion with a default: optional sign and decimal
// digits, nothing else (no blanks), within the 32-bit range.
std::int32_t StrToIntDef(const std::string& text, std::int32_t fallback);
std::string IntToStr(std::int32_t value);

}  // namespace vesk
