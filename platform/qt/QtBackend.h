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
#pragma once

#include <QMetaObject>
#include <QTimer>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "platform/Classes.h"
#include "platform/Controls.h"
#include "platform/Services.h"
#include "platform/Timer.h"

namespace vesk {

class SceneWidget;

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

class QtBackend final : public IDialogs,
                        public IKeyboard,
                        public IClock,
                        public ITimerHost,
                        public IWindowHost,
                        public ISceneInput {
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

  // IDialogs
  void ShowMessage(const std::string& text) override;
  bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) override;
  bool Confirm(const std::string& question) override;
  void ShowException(const std::string& message) override;

  // IKeyboard
  std::int16_t GetAsyncKeyState(int virtualKey) override;

  // IClock
  std::int64_t SeedSeconds() override;

  // ITimerHost
  void TimerChanged(TTimer& timer) override;
  void TimerDestroyed(TTimer& timer) override;
  // The Qt timer that runs `timer`, or null (also once the timer is gone).
  const QTimer* QtTimerFor(const TTimer* timer) const;

  // IWindowHost
  void CloseMainWindow() override;
  void Invalidate() override { dirty_ = true; }

  // ISceneInput
  void KeyDown(std::uint16_t key, bool autoRepeat) override;
  void KeyUp(std::uint16_t key, bool autoRepeat) override;
  void LabelClicked(TLabel& label) override;
  void WindowActivationChanged(bool active) override;

  // Runs one entry from Qt into the game: inside a deletion scope, then
  // releases what was destroyed and repaints when something changed.
  template <class Entry>
  void Enter(Entry&& entry);

 private:
  using QTimerPtr = std::unique_ptr<QTimer>;

  QTimer& QtTimer(TTimer& timer);
  void ApplicationActivationChanged(bool active);
  // Schedules a repaint when the scene changed since the last one.
  void Flush();

  std::unique_ptr<SceneWidget> window_;
  Ref<TForm> form_;
  QMetaObject::Connection applicationState_;
  bool applicationActive_ = false;
  std::map<const TTimer*, QTimerPtr> timers_;
  // Timers whose model timer went while a tick was running (perhaps their
  // own): deleted once no tick runs any more.
  std::vector<QTimerPtr> retired_;
  int ticking_ = 0;
  std::set<int> down_;     // keys held now
  std::set<int> pressed_;  // keys pressed since their last query
  bool dirty_ = true;
  bool closing_ = false;
};

template <class Entry>
void QtBackend::Enter(Entry&& entry) {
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
    Flush();
    throw;
  }
  Flush();
}

}  // namespace vesk
