#include "platform/qt/QtBackend.h"

#include <QCompleter>
#include <QGuiApplication>
#include <QInputDialog>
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

namespace vesk {
namespace {

const QString kTitle = QStringLiteral("VeskGame");

QString ToQString(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// One box's time on the screen. As in vesk-sim, a box takes the activation
// from the main window as it opens and gives it back as it closes, at those
// very instants of the timers' clock; the window's own activation events
// meanwhile are left out. The ghosts' clocks run on while it is open.
class QtBackend::Box {
 public:
  explicit Box(QtBackend& backend) : backend_(backend) {
    backend_.BoxOpens(backend_.Scripted());
    backend_.ArmClock();
  }
  ~Box() { Close(IRecordingSink::Answer::Closed); }
  Box(const Box&) = delete;
  Box& operator=(const Box&) = delete;

  void Close(IRecordingSink::Answer answer, const std::string& text = std::string()) {
    if (closed_) return;
    closed_ = true;
    backend_.BoxCloses(backend_.Scripted(), backend_.Elapsed(), answer, text);
    backend_.ArmClock();
  }

 private:
  QtBackend& backend_;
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
  EntryEnds();
  Flush();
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
  Box open(*this);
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
    }
  }
  Box open(*this);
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
  Box open(*this);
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
  // The timers due before the key came fire first, with the keys as they were.
  CatchUp();
  PressKey(key, autoRepeat);
  if (closing_ || !form_) return;
  if (recorder_) recorder_->KeyDown(scheduler_.Now(), key);
  Enter([this, key] {
    TForm* form = form_.get();
    if (!form) return;
    std::uint16_t code = key;
    form->OnKeyDown(form, code, 0);
  });
}

void QtBackend::KeyUp(std::uint16_t key, bool autoRepeat) {
  if (Scripted() || paused_) return;
  CatchUp();
  // A repeat comes as a release and a press; only the real release counts.
  if (key != 0 && !autoRepeat) down_.erase(key);
  if (closing_) return;
  Enter([this, key] {
    TForm* form = form_.get();
    if (!form) return;
    std::uint16_t code = key;
    form->OnKeyUp(form, code, 0);
  });
}

// ---- Mouse and activation ---------------------------------------------------------

void QtBackend::LabelClicked(TLabel& label) {
  if (Scripted() || closing_ || paused_) return;
  Ref<TLabel> target(&label);
  CatchUp();
  if (!target) return;
  if (recorder_) recorder_->Click(scheduler_.Now(), target->Name());
  Enter([target] {
    if (TLabel* clicked = target.get()) clicked->OnClick(clicked);
  });
}

void QtBackend::WindowActivationChanged(bool active) {
  // A box's own activation changes are the box's; a script has its own.
  if (Scripted() || boxes_ > 0) return;
  // Releases that happen while another window is active never reach us.
  if (!active) down_.clear();
  if (closing_ || !form_) return;
  CatchUp();
  if (recorder_) recorder_->Activation(scheduler_.Now(), active);
  Enter([this, active] { FormActivation(active); });
}

void QtBackend::ApplicationActivationChanged(bool active) {
  applicationActive_ = active;
  if (Scripted() || boxes_ > 0) return;
  if (!active) down_.clear();
  if (closing_ || !form_) return;
  CatchUp();
  if (recorder_) recorder_->Activation(scheduler_.Now(), active);
  Enter([this, active] { ApplicationActivation(active); });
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

void QtBackend::CatchUp() {
  if (Scripted() || closing_ || !form_) return;
  MoveClockTo(Elapsed(), [this](auto&& entry) { Enter(std::forward<decltype(entry)>(entry)); });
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
    offset_ = elapsed_.isValid() ? pausedAt_ - elapsed_.elapsed() : 0;
  }
  ArmClock();
  if (window_) window_->SetPaused(paused_);
}

// ---- Scripted play ---------------------------------------------------------------------

void QtBackend::BeginScript(IScriptedPlay& play, bool fromStart) {
  if (!fromStart) CatchUp();
  script_ = &play;
  down_.clear();
  pressed_.clear();
  ArmClock();
}

void QtBackend::EndScript() {
  if (!script_) return;
  script_ = nullptr;
  down_.clear();
  pressed_.clear();
  // Real time runs on from where the script left the clock.
  offset_ = elapsed_.isValid() ? scheduler_.Now() - elapsed_.elapsed() : 0;
  if (window_ && form_ && !closing_) {
    const bool active = window_->isActiveWindow();
    Enter([this, active] { FormActivation(active); });
  }
  ArmClock();
  // The replay's last frame is not left waiting for the next refresh.
  FlushNow();
}

void QtBackend::AdvanceTo(Scheduler::Time target) {
  if (closing_) return;
  Enter([this, target] { scheduler_.AdvanceTo(target); });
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
