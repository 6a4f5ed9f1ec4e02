#include "platform/qt/QtBackend.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QGuiApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <algorithm>
#include <climits>
#include <ctime>
#include <utility>

#include "platform/Recording.h"
#include "platform/qt/SceneWidget.h"
#include "platform/qt/Startup.h"
#include "platform/qt/WindowControls.h"
#include "shell/Comforts.h"
#include "shell/PadMap.h"

namespace vesk {
namespace {

const QString kTitle = QStringLiteral("VeskGame");

QString ToQString(const std::string& text) { return QString::fromStdString(text); }

shell::KeyEvent BoxKeyEvent(const QKeyEvent& key) {
  shell::Key name = shell::Key::Other;
  switch (key.key()) {
    case Qt::Key_Q:
      name = shell::Key::Q;
      break;
    case Qt::Key_Up:
      name = shell::Key::Up;
      break;
    case Qt::Key_Down:
      name = shell::Key::Down;
      break;
    default:
      break;
  }
  const Qt::KeyboardModifiers modifiers = key.modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
  return {name,
          modifiers == Qt::NoModifier        ? shell::Modifiers::None
          : modifiers == Qt::ControlModifier ? shell::Modifiers::Control
                                             : shell::Modifiers::Other,
          key.type() == QEvent::KeyPress, key.isAutoRepeat()};
}

// The keys of a player's box, from every widget while it is open (its
// edit, its buttons, a completion list): see shell::BoxKeys. Up and Down
// step a number in an edit.
class BoxKeyWatch final : public QObject {
 public:
  explicit BoxKeyWatch(std::function<void()> quit) : quit_(std::move(quit)) { qApp->installEventFilter(this); }
  ~BoxKeyWatch() override { qApp->removeEventFilter(this); }

  // The game's codes of the keys down when the box opened that went up in it.
  std::set<std::uint16_t> ReleasedStale() const {
    std::set<std::uint16_t> codes;
    for (const int key : keys_.ReleasedStale()) {
      const QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
      if (const std::uint16_t code = SceneWidget::VirtualKeyOf(release)) codes.insert(code);
    }
    return codes;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    if (!watched->isWidgetType()) return false;
    const auto& key = static_cast<const QKeyEvent&>(*event);
    const shell::KeyEvent named = BoxKeyEvent(key);
    switch (keys_.Key(key.key(), named)) {
      case shell::BoxKeys::Verdict::Drop:
        return true;
      case shell::BoxKeys::Verdict::Quit:
        if (quit_) quit_();
        return true;
      case shell::BoxKeys::Verdict::Box:
        break;
    }
    if (named.pressed && named.modifiers == shell::Modifiers::None &&
        (named.key == shell::Key::Up || named.key == shell::Key::Down)) {
      if (auto* edit = qobject_cast<QLineEdit*>(watched); edit && !edit->isReadOnly()) {
        if (const auto stepped =
                shell::SteppedNumber(edit->text().toStdString(), named.key == shell::Key::Up ? 1 : -1)) {
          edit->setText(QString::fromStdString(*stepped));
          edit->selectAll();
          return true;
        }
      }
    }
    return false;
  }

 private:
  std::function<void()> quit_;
  shell::BoxKeys keys_;
};

// Enter on a completion list takes the completion and accepts the box at
// once, as Enter in the edit does.
class AcceptOnEnter final : public QObject {
 public:
  AcceptOnEnter(QCompleter& completer, QLineEdit& edit, QDialog& box)
      : QObject(&box), completer_(completer), edit_(edit), box_(box) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<const QKeyEvent&>(*event).key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    QAbstractItemView* list = completer_.popup();
    if (const QModelIndex chosen = list->currentIndex(); chosen.isValid())
      edit_.setText(chosen.data(completer_.completionRole()).toString());
    list->hide();
    box_.accept();
    return true;
  }

 private:
  QCompleter& completer_;
  QLineEdit& edit_;
  QDialog& box_;
};

}  // namespace

// One box's time on the screen. As in vesk-sim, a box takes the activation
// from the main window as it opens and gives it back as it closes, at those
// very instants of the timers' clock; the window's own activation events
// meanwhile are left out. The ghosts' clocks run on while it is open.
class QtBackend::Box {
 public:
  // `box`: the player's box (none for a script's), closed by Ctrl+Q as the
  // window is.
  Box(QtBackend& backend, QWidget* box) : backend_(backend) {
    if (box && !backend_.Scripted())
      keys_.emplace([this, box = QPointer<QWidget>(box)] {
        if (box) box->close();
        backend_.QuitFromBox();
      });
    backend_.BoxOpens(backend_.Scripted());
    backend_.ArmClock();
  }
  ~Box() { Close(IRecordingSink::Answer::Closed); }
  Box(const Box&) = delete;
  Box& operator=(const Box&) = delete;

