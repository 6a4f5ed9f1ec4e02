// The main window's client area: draws the form's controls and reports the
// player's keys, clicks and the window's activation.
//
// The scene is rendered at 1:1 into an image of the form's client size
// (panel pixels, exactly as the description lays them out) and that image is
// put on the screen scaled by the whole device pixel ratio, nearest
// neighbour, so pixel art stays crisp on high-DPI screens. The widget reads
// the model and never changes it.
#pragma once

#include <QImage>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "platform/Classes.h"
#include "platform/Controls.h"

class QKeyEvent;

namespace vesk {

class ISceneInput;

class SceneWidget final : public QWidget {
 public:
  SceneWidget(TForm& form, ISceneInput& input);
  ~SceneWidget() override;

  // The scene as it is now, one image pixel per client pixel.
  QImage RenderScene();

  // The top-most visible control under a client point (`form` itself when
  // nothing else is there, null outside the client area). Coordinates are
  // client pixels of the form.
  static const TControl* ControlAt(const TForm& form, QPoint point);
  // The label that takes a click at the point: the top-most control there,
  // when it is a label with an OnClick handler.
  static TLabel* ClickableLabelAt(const TForm& form, QPoint point);
  // The virtual-key code of a Qt key event, 0 when the game has none.
  static std::uint16_t VirtualKeyOf(const QKeyEvent& event);

  // Told when each paint of the window began and ended, for measuring it.
  using PaintObserver =
      std::function<void(std::chrono::steady_clock::time_point begin, std::chrono::steady_clock::time_point end)>;
  void SetPaintObserver(PaintObserver observer) { paintObserver_ = std::move(observer); }

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  // Decoded pictures by id; the transparent variant has its key colour cleared.
  const QImage& Picture(const TPicture& picture, bool transparent);
  void UpdateCursor(QPoint point);

  Ref<TForm> form_;
  ISceneInput& input_;
  std::map<std::pair<std::string, bool>, QImage> pictures_;
  Ref<TLabel> pressedLabel_;
  QImage frame_;
  PaintObserver paintObserver_;

  friend class ScenePainter;
};

}  // namespace vesk
