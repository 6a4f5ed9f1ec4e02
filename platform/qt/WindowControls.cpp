/*
 * Turns key presses on the game's window into zoom, fullscreen, pause, help, score and quit
 * actions, and restores and reports the window's placement. An event filter sees the window's
 * events first, CommandOf maps a key to a command, and the filter runs it and swallows the key.
 * The scale and the fullscreen flag live in the window's WindowScale; this class keeps the frame
 * position to return to. Where the scale changes, the number is set before ApplyScale is called,
 * and a move comes after both because it depends on the frame's size.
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

namespace vesk {
namespace {

const QString kTitle = QStringLiteral("VeskGame");

enum class Command { None, Quit, ZoomIn, ZoomOut, ZoomReset, FullScreen, LeaveFullScreen, Pause, Resume, Help, Scores };

// The answer depends on the state as well as the key: Space is a command only while paused and
// Escape only in fullscreen. Otherwise None lets the key go on to the window.
Command CommandOf(const QKeyEvent& key, bool paused, bool fullScreen) {
  // Shift is ignored because many layouts need it to type a plus, and the keypad flag because the
  // keypad's own plus and minus carry it.
  const Qt::KeyboardModifiers modifiers = key.modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
  const bool control = modifiers == Qt::ControlModifier;
  const bool plain = modifiers == Qt::NoModifier;
  switch (key.key()) {
    case Qt::Key_Q:
      return control ? Command::Quit : Command::None;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
      return control ? Command::ZoomIn : Command::None;
    case Qt::Key_Minus:
      return control ? Command::ZoomOut : Command::None;
    case Qt::Key_0:
      return control ? Command::ZoomReset : Command::None;
    case Qt::Key_F11:
      return plain ? Command::FullScreen : Command::None;
    case Qt::Key_Escape:
      return plain && fullScreen ? Command::LeaveFullScreen : Command::None;
    case Qt::Key_P:
    case Qt::Key_Pause:
      return plain ? Command::Pause : Command::None;
    case Qt::Key_Space:
      return plain && paused ? Command::Resume : Command::None;
    case Qt::Key_F1:
      return plain ? Command::Help : Command::None;
    case Qt::Key_F2:
      return plain ? Command::Scores : Command::None;
    default:
      return Command::None;
  }
}

}  // namespace

QString ControlsHelpText() {
  return QStringLiteral(
      "Arrow keys: move Vesk (a held key keeps walking)\n"
      "W, A, S, D: move the second hero\n"
      "Mouse: click a line of the start menu\n"
      "Enter / Escape: answer a box\n"
      "\n"
      "P or Pause: pause; P, Pause or Space: go on\n"
      "F11: fullscreen (F11 or Escape leaves it)\n"
      "Ctrl+Plus / Ctrl+Minus: a larger / smaller window\n"
      "Ctrl+0: the window's own size again\n"
      "F1: this help\n"
      "F2: the high scores\n"
      "Ctrl+Q: quit\n"
      "\n"
      "A gamepad: D-pad or left stick to move, A or Start as Enter, B as Escape.");
}

// Both references are kept, and the destructor uses the window once more, so the window and the
// backend must outlive this object.
WindowControls::WindowControls(SceneWidget& window, QtBackend& backend) : window_(window), backend_(backend) {
  window_.installEventFilter(this);
}

WindowControls::~WindowControls() { window_.removeEventFilter(this); }

// The result can still be null when the desktop has no screen at all, so callers check it.
QScreen* WindowControls::Screen() const {
  if (QScreen* screen = window_.screen()) return screen;
  return QGuiApplication::primaryScreen();
}

QSize WindowControls::Room() const {
  const QScreen* screen = Screen();
  // Without a screen the room equals the scene, which makes the largest scale 1.
  if (!screen) return window_.Scale().Scene();
  const double ratio = window_.devicePixelRatioF();
  // The frame (title bar, borders) needs its room too, once the window has one.
  const QSize frame = window_.frameGeometry().size() - window_.geometry().size();
  // Sizes here are logical; the ratio turns them into device pixels. An area 1040 high with a
  // frame of 30 leaves 1010, which at ratio 1.5 is 1515 device pixels.
  const QSize available = screen->availableGeometry().size() - frame;
  return {static_cast<int>(available.width() * ratio), static_cast<int>(available.height() * ratio)};
}

int WindowControls::DefaultScaleNow() const {
  return DefaultScale(window_.Scale().Scene(), Room(), window_.devicePixelRatioF());
}

int WindowControls::LargestScaleNow() const { return LargestFittingScale(window_.Scale().Scene(), Room()); }

void WindowControls::SetScale(int scale) {
  // While the scene fills the screen its scale follows from the widget's size, so zoom commands do
  // nothing there and the windowed scale is kept.
  if (window_.Scale().Filling()) return;
  if (scale == window_.Scale().Scale()) return;
  // Taken before the new scale is applied, so that a resize cannot alter it.
  const QPoint position = window_.frameGeometry().topLeft();
  window_.Scale().SetScale(scale);
  window_.ApplyScale();
  // The title bar stays where it was, as long as the window still fits there.
  if (const QScreen* screen = Screen()) {
    const QRect available = screen->availableGeometry();
    QPoint place = position;
    const QSize frame = window_.frameGeometry().size();
    // QRect's right() is the last pixel inside, hence the + 1. On an area from 0 to 1919 a frame
    // 1000 wide at x = 1200 moves to 920. The outer max comes last, so a frame wider than the area
    // keeps its left edge visible.
    place.setX(std::max(available.left(), std::min(place.x(), available.right() + 1 - frame.width())));
    place.setY(std::max(available.top(), std::min(place.y(), available.bottom() + 1 - frame.height())));
    window_.move(place);
  }
}

void WindowControls::ZoomIn() {
  const int scale = window_.Scale().Scale();
  // Stops at the largest scale that fits, worked out anew each time because the screen or its
  // ratio may have changed.
  if (scale < LargestScaleNow()) SetScale(scale + 1);
}

// At scale 1 the max yields 1 again, and SetScale returns without touching the window.
void WindowControls::ZoomOut() { SetScale(std::max(1, window_.Scale().Scale() - 1)); }

void WindowControls::ZoomReset() { SetScale(DefaultScaleNow()); }

void WindowControls::SetFullScreen(bool fullScreen) {
  if (fullScreen == window_.Scale().Filling()) return;
  if (fullScreen) {
    // Must be read before the geometry changes below, or leaving fullscreen would return to the
    // screen's corner.
    normalPosition_ = window_.frameGeometry().topLeft();
    havePosition_ = true;
    // Set before the window state changes, so that the WindowStateChange event finds both in
    // agreement and the filter does nothing more.
    window_.Scale().SetFilling(true);
    // A window held to a fixed size could not grow to the screen, so both limits are lifted.
    window_.setMinimumSize(0, 0);
    window_.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // The whole screen also where no window manager sees to it.
    if (const QScreen* screen = Screen()) window_.setGeometry(screen->geometry());
    // showFullScreen would make a hidden window visible at once. Setting the state alone lets a
    // window be restored to fullscreen before it is shown.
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
    // The windowed size comes back first, then the position the frame had before.
    window_.ApplyScale();
    if (havePosition_) window_.move(normalPosition_);
  }
  window_.update();
}

void WindowControls::TogglePause() { backend_.SetPaused(!backend_.Paused()); }

void WindowControls::ShowHelp() {
  QMessageBox box(QMessageBox::Information, kTitle, ControlsHelpText(), QMessageBox::Ok, &window_);
  box.setWindowTitle(QStringLiteral("VeskGame: controls"));
  // exec runs an event loop of its own and returns only when the box is closed, so the box can
  // live on the stack.
  box.exec();
}

void WindowControls::ShowScores() {
  // An unset callback and an empty table both end in the "No scores yet." text.
  const QString text = scoreText_ ? scoreText_() : QString();
  QMessageBox box(QMessageBox::Information, QStringLiteral("VeskGame: high scores"),
                  text.isEmpty() ? QStringLiteral("No scores yet.") : text, QMessageBox::Ok, &window_);
  // The table's columns line up in a fixed-pitch face.
  box.setTextFormat(Qt::PlainText);
  QFont fixed = box.font();
  // The second family is the fallback where the first is not installed.
  fixed.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
  fixed.setStyleHint(QFont::Monospace);
  box.setFont(fixed);
  box.exec();
}

void WindowControls::Restore(const WindowPlacement& placement) {
  WindowScale& scale = window_.Scale();
  const int largest = LargestScaleNow();
  // With a largest scale of 2, a remembered 2 is kept, while 3 or the unset 0 gives the default.
  scale.SetScale(placement.scale >= 1 && placement.scale <= largest ? placement.scale : DefaultScaleNow());
  window_.ApplyScale();
  const QScreen* screen = Screen();
  QPoint position = screen ? WindowPosition(window_.frameGeometry().size(), screen->availableGeometry())
                           : window_.frameGeometry().topLeft();
  if (placement.placed) {
    // Only where the title bar can still be reached.
    for (const QScreen* each : QGuiApplication::screens()) {
      // A point 8 pixels inside the frame's corner stands for the title bar. A remembered x of
      // 1915 on an area 1920 wide tests 1923 and is refused, unless another screen contains that
      // point.
      if (each->availableGeometry().contains(placement.position + QPoint(8, 8))) {
        position = placement.position;
        break;
      }
    }
  }
  window_.move(position);
  normalPosition_ = position;
  havePosition_ = true;
  // Comes last because SetFullScreen takes the frame's current position as the one to return to.
  if (placement.fullScreen) SetFullScreen(true);
}

WindowPlacement WindowControls::Placement() const {
  WindowPlacement placement;
  placement.fullScreen = window_.Scale().Filling();
  placement.scale = window_.Scale().Scale();
  placement.placed = true;
  // In fullscreen the frame sits at the screen's own corner, so the kept position is reported
  // instead. The scale needs no such care: filling leaves it unchanged.
  placement.position = placement.fullScreen && havePosition_ ? normalPosition_ : window_.frameGeometry().topLeft();
  return placement;
}

// Returning false passes the event on to the window; returning true ends it here.
bool WindowControls::eventFilter(QObject* watched, QEvent* event) {
  if (watched != &window_) return false;
  // shown_ limits this to the first Show, since each further pass would connect screenChanged
  // again.
  if (event->type() == QEvent::Show && !shown_) {
    shown_ = true;
    // On a screen of another scale the same k is another logical size.
    if (QWindow* handle = window_.windowHandle())
      connect(handle, &QWindow::screenChanged, this, [this] {
        if (window_.Scale().Filling()) return;
        // The scale is only lowered here, so a move to a larger screen keeps the chosen one.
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
    // They differ only when the change did not come through SetFullScreen, which sets the flag
    // beforehand.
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
  const auto& key = static_cast<const QKeyEvent&>(*event);
  const Command command = CommandOf(key, backend_.Paused(), window_.Scale().Filling());
  if (command == Command::None) return false;
  // The release and the repeats of a command key are swallowed without acting. Otherwise holding
  // F11 would switch back and forth.
  if (event->type() == QEvent::KeyRelease || key.isAutoRepeat()) return true;
  switch (command) {
    case Command::Quit:
      window_.close();
      break;
    case Command::ZoomIn:
      ZoomIn();
      break;
    case Command::ZoomOut:
      ZoomOut();
      break;
    case Command::ZoomReset:
      ZoomReset();
      break;
    case Command::FullScreen:
      SetFullScreen(!window_.Scale().Filling());
      break;
    case Command::LeaveFullScreen:
      SetFullScreen(false);
      break;
    case Command::Pause:
      TogglePause();
      break;
    case Command::Resume:
      backend_.SetPaused(false);
      break;
    case Command::Help:
      ShowHelp();
      break;
    case Command::Scores:
      ShowScores();
      break;
    case Command::None:
      break;
  }
  return true;
}

}  // namespace vesk