  void Close(IRecordingSink::Answer answer, const std::string& text = std::string()) {
    if (closed_) return;
    closed_ = true;
    if (keys_) {
      // A key tapped into the box has had its step: its press is not
      // counted again once the box has gone.
      for (const std::uint16_t code : keys_->ReleasedStale()) backend_.pressed_.erase(code);
      keys_.reset();
    }
    backend_.BoxCloses(backend_.Scripted(), backend_.Elapsed(), answer, text);
    backend_.ArmClock();
    backend_.QuitIfAsked();
  }

 private:
  QtBackend& backend_;
  std::optional<BoxKeyWatch> keys_;
  bool closed_ = false;
};

QtBackend::QtBackend() {
  // A coarse timer of 91 ms fires about every 88 ms; the game clock needs its interval.
  clock_.setTimerType(Qt::PreciseTimer);
  clock_.setSingleShot(true);
  QObject::connect(&clock_, &QTimer::timeout, [this] {
    struct Rearm {
      QtBackend& backend;
      ~Rearm() { backend.ArmClock(); }
    } rearm{*this};
    CatchUp();
  });
  present_.setTimerType(Qt::PreciseTimer);
  present_.setSingleShot(true);
  QObject::connect(&present_, &QTimer::timeout, [this] { Flush(); });
}

QtBackend::~QtBackend() {
  PlatformServices& services = Services();
  if (&services.Dialogs() == this) services.Install(nullptr, nullptr, nullptr, nullptr, nullptr);
  Detach();
}

void QtBackend::Install() { Services().Install(this, this, this, this, this); }

SceneWidget& QtBackend::Attach(TForm& form) {
  Detach();
  form_.Reset(&form);
  closing_ = false;
  window_ = std::make_unique<SceneWidget>(form, *this);
  controls_ = std::make_unique<WindowControls>(*window_, *this);
  // At the default scale, centred; move() places the frame, so the title
  // bar is what stays on the screen.
  controls_->Restore(WindowPlacement());

  // The window's timers run from now on, each from the start of its interval.
  AdoptTimers(form);
  elapsed_.start();
  offset_ = 0;
  ArmClock();

  applicationActive_ = QGuiApplication::applicationState() == Qt::ApplicationActive;
  applicationState_ = QObject::connect(qApp, &QGuiApplication::applicationStateChanged, window_.get(),
                                       [this](Qt::ApplicationState state) {
                                         const bool active = state == Qt::ApplicationActive;
                                         if (active != applicationActive_) ApplicationActivationChanged(active);
                                       });
  dirty_ = true;
  return *window_;
}

void QtBackend::Detach() {
  QObject::disconnect(applicationState_);
  clock_.stop();
  present_.stop();
  scheduler_.Clear();
  controls_.reset();
  if (window_) {
    window_->hide();
    window_.reset();
  }
  form_.Reset(nullptr);
  down_.clear();
  pressed_.clear();
  paused_ = false;
  quitAsked_ = false;
}

void QtBackend::Flush() {
  if (!dirty_ || !window_) return;
  if (script_ && shown_.isValid()) {
    // A replay ahead of the screen would send a frame to the window system
    // for every tap; the changes of one refresh go out together instead.
    // The kept frame compares what is drawn now with what it drew last, so
    // a merged frame is the same picture as the frames it stands for.
    const std::int64_t wait = ScriptFrameMilliseconds() - shown_.elapsed();
    if (wait > 0) {
      if (!present_.isActive()) present_.start(static_cast<int>(wait));
      return;
    }
  }
  FlushNow();
}

void QtBackend::FlushNow() {
  present_.stop();
  if (!dirty_ || !window_) return;
  dirty_ = false;
  shown_.start();
  window_->Present();
}

int QtBackend::ScriptFrameMilliseconds() const {
  const QScreen* screen = window_ ? window_->screen() : nullptr;
  const double hertz = screen ? screen->refreshRate() : 0;
  // A screen that gives no rate, or an odd one, is taken to show 60 frames a second.
  if (!(hertz >= 20 && hertz <= 500)) return 16;
  return static_cast<int>(1000 / hertz);
}

