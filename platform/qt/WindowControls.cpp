/*
 * Turns key and window events into changes of scale, fullscreen and pause for the game's window.
 * Keys caught by the event filter and the public zoom, pause and box calls go to comforts_, which
 * acts back on the window through the private ComfortHost overrides. The chosen scale and the
 * filling flag live in the window's WindowScale; this object keeps the position to return to after
 * fullscreen. Restore runs before the window is shown, when its frame is not yet known, so the
 * first Show event has the scale checked again.
 */
#include "platform/qt/WindowControls.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>

#include "platform/qt/QtBackend.h"
#include "platform/qt/SceneWidget.h"
#include "platform/qt/Startup.h"
#include "shell/Scaling.h"

namespace vesk {
namespace {

const QString kTitle = QStringLiteral("VeskGame");

// Keys without a name here still go on to comforts_, as Other.
shell::Key ShellKeyOf(int key) {
  switch (key) {
    case Qt::Key_Q:
      return shell::Key::Q;
    case Qt::Key_N:
      return shell::Key::N;
    case Qt::Key_Plus:
      return shell::Key::Plus;
    case Qt::Key_Equal:
      return shell::Key::Equal;
    case Qt::Key_Minus:
      return shell::Key::Minus;
    case Qt::Key_0:
      return shell::Key::Zero;
    case Qt::Key_F1:
      return shell::Key::F1;
    case Qt::Key_F2:
      return shell::Key::F2;
    case Qt::Key_F11:
      return shell::Key::F11;
    case Qt::Key_Escape:
      return shell::Key::Escape;
    case Qt::Key_P:
      return shell::Key::P;
    case Qt::Key_Pause:
      return shell::Key::Pause;
    case Qt::Key_Space:
      return shell::Key::Space;
    default:
      return shell::Key::Other;
  }
}

shell::KeyEvent ShellKeyEvent(const QKeyEvent& key) {
  // Shift and the keypad flag are dropped, so a plus typed with Shift or on the keypad counts as a
  // plain one, and Ctrl+Shift counts as Control. Whatever else remains, such as Alt or Ctrl+Alt,
  // becomes Other.
  const Qt::KeyboardModifiers modifiers = key.modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
  return {ShellKeyOf(key.key()),
          modifiers == Qt::NoModifier        ? shell::Modifiers::None
          : modifiers == Qt::ControlModifier ? shell::Modifiers::Control
                                             : shell::Modifiers::Other,
          key.type() == QEvent::KeyPress, key.isAutoRepeat()};
}

// The window's own boxes stop the game as P does while they are read; a
// pause the player made stays.
class PauseWhileOpen {
 public:
  // own_ is read before the pause is set: it tells a pause made here from one already in force,
  // which the destructor must leave alone.
  explicit PauseWhileOpen(QtBackend& backend) : backend_(backend), own_(!backend.Paused()) {
    if (own_) backend_.SetPaused(true);
  }
  ~PauseWhileOpen() {
    if (own_) backend_.SetPaused(false);
  }
  PauseWhileOpen(const PauseWhileOpen&) = delete;
  PauseWhileOpen& operator=(const PauseWhileOpen&) = delete;

