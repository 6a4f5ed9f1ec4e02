// The Qt backend: the real window, boxes, key state, clock and timers.
//
// This is the one place where the game meets Qt, and the meeting is narrow.
// The game reaches Qt only through the platform services (IDialogs,
// IKeyboard, IClock, ITimerHost, IWindowHost), which QtBackend implements.
// Qt reaches the game only through the entries below: key presses and
// releases, clicks on labels, activation changes and timer ticks. Each entry
// runs inside a DeletionScope, so a handler may destroy any object, and the
// window is repainted after an entry that changed something. The scene
// widget only reads the model to draw it and reports what the player did.
//
// The game's timers run on one Scheduler, as in vesk-sim; one precise Qt
// timer advances it by the real time since the window was attached, armed
// for the next time a timer is due. Before any input reaches the game the
// clock is brought up to the real time, so timers and input meet in the
// same order here as in a script. A recording (Recorder) hears all of it;
// a replay takes the clock, the keys and the boxes over (IScriptedPlay).
#pragma once

#include <QElapsedTimer>
#include <QMetaObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/BackendCore.h"
#include "platform/Classes.h"
#include "platform/Controls.h"
#include "platform/Scheduler.h"
#include "platform/Services.h"
#include "platform/Timer.h"

class QInputDialog;
class QMessageBox;

