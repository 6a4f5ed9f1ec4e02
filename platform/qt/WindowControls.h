// The window's side of the shell's comforts (shell/Comforts.h): its keys
// read as the shell's, and what they ask done to the window and the clocks,
// never to a game object.
#pragma once

#include <QObject>
#include <QPoint>
#include <QSize>
#include <functional>
#include <optional>
#include <string>

#include "shell/Comforts.h"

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

class WindowControls final : public QObject, private shell::ComfortHost {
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
  void SetScoreText(std::function<QString()> text);
  // What Ctrl+N does: the program's own.
  void SetNewGame(std::function<void()> action) { newGame_ = std::move(action); }

  // The actions behind the keys.
  void ZoomIn();
  void ZoomOut();
  void ZoomReset();
  void SetFullScreen(bool fullScreen) override;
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

  bool Paused() const override;
  void SetPaused(bool paused) override;
  bool FullScreen() const override;
  int Scale() const override;
  int LargestScale() const override { return LargestScaleNow(); }
  int DefaultScale() const override { return DefaultScaleNow(); }
  void SetScale(int scale) override;
  void ShowHelpBox(const std::string& text) override;
  void ShowScoreBox(const std::string& text) override;
  void Quit() override;
  void NewGame() override;

  SceneWidget& window_;
  QtBackend& backend_;
  shell::Comforts comforts_{*this};
  std::function<void()> newGame_;
  QPoint normalPosition_;  // of the frame, before fullscreen
  bool havePosition_ = false;
  // Of the window itself, before a fullscreen entered while shown: the frame's
  // size is not known again at once on leaving it, the window's place is.
  std::optional<QPoint> normalClient_;
  bool shown_ = false;
};

}  // namespace vesk
