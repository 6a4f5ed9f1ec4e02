/*
 * Gives the rest of the program one place to reach dialogs, keyboard, clock, timers and window.
 * Each accessor returns the installed implementation, or a built-in default when none is
 * installed, so callers get a usable reference without checking for null. The free functions for
 * messages and questions forward to whatever is installed at the time of the call.
 */
#include "platform/Services.h"

#include <ctime>
#include <limits>

namespace vesk {
namespace {

// Answers as if the user had declined: a query returns false and leaves its value untouched, and a
// confirmation is a no.
class QuietDialogs final : public IDialogs {
 public:
  void ShowMessage(const std::string&) override {}
  bool InputQuery(const std::string&, const std::string&, std::string&) override { return false; }
  bool Confirm(const std::string&) override { return false; }
  void ShowException(const std::string&) override {}
};

class NoKeys final : public IKeyboard {
 public:
  std::int16_t GetAsyncKeyState(int) override { return 0; }
};

class WallClock final : public IClock {
 public:
  std::int64_t SeedSeconds() override { return static_cast<std::int64_t>(std::time(nullptr)); }
};

class NoTimers final : public ITimerHost {
 public:
  void TimerChanged(TTimer&) override {}
  void TimerDestroyed(TTimer&) override {}
};

class NoWindow final : public IWindowHost {
 public:
  void CloseMainWindow() override {}
  void Invalidate() override {}
};

// These defaults hold no state, so one shared instance of each is enough.
QuietDialogs quietDialogs;
NoKeys noKeys;
WallClock wallClock;
NoTimers noTimers;
NoWindow noWindow;

}  // namespace

IDialogs& PlatformServices::Dialogs() const { return dialogs_ ? *dialogs_ : quietDialogs; }
IKeyboard& PlatformServices::Keyboard() const { return keyboard_ ? *keyboard_ : noKeys; }
IClock& PlatformServices::Clock() const { return clock_ ? *clock_ : wallClock; }
ITimerHost& PlatformServices::Timers() const { return timers_ ? *timers_ : noTimers; }
IWindowHost& PlatformServices::Window() const { return window_ ? *window_ : noWindow; }

// Replaces all five at once; a null argument brings back the default for that service. The objects
// must outlive their use here.
void PlatformServices::Install(IDialogs* dialogs, IKeyboard* keyboard, IClock* clock, ITimerHost* timers,
                               IWindowHost* window) {
  dialogs_ = dialogs;
  keyboard_ = keyboard;
  clock_ = clock;
  timers_ = timers;
  window_ = window;
}

PlatformServices& Services() {
  static PlatformServices services;
  return services;
}

void ShowMessage(const std::string& text) { Services().Dialogs().ShowMessage(text); }

bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) {
  return Services().Dialogs().InputQuery(caption, prompt, value);
}

bool MessageYesNo(const std::string& question) { return Services().Dialogs().Confirm(question); }

// Accepts an optional sign followed by decimal digits and nothing else: "-12" gives -12, while "
// 12", "12a" and "+" give the fallback.
std::int32_t StrToIntDef(const std::string& text, std::int32_t fallback) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // Covers both empty text and a lone sign.
  if (i == text.size()) return fallback;
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c < '0' || c > '9') return fallback;
    value = value * 10 + (c - '0');
    // Checked after each digit, so long input cannot overflow the 64-bit value. One past the
    // maximum is let through because -2147483648 needs it; the range check after the loop turns
    // down a positive 2147483648.
    if (value > static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + 1) return fallback;
  }
  if (negative) value = -value;
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
    return fallback;
  return static_cast<std::int32_t>(value);
}

std::string IntToStr(std::int32_t value) { return std::to_string(value); }

}  // namespace vesk