 private:
  QtBackend& backend_;
  bool own_;
};

}  // namespace

WindowControls::WindowControls(SceneWidget& window, QtBackend& backend) : window_(window), backend_(backend) {
  // The window must outlive this object, because the destructor calls it once more to take the
  // filter off.
  window_.installEventFilter(this);
}

WindowControls::~WindowControls() { window_.removeEventFilter(this); }

QScreen* WindowControls::Screen() const {
  if (QScreen* screen = window_.screen()) return screen;
  return QGuiApplication::primaryScreen();
}

QSize WindowControls::Room() const {
  const QScreen* screen = Screen();
  // With no screen to measure, the room is exactly the scene at scale 1.
  if (!screen) return window_.Scale().Scene();
  // Qt's geometry is in logical pixels, the scale counts device pixels: 1280 x 680 logical at a
  // ratio of 1.5 gives room for 1920 x 1020.
  const double ratio = window_.devicePixelRatioF();
  // The frame (title bar, borders) needs its room too, once the window has one.
  const QSize frame = window_.frameGeometry().size() - window_.geometry().size();
  const QSize available = screen->availableGeometry().size() - frame;
  return {static_cast<int>(available.width() * ratio), static_cast<int>(available.height() * ratio)};
}

int WindowControls::DefaultScaleNow() const {
  return vesk::DefaultScale(window_.Scale().Scene(), Room(), window_.devicePixelRatioF());
}

int WindowControls::LargestScaleNow() const { return LargestFittingScale(window_.Scale().Scene(), Room()); }

void WindowControls::SetScale(int scale) {
  // A filling scene takes its scale from the widget's size, so the stored scale stays untouched
  // for the return from fullscreen.
  if (window_.Scale().Filling()) return;
  if (scale == window_.Scale().Scale()) return;
  // Read before ApplyScale, which may change the frame's geometry.
  const QPoint position = window_.frameGeometry().topLeft();
  window_.Scale().SetScale(scale);
  window_.ApplyScale();
  // The title bar stays where it was, as long as the window still fits there.
  if (const QScreen* screen = Screen()) {
    const QRect available = screen->availableGeometry();
    QPoint place = position;
    const QSize frame = window_.frameGeometry().size();
    // The inner min pulls the frame in from the right, the outer max has the last word at the
    // left. On an area 0 to 1919, a frame 800 wide at 1500 moves to 1120; one 2000 wide would get
    // -80 and is put at 0, so its top left stays visible.
    place.setX(std::max(available.left(), std::min(place.x(), available.right() + 1 - frame.width())));
    place.setY(std::max(available.top(), std::min(place.y(), available.bottom() + 1 - frame.height())));
    window_.move(place);
  }
}

void WindowControls::ZoomIn() { comforts_.Perform(shell::Comfort::ZoomIn); }

void WindowControls::ZoomOut() { comforts_.Perform(shell::Comfort::ZoomOut); }

void WindowControls::ZoomReset() { comforts_.Perform(shell::Comfort::ZoomReset); }

void WindowControls::SetFullScreen(bool fullScreen) {
  if (fullScreen == window_.Scale().Filling()) return;
  if (fullScreen) {
    normalPosition_ = window_.frameGeometry().topLeft();
    havePosition_ = true;
    // A place left from an earlier fullscreen must not be used when this one is entered while the
    // window is hidden.
    normalClient_.reset();
    if (window_.isVisible()) normalClient_ = window_.geometry().topLeft();
    // Set before Qt is asked for the new state, so that the WindowStateChange branch of
    // eventFilter finds both already equal and does nothing.
    window_.Scale().SetFilling(true);
    // Qt holds a widget within its minimum and maximum size, so limits made for the normal window
    // would keep it from covering the screen.
    window_.setMinimumSize(0, 0);
    window_.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // The whole screen also where no window manager sees to it.
    if (const QScreen* screen = Screen()) window_.setGeometry(screen->geometry());
    // showFullScreen would also show a hidden window; setting the state alone lets Restore choose
    // fullscreen before the first show.
    if (window_.isVisible())
      window_.showFullScreen();
    else
      window_.setWindowState(window_.windowState() | Qt::WindowFullScreen);
  } else {
    window_.Scale().SetFilling(false);
    if (window_.isVisible())
      window_.showNormal();
    else
      window_.setWindowState(window_.windowState() & ~Qt::WindowFullScreen);
    window_.ApplyScale();
    // normalClient_ excludes the frame and so goes to QWindow::setPosition, which does too.
    // QWidget::move places the frame instead; given the client's point, it would shift the window
    // down by the title bar's height.
    if (normalClient_ && window_.windowHandle())
      window_.windowHandle()->setPosition(*normalClient_);
    else if (havePosition_)
      window_.move(normalPosition_);
  }
  window_.update();
}

void WindowControls::TogglePause() { comforts_.Perform(shell::Comfort::Pause); }

void WindowControls::ShowHelp() { comforts_.Perform(shell::Comfort::Help); }

void WindowControls::ShowScores() { comforts_.Perform(shell::Comfort::Scores); }

void WindowControls::SetScoreText(std::function<QString()> text) {
  // An empty function is passed on as an empty one. Wrapped in the lambda it would look set, and
  // calling it would throw std::bad_function_call.
  comforts_.SetScoreText(text ? std::function<std::string()>([text = std::move(text)] { return text().toStdString(); })
                              : std::function<std::string()>());
}

bool WindowControls::Paused() const { return backend_.Paused(); }

void WindowControls::SetPaused(bool paused) { backend_.SetPaused(paused); }

bool WindowControls::FullScreen() const { return window_.Scale().Filling(); }

int WindowControls::Scale() const { return window_.Scale().Scale(); }

void WindowControls::Quit() { window_.close(); }

void WindowControls::NewGame() {
  if (newGame_) newGame_();
}

void WindowControls::ShowHelpBox(const std::string& text) {
  // Declared before the box and so destroyed after it: the game goes on only once the box is gone.
  const PauseWhileOpen pause(backend_);
  QMessageBox box(QMessageBox::Information, kTitle, QString::fromStdString(text), QMessageBox::Ok, &window_);
  box.setWindowTitle(QStringLiteral("VeskGame: controls"));
  box.exec();
}

void WindowControls::ShowScoreBox(const std::string& text) {
  const PauseWhileOpen pause(backend_);
  QMessageBox box(QMessageBox::Information, QStringLiteral("VeskGame: high scores"), QString::fromStdString(text),
                  QMessageBox::Ok, &window_);
  // The table's columns line up in a fixed-pitch face.
  box.setTextFormat(Qt::PlainText);
  QFont fixed = box.font();
  fixed.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
  fixed.setStyleHint(QFont::Monospace);
  box.setFont(fixed);
  box.exec();
}

void WindowControls::Restore(const WindowPlacement& placement) {
  WindowScale& scale = window_.Scale();
  const int largest = LargestScaleNow();
  // The scale comes first because ApplyScale settles the size from which the centred position is
  // worked out.
  scale.SetScale(shell::RestoredScale(placement.scale, largest, DefaultScaleNow()));
  window_.ApplyScale();
  const QScreen* screen = Screen();
  QPoint position = screen ? WindowPosition(window_.frameGeometry().size(), screen->availableGeometry())
                           : window_.frameGeometry().topLeft();
  if (placement.placed) {
    // Only where the title bar can still be reached.
    for (const QScreen* each : QGuiApplication::screens()) {
      // The point tested lies 8 pixels inside the frame's corner. With an area starting at (0, 0),
      // a frame saved at (-5, -5) still passes as (3, 3); on a single screen 1920 wide, one saved
      // at x = 1915 tests 1923 and is centred instead.
      if (each->availableGeometry().contains(placement.position + QPoint(8, 8))) {
        position = placement.position;
        break;
      }
    }
  }
  window_.move(position);
  normalPosition_ = position;
  havePosition_ = true;
  // Last, since SetFullScreen records the frame's current place as the one to come back to.
  if (placement.fullScreen) SetFullScreen(true);
}

WindowPlacement WindowControls::Placement() const {
  WindowPlacement placement;
  placement.fullScreen = window_.Scale().Filling();
  placement.scale = window_.Scale().Scale();
  placement.placed = true;
  // In fullscreen the frame stands at the screen's corner, so the place from before is reported
  // instead.
  placement.position = placement.fullScreen && havePosition_ ? normalPosition_ : window_.frameGeometry().topLeft();
  return placement;
}

// Window events are only observed and return false, so the window still handles them. For keys the
// answer of comforts_ decides: true keeps the event from the window.
bool WindowControls::eventFilter(QObject* watched, QEvent* event) {
  if (watched != &window_) return false;
  // Show comes again each time a hidden window returns; shown_ keeps screenChanged from being
  // connected twice.
  if (event->type() == QEvent::Show && !shown_) {
    shown_ = true;
    // On a screen of another scale the same k is another logical size.
    if (QWindow* handle = window_.windowHandle())
      connect(handle, &QWindow::screenChanged, this, [this] {
        if (window_.Scale().Filling()) return;
        // The scale can only shrink here: a window moved to a larger screen keeps its scale.
        window_.Scale().SetScale(std::min(window_.Scale().Scale(), LargestScaleNow()));
        window_.ApplyScale();
      });
    // Only now is the window's frame known: a scale chosen without it may
    // not leave room for the title bar.
    QTimer::singleShot(0, this, [this] {
      if (window_.Scale().Scale() > LargestScaleNow()) SetScale(LargestScaleNow());
    });
    return false;
  }
  if (event->type() == QEvent::WindowStateChange) {
    // The window manager's own fullscreen shows the scene as F11 does.
    const bool fullScreen = window_.isFullScreen();
    if (fullScreen != window_.Scale().Filling()) {
      window_.Scale().SetFilling(fullScreen);
      if (fullScreen) {
        window_.setMinimumSize(0, 0);
        window_.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
      } else {
        window_.ApplyScale();
      }
      window_.update();
    }
    return false;
  }
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
  return comforts_.Key(ShellKeyEvent(static_cast<const QKeyEvent&>(*event)));
}

}  // namespace vesk
