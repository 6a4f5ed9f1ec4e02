#include "platform/qt/QtBackend.h"

#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <ctime>

#include "platform/qt/SceneWidget.h"
#include "platform/qt/Startup.h"

namespace vesk {
namespace {

const QString kTitle = QStringLiteral("VeskGame");

QString ToQString(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

QtBackend::QtBackend() = default;

QtBackend::~QtBackend() {
  PlatformServices& services = Services();
  if (&services.Dialogs() == this) services.Install(nullptr, nullptr, nullptr, nullptr, nullptr);
  Detach();
  timers_.clear();
  retired_.clear();
}

void QtBackend::Install() { Services().Install(this, this, this, this, this); }

SceneWidget& QtBackend::Attach(TForm& form) {
  Detach();
  form_.Reset(&form);
  closing_ = false;
  window_ = std::make_unique<SceneWidget>(form, *this);
  // move() places the frame, so the title bar is what stays on the screen.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    window_->move(WindowPosition(window_->frameGeometry().size(), screen->availableGeometry()));

  // The window's timers run from now on, each from the start of its interval.
  for (int i = 0; i < form.ComponentCount(); ++i)
    if (auto* timer = dynamic_cast<TTimer*>(form.Components(i))) TimerChanged(*timer);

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
  if (window_) {
    window_->hide();
    window_.reset();
  }
  form_.Reset(nullptr);
  down_.clear();
  pressed_.clear();
}

void QtBackend::Flush() {
  if (!dirty_ || !window_) return;
  dirty_ = false;
  window_->update();
}

// ---- Boxes ---------------------------------------------------------------------
//
// A box runs Qt's nested loop. Its window takes the activation from the main
// window, which stops the game clock through the form's own handlers, while
// the other timers go on ticking inside the box's loop.

void QtBackend::ShowMessage(const std::string& text) {
  Flush();
  QMessageBox box(QMessageBox::NoIcon, kTitle, ToQString(text), QMessageBox::Ok, window_.get());
  box.exec();
}

bool QtBackend::InputQuery(const std::string& caption, const std::string& prompt, std::string& value) {
  Flush();
  bool ok = false;
  const QString text = QInputDialog::getText(window_.get(), ToQString(caption), ToQString(prompt), QLineEdit::Normal,
                                             ToQString(value), &ok);
  if (ok) value = text.toStdString();
  return ok;
}

bool QtBackend::Confirm(const std::string& question) {
  Flush();
  QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), ToQString(question),
                  QMessageBox::Yes | QMessageBox::No, window_.get());
  box.setDefaultButton(QMessageBox::Yes);
  return box.exec() == QMessageBox::Yes;
}

void QtBackend::ShowException(const std::string& message) {
  Flush();
  QMessageBox::critical(window_.get(), kTitle, ToQString(message));
}

// ---- Keys ------------------------------------------------------------------------

std::int16_t QtBackend::GetAsyncKeyState(int virtualKey) {
  std::uint16_t state = 0;
  if (down_.count(virtualKey)) state |= 0x8000;
  if (pressed_.erase(virtualKey)) state |= 0x0001;
  return static_cast<std::int16_t>(state);
}

void QtBackend::KeyDown(std::uint16_t key, bool autoRepeat) {
  if (key != 0) {
    // A repeat also says the key is still held (after a box took the
    // activation, the first sign of a held key is its next repeat).
    down_.insert(key);
    if (!autoRepeat) pressed_.insert(key);
  }
  if (closing_) return;
  Enter([this, key] {
    TForm* form = form_.get();
    if (!form) return;
    std::uint16_t code = key;
    form->OnKeyDown(form, code, 0);
  });
}

void QtBackend::KeyUp(std::uint16_t key, bool autoRepeat) {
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
  if (closing_) return;
  Ref<TLabel> target(&label);
  Enter([target] {
    if (TLabel* clicked = target.get()) clicked->OnClick(clicked);
  });
}

void QtBackend::WindowActivationChanged(bool active) {
  // Releases that happen while another window is active never reach us.
  if (!active) down_.clear();
  if (closing_) return;
  Enter([this, active] {
    TForm* form = form_.get();
    if (!form) return;
    if (active)
      form->OnActivate(form);
    else
      form->OnDeactivate(form);
  });
}

void QtBackend::ApplicationActivationChanged(bool active) {
  applicationActive_ = active;
  if (!active) down_.clear();
  if (closing_) return;
  Enter([this, active] {
    TForm* form = form_.get();
    if (!form) return;
    for (int i = 0; i < form->ComponentCount(); ++i) {
      auto* events = dynamic_cast<TApplicationEvents*>(form->Components(i));
      if (!events) continue;
      if (active)
        events->OnActivate(events);
      else
        events->OnDeactivate(events);
    }
  });
}

// ---- Clock and timers ----------------------------------------------------------------

std::int64_t QtBackend::SeedSeconds() { return static_cast<std::int64_t>(std::time(nullptr)); }

QTimer& QtBackend::QtTimer(TTimer& timer) {
  auto it = timers_.find(&timer);
  if (it != timers_.end()) return *it->second;
  QTimerPtr qtimer(new QTimer());
  // A coarse timer of 91 ms fires about every 88 ms; the game clock needs its interval.
  qtimer->setTimerType(Qt::PreciseTimer);
  Ref<TTimer> target(&timer);
  QObject::connect(qtimer.get(), &QTimer::timeout, qtimer.get(), [this, target] {
    if (closing_) return;
    struct Ticking {
      QtBackend& backend;
      explicit Ticking(QtBackend& b) : backend(b) { ++backend.ticking_; }
      ~Ticking() {
        if (--backend.ticking_ == 0) backend.retired_.clear();
      }
    } ticking(*this);
    Enter([target] {
      if (TTimer* timer = target.get()) timer->Fire();
    });
  });
  return *timers_.emplace(&timer, std::move(qtimer)).first->second;
}

void QtBackend::TimerChanged(TTimer& timer) {
  QTimer& qtimer = QtTimer(timer);
  if (timer.Enabled() && timer.Interval() > 0 && !timer.Destroyed())
    qtimer.start(timer.Interval());
  else
    qtimer.stop();
}

void QtBackend::TimerDestroyed(TTimer& timer) {
  auto it = timers_.find(&timer);
  if (it == timers_.end()) return;
  it->second->stop();
  if (ticking_ > 0) retired_.push_back(std::move(it->second));
  timers_.erase(it);
}

const QTimer* QtBackend::QtTimerFor(const TTimer* timer) const {
  auto it = timers_.find(timer);
  return it == timers_.end() ? nullptr : it->second.get();
}

// ---- Window --------------------------------------------------------------------------

void QtBackend::CloseMainWindow() {
  // Nothing more reaches the game once it asked to close.
  closing_ = true;
  for (auto& [timer, qtimer] : timers_) qtimer->stop();
  if (!window_) return;
  QWidget* window = window_.get();
  QMetaObject::invokeMethod(
      window, [window] { window->close(); }, Qt::QueuedConnection);
}

}  // namespace vesk