namespace vesk {

class IRecordingSink;
class SceneWidget;
class WindowControls;

// What the window reports; the backend turns it into calls on the model.
class ISceneInput {
 public:
  virtual ~ISceneInput() = default;
  // `key` is the virtual-key code, 0 for a key the game has no code for.
  virtual void KeyDown(std::uint16_t key, bool autoRepeat) = 0;
  virtual void KeyUp(std::uint16_t key, bool autoRepeat) = 0;
  virtual void LabelClicked(TLabel& label) = 0;
  virtual void WindowActivationChanged(bool active) = 0;
};

// A script playing in the window: it answers the boxes, each on the screen
// while it is asked. Each call returns once the box is to close.
class IScriptedPlay {
 public:
  virtual ~IScriptedPlay() = default;
  virtual void Message(QMessageBox& box) = 0;
  // The text to close the box with OK, or none for Cancel.
  virtual std::optional<std::string> Input(QInputDialog& box) = 0;
  virtual bool Confirm(QMessageBox& box) = 0;
  // An exception reached the loop.
  virtual void Exception(const std::string& message) = 0;
};

class QtBackend final : public IDialogs,
                        public IKeyboard,
                        public IClock,
                        public ITimerHost,
                        public IWindowHost,
                        public ISceneInput,
                        public BackendCore {
 public:
  // Needs a QApplication.
  QtBackend();
  ~QtBackend() override;
  QtBackend(const QtBackend&) = delete;
  QtBackend& operator=(const QtBackend&) = delete;

  // Installs this backend as the platform's services (removed again when
  // the backend is destroyed).
  void Install();

  // Builds the main window over `form` (caption, client size, centred) and
  // takes over the form's timers and activation events. Call show() on the
  // result to put it on the screen.
  SceneWidget& Attach(TForm& form);
  // Closes and drops the window; the form may be destroyed afterwards.
  void Detach();
  SceneWidget* Window() const { return window_.get(); }
  // The window's own keys (scale, fullscreen, pause, help, quit).
  WindowControls* Controls() const { return controls_.get(); }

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

  // The one Qt timer that runs the game's timers.
  const QTimer& ClockTimer() const { return clock_; }
  // Milliseconds since the window was attached.
  std::int64_t Elapsed() const override;

  // IWindowHost
  void CloseMainWindow() override;
  void Invalidate() override {
    dirty_ = true;
    if (window_) MarkWindowStale();
  }

  // ISceneInput
  void KeyDown(std::uint16_t key, bool autoRepeat) override;
  void KeyUp(std::uint16_t key, bool autoRepeat) override;
  void LabelClicked(TLabel& label) override;
  void WindowActivationChanged(bool active) override;

  // Told the text of every message box of the game as it opens.
  using MessageObserver = std::function<void(const std::string& text)>;
  void SetMessageObserver(MessageObserver observer) { messageObserver_ = std::move(observer); }
  // The completions an input box with this caption offers while the player
  // types (none: no completer); its caption, prompt and value stay the game's.
  using Completions = std::function<QStringList(const std::string& caption)>;
  void SetCompletions(Completions completions) { completions_ = std::move(completions); }

  // A script takes over: the player's keys, clicks and activation changes
  // no longer reach the game, the timers' clock moves only by AdvanceTo,
  // the key state only by the calls below, and `play` answers the boxes.
  // `fromStart`: the script begins where the window began, before the
  // event loop ran: the clock at 0 and every timer at the start of its
  // interval, as vesk-sim begins (no real time is caught up).
  void BeginScript(IScriptedPlay& play, bool fromStart = false);
  // The player takes over again, from the real time on.
  void EndScript();

  // The player's pause: every clock of the game stands still (no game time
  // passes, so a recording writes nothing for it), and keys and clicks do
  // not reach the game until it goes on. Not while a script plays.
  void SetPaused(bool paused);
  bool Paused() const { return paused_; }

  // Runs one entry from Qt into the game: inside a deletion scope, then
  // releases what was destroyed and repaints when something changed.
  template <class Entry>
  void Enter(Entry&& entry);

 private:
  class Box;
  void RunEntry(const std::function<void()>& entry) override;
  void ArmClock() override;
  void RealTimeFrom(Scheduler::Time now) override;
  std::optional<bool> MainWindowActive() const override;
  void ApplicationActivationChanged(bool active);
  // Shows what changed in the scene since the last flush, and only that.
  // While a script plays, at most once per refresh of the screen: the rest
  // is shown by the next one, merged (see ScriptFrameMilliseconds).
  void Flush();
  // The same, at once.
  void FlushNow();
  // The least real time between two frames a script shows.
  int ScriptFrameMilliseconds() const;
  // The box of this kind a script answers: made once, on the main window,
  // and shown again for each box of its kind, so that a replay does not
  // make and map a native window per box (a player's boxes are made each
  // time, as Qt's own dialogs are).
  QMessageBox& ScriptMessageBox(QPointer<QMessageBox>& kept, int icon, const QString& title, int buttons);
  void MarkWindowStale();
  void EntryDone();
  // Ctrl+Q in a player's box: the window closes, as by its close button,
  // once the game's handler that asked the box has returned.
  void QuitFromBox() { quitAsked_ = true; }
  void QuitIfAsked();

  std::unique_ptr<SceneWidget> window_;
  std::unique_ptr<WindowControls> controls_;
  QMetaObject::Connection applicationState_;
  bool applicationActive_ = false;
  QTimer clock_;
  QTimer present_;       // shows a script's merged frames
  QElapsedTimer shown_;  // real time since a script's last frame was shown
  QElapsedTimer elapsed_;
  std::int64_t offset_ = 0;  // where the timers' clock stood when real time took it over
  std::optional<std::int64_t> seed_;
  bool dirty_ = true;
  bool paused_ = false;
  bool quitAsked_ = false;
  std::int64_t pausedAt_ = 0;  // the timers' clock while paused
  IScriptedPlay* script_ = nullptr;
  MessageObserver messageObserver_;
  QPointer<QMessageBox> scriptMessage_, scriptConfirm_;  // children of window_
  QPointer<QInputDialog> scriptInput_;
  Completions completions_;
};

template <class Entry>
void QtBackend::Enter(Entry&& entry) {
  ++entries_;
  try {
    {
      DeletionScope scope;
      entry();
    }
    DeletionScope::ReleasePending();
  } catch (...) {
    // The application shows the error and the game goes on from where the
    // handler stopped; what it changed so far is still drawn.
    DeletionScope::ReleasePending();
    EntryDone();
    throw;
  }
  EntryDone();
}

}  // namespace vesk
