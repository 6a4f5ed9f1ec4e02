// The browser backend: the page's canvas, keys, clock, activation and boxes.
//
// The game meets the browser only here, and the meeting is as narrow as the
// window's: the game reaches the page through the platform services, which
// WebBackend implements, and the page reaches the game only through the
// entries below (keys, clicks, activation, the clock, painting), each run
// inside a DeletionScope. The page's script (platform/web/page.js) calls
// them; the scene (WebScene) only reads the model to draw it.
//
// The game's timers run on one Scheduler, moved by the page's clock: a
// single browser timeout is armed for the next time a timer is due, and
// before any input reaches the game the clock is brought up to the real
// time, so timers and input meet in the same order as in a script. A box
// waits for its answer in a loop of its own that keeps running the timers
// (the ghosts walk on while it is open), as the window's nested loop does;
// meanwhile the page's other entries find the game busy and do nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "platform/BackendCore.h"
#include "platform/Classes.h"
#include "platform/Controls.h"
#include "platform/Scheduler.h"
#include "platform/Services.h"
#include "platform/Timer.h"
#include "platform/web/WebScene.h"

namespace vesk {

class IRecordingSink;

// A script playing in the page: it answers the boxes, each shown in the
// page while it is asked. Each call returns once the box is to close.
class IWebScriptedPlay {
 public:
  virtual ~IWebScriptedPlay() = default;
  virtual void Message(const std::string& text) = 0;
  // The text to close the box with OK, or none for Cancel.
  virtual std::optional<std::string> Input(const std::string& caption, const std::string& prompt,
                                           const std::string& value) = 0;
  virtual bool Confirm(const std::string& question) = 0;
  virtual void Exception(const std::string& message) = 0;
};

class WebBackend final : public IDialogs,
                         public IKeyboard,
                         public IClock,
                         public ITimerHost,
                         public IWindowHost,
                         public BackendCore {
 public:
  WebBackend();
  ~WebBackend() override;
  WebBackend(const WebBackend&) = delete;
  WebBackend& operator=(const WebBackend&) = delete;

  // Installs this backend as the platform's services (removed again when
  // the backend is destroyed).
  void Install();
  // Takes over the form: its timers, from the start of their intervals, and
  // the canvas it is drawn into. Detach before the form goes.
  void Attach(TForm& form);
  void Detach();
  WebScene* Scene() { return scene_.get(); }

  // IDialogs
  void ShowMessage(const std::string& text) override;
  bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) override;
  bool Confirm(const std::string& question) override;
  void ShowException(const std::string& message) override;
  // IKeyboard
  std::int16_t GetAsyncKeyState(int virtualKey) override;
  // IClock: the seed given, or else the clock's seconds when first asked.
  std::int64_t SeedSeconds() override;
  void SetSeed(std::optional<std::int64_t> seed) { seed_ = seed; }
  // ITimerHost
  void TimerChanged(TTimer& timer) override;
  void TimerDestroyed(TTimer& timer) override;
  // IWindowHost
  void CloseMainWindow() override;
  void Invalidate() override;

  // The page's entries. `key` is the virtual-key code (0 for a key the game
  // has none for); client coordinates are the scene's pixels.
  void KeyDown(std::uint16_t key, bool autoRepeat);
  void KeyUp(std::uint16_t key);
  void MouseDown(int x, int y);
  void MouseUp(int x, int y);
  void MouseMove(int x, int y);
  // The page lost or got back the focus, or was hidden or shown.
  void ActivationChanged(bool active);
  void ClockDue();
  // Draws what changed since the last paint, if anything did.
  void PaintDue();
  // True while a box is open or an entry runs: the page's events wait.
  bool Busy() const { return entries_ > 0 || boxes_ > 0; }

  // Milliseconds since the form was attached.
  std::int64_t Elapsed() const override;

  // A script takes over (see QtBackend): the player's input no longer
  // reaches the game, the timers' clock moves only by AdvanceTo and `play`
  // answers the boxes.
  void BeginScript(IWebScriptedPlay& play);
  void EndScript();

  // Runs one entry into the game: inside a deletion scope; an exception is
  // shown in the error box and the game goes on. Repaints when something changed.
  template <class Entry>
  void Enter(Entry&& entry);

 private:
  class Box;
  // Shows a box and waits for its answer, the timers running meanwhile.
  void WaitForAnswer();
  void RunEntry(const std::function<void()>& entry) override;
  void ArmClock() override;
  void RealTimeFrom(Scheduler::Time now) override;
  std::optional<bool> MainWindowActive() const override { return active_; }
  void EntryDone();
  void Report(const char* what);

  std::unique_ptr<WebScene> scene_;
  double started_ = 0;       // the page's clock when the form was attached
  std::int64_t offset_ = 0;  // where the timers' clock stood when real time took it over
  std::optional<std::int64_t> seed_;
  bool paintRequested_ = false;
  bool changedSinceLook_ = false;  // the game changed something the scene has not looked at
  bool active_ = true;
  Ref<TLabel> pressedLabel_;
  IWebScriptedPlay* script_ = nullptr;
};

template <class Entry>
void WebBackend::Enter(Entry&& entry) {
  ++entries_;
  try {
    {
      DeletionScope scope;
      entry();
    }
    DeletionScope::ReleasePending();
  } catch (const std::exception& error) {
    DeletionScope::ReleasePending();
    ShowException(error.what());
  } catch (...) {
    DeletionScope::ReleasePending();
    ShowException(std::string());
  }
  EntryDone();
}

}  // namespace vesk