void QtBackend::MarkWindowStale() { window_->MarkStale(); }

void QtBackend::EntryDone() {
  if (EntryEnds()) QuitIfAsked();
  Flush();
}

void QtBackend::QuitIfAsked() {
  if (!quitAsked_ || entries_ > 0 || boxes_ > 0) return;
  quitAsked_ = false;
  if (!window_) return;
  QPointer<QWidget> window(window_.get());
  QMetaObject::invokeMethod(
      window_.get(),
      [window] {
        if (window) window->close();
      },
      Qt::QueuedConnection);
}

// ---- Boxes ---------------------------------------------------------------------
//
// A box runs Qt's nested loop, in which the timers' clock goes on.

void QtBackend::ShowMessage(const std::string& text) {
  FlushNow();
  std::optional<QMessageBox> own;
  QMessageBox& box = script_ && window_
                         ? ScriptMessageBox(scriptMessage_, QMessageBox::NoIcon, kTitle, QMessageBox::Ok)
                         : own.emplace(QMessageBox::NoIcon, kTitle, QString(), QMessageBox::Ok, window_.get());
  box.setText(ToQString(text));
  Box open(*this, &box);
  if (messageObserver_) messageObserver_(text);
  if (script_) {
    box.setWindowModality(Qt::NonModal);  // the window can still be closed
    box.show();
    script_->Message(box);
    box.hide();
  } else {
    box.exec();
  }
  open.Close(IRecordingSink::Answer::Closed);
}

bool QtBackend::InputQuery(const std::string& caption, const std::string& prompt, std::string& value) {
  FlushNow();
  std::optional<QInputDialog> own;
  if (script_ && window_ && !scriptInput_) scriptInput_ = new QInputDialog(window_.get());
  QInputDialog& box = script_ && window_ ? *scriptInput_ : own.emplace(window_.get());
  box.setInputMode(QInputDialog::TextInput);
  box.setWindowTitle(ToQString(caption));
  box.setLabelText(ToQString(prompt));
  box.setTextValue(ToQString(value));
  if (completions_ && !script_) {
    const QStringList words = completions_(caption);
    auto* edit = box.findChild<QLineEdit*>();
    if (edit && !words.isEmpty()) {
      auto* completer = new QCompleter(words, &box);
      completer->setCaseSensitivity(Qt::CaseInsensitive);
      edit->setCompleter(completer);
      completer->popup()->installEventFilter(new AcceptOnEnter(*completer, *edit, box));
    }
  }
  Box open(*this, &box);
  std::optional<std::string> answer;
  if (script_) {
    box.setWindowModality(Qt::NonModal);  // the window can still be closed
    box.show();
    answer = script_->Input(box);
    box.hide();
  } else if (box.exec() == QDialog::Accepted) {
    answer = box.textValue().toStdString();
  }
  if (answer) {
    value = *answer;
    open.Close(IRecordingSink::Answer::Reply, *answer);
  } else {
    open.Close(IRecordingSink::Answer::Cancel);
  }
  return answer.has_value();
}

bool QtBackend::Confirm(const std::string& question) {
  FlushNow();
  const QString title = QStringLiteral("Confirm");
  const auto buttons = QMessageBox::Yes | QMessageBox::No;
  std::optional<QMessageBox> own;
  QMessageBox& box = script_ && window_ ? ScriptMessageBox(scriptConfirm_, QMessageBox::Question, title, buttons)
                                        : own.emplace(QMessageBox::Question, title, QString(), buttons, window_.get());
  box.setText(ToQString(question));
  box.setDefaultButton(QMessageBox::Yes);
  Box open(*this, &box);
  bool yes = false;
  if (script_) {
    box.setWindowModality(Qt::NonModal);  // the window can still be closed
    box.show();
    yes = script_->Confirm(box);
    box.hide();
  } else {
    yes = box.exec() == QMessageBox::Yes;
  }
  open.Close(yes ? IRecordingSink::Answer::Yes : IRecordingSink::Answer::No);
  return yes;
}

QMessageBox& QtBackend::ScriptMessageBox(QPointer<QMessageBox>& kept, int icon, const QString& title, int buttons) {
  if (!kept)
    kept = new QMessageBox(static_cast<QMessageBox::Icon>(icon), title, QString(),
                           QMessageBox::StandardButtons(buttons), window_.get());
  return *kept;
}

