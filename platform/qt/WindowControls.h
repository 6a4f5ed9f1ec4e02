// The window's own keys, which the game never sees: scale (Ctrl+Plus,
// Ctrl+Minus, Ctrl+0), fullscreen (F11, Escape to leave), pause (P, Pause;
// Space also goes on), help (F1), the score table (F2) and quit (Ctrl+Q).
// They act on the window and the clocks only, never on a game object.
#pragma once

#include <QObject>
#include <QPoint>
#include <QSize>
#include <functional>
#include <string>

class QKeyEvent;
class QScreen;

namespace vesk {

class QtBackend;
class SceneWidget;

// What a window remembers between runs.
struct WindowPlacement {
  bool placed = false;  // `position` holds where the frame stood
  QPoint position;
  int scale = 0;  // 0: the default
  bool fullScreen = false;
};

// The text of the help box: every key and the mouse.
QString ControlsHelpText();

class WindowControls final : public QObject {
 public:
  // Watches `window`'s keys and state; the backend pauses the clocks.
  WindowControls(SceneWidget& window, QtBackend& backend);
  ~WindowControls() override;

  // Sizes and places the window before it is shown: the remembered scale
  // (when it still fits) or the default, the remembered position (when
  // the title bar stays on a screen) or centred.
  void Restore(const WindowPlacement& placement);
  WindowPlacement Placement() const;

  // The score table's text for F2, asked each time.
  void SetScoreText(std::function<QString()> text) { scoreText_ = std::move(text); }

  // The actions behind the keys.
  void ZoomIn();
  void ZoomOut();
  void ZoomReset();
  void SetFullScreen(bool fullScreen);
  void TogglePause();
  void ShowHelp();
  void ShowScores();

  int DefaultScaleNow() const;
  int LargestScaleNow() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The screen's available area in device pixels, less the window's frame.
  QSize Room() const;
  QScreen* Screen() const;
  void SetScale(int scale);

  SceneWidget& window_;
  QtBackend& backend_;
  std::function<QString()> scoreText_;
  QPoint normalPosition_;  // of the frame, before fullscreen
  bool havePosition_ = false;
  bool shown_ = false;
};

}  // namespace vesk