void QtBackend::ShowException(const std::string& message) {
  FlushNow();
  if (script_) {
    script_->Exception(message);
    return;
  }
  // Like vesk-sim's "error:" line, this box leaves the activation alone.
  ++boxes_;
  QMessageBox box(QMessageBox::Critical, kTitle, ToQString(message), QMessageBox::Ok, window_.get());
  box.exec();
  --boxes_;
  ErrorBoxCloses();
}

// ---- Keys ------------------------------------------------------------------------

std::int16_t QtBackend::GetAsyncKeyState(int virtualKey) { return PollKey(virtualKey); }

void QtBackend::KeyDown(std::uint16_t key, bool autoRepeat) {
  if (Scripted() || paused_) return;
  KeyGoesDown(key, autoRepeat);
}

void QtBackend::KeyUp(std::uint16_t key, bool autoRepeat) {
  if (Scripted() || paused_) return;
  // A repeat comes as a release and a press; only the real release counts.
  KeyGoesUp(key, !autoRepeat);
}

// ---- Mouse and activation ---------------------------------------------------------

void QtBackend::LabelClicked(TLabel& label) {
  if (Scripted() || closing_ || paused_) return;
  LabelClickGoes(label);
}

void QtBackend::WindowActivationChanged(bool active) {
  // A box's own activation changes are the box's; a script has its own.
  if (Scripted() || boxes_ > 0) return;
  ActivationGoes(active, false);
}

void QtBackend::ApplicationActivationChanged(bool active) {
  applicationActive_ = active;
  if (Scripted() || boxes_ > 0) return;
  ActivationGoes(active, true);
}

// ---- Clock and timers ----------------------------------------------------------------

std::int64_t QtBackend::SeedSeconds() {
  if (!seed_) seed_ = static_cast<std::int64_t>(std::time(nullptr));
  return *seed_;
}

std::int64_t QtBackend::Elapsed() const {
  if (paused_) return pausedAt_;
  if (!elapsed_.isValid()) return scheduler_.Now();
  return std::max<std::int64_t>(0, offset_ + elapsed_.elapsed());
}

void QtBackend::RunEntry(const std::function<void()>& entry) { Enter(entry); }

void QtBackend::RealTimeFrom(Scheduler::Time now) { offset_ = elapsed_.isValid() ? now - elapsed_.elapsed() : 0; }

std::optional<bool> QtBackend::MainWindowActive() const {
  if (!window_) return std::nullopt;
  return window_->isActiveWindow();
}

void QtBackend::ArmClock() {
  const std::optional<Scheduler::Time> due = scheduler_.NextDue();
  if (Scripted() || closing_ || paused_ || !form_ || !due) {
    clock_.stop();
    return;
  }
  const std::int64_t wait = std::clamp<std::int64_t>(*due - Elapsed(), 0, INT_MAX);
  clock_.start(static_cast<int>(wait));
}

void QtBackend::TimerChanged(TTimer& timer) {
  scheduler_.Changed(timer);
  ArmClock();
}

void QtBackend::TimerDestroyed(TTimer& timer) {
  scheduler_.Removed(timer);
  ArmClock();
}

void QtBackend::SetPaused(bool paused) {
  if (paused == paused_ || Scripted() || closing_ || !form_) return;
  if (paused) {
    // What was due up to this instant happens first; then time stands still.
    CatchUp();
    pausedAt_ = scheduler_.Now();
    paused_ = true;
    // Releases while paused never reach the game; a key still held shows
    // itself again by its next repeat.
    down_.clear();
    pressed_.clear();
  } else {
    paused_ = false;
    // Real time runs on from where the pause left the clock.
    RealTimeFrom(pausedAt_);
  }
  ArmClock();
  if (window_) window_->SetPaused(paused_);
}

// ---- Scripted play ---------------------------------------------------------------------

void QtBackend::BeginScript(IScriptedPlay& play, bool fromStart) {
  ScriptBegins(!fromStart);
  script_ = &play;
}

void QtBackend::EndScript() {
  // A box the activation's handler opens is the player's.
  script_ = nullptr;
  // The replay's last frame is not left waiting for the next refresh.
  if (ScriptEnds()) FlushNow();
}

// ---- Window --------------------------------------------------------------------------

void QtBackend::CloseMainWindow() {
  // Nothing more reaches the game once it asked to close.
  closing_ = true;
  clock_.stop();
  if (!window_) return;
  QWidget* window = window_.get();
  QMetaObject::invokeMethod(
      window, [window] { window->close(); }, Qt::QueuedConnection);
}

}  // namespace vesk
