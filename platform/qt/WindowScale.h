// How the scene's fixed 1:1 frame is put on the screen: every scene pixel as
// a block of k x k device pixels, for a whole k, whatever the desktop's
// scale. The frame itself is drawn at 1:1 as always; this is only its
// presentation, and the mapping of the window's points back to the scene.
//
// Coordinates: "scene" pixels are the form's client pixels; "device" pixels
// are the screen's; the widget's own (logical) pixels are device pixels
// divided by its device pixel ratio, which may be fractional (150 %).
#pragma once

#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRegion>
#include <QSize>

class QPainter;

namespace vesk {

// The shell's scaling policy (shell/Scaling.h) in Qt's sizes.
int LargestFittingScale(QSize scene, QSize room);
int DefaultScale(QSize scene, QSize available, double desktopScale);
// The logical length whose device length Qt makes `device` (it rounds
// length x ratio), or the least logical length that covers it when no
// whole logical length gives it exactly.
int LogicalLength(int device, double ratio);

class WindowScale {
 public:
  explicit WindowScale(QSize scene) : scene_(scene) {}

  QSize Scene() const { return scene_; }
  int Scale() const { return scale_; }
  void SetScale(int scale) { scale_ = scale < 1 ? 1 : scale; }
  // Filling: the scene at the largest k that fits the widget, centred on a
  // plain border (fullscreen); otherwise at Scale(), from the top left.
  bool Filling() const { return filling_; }
  void SetFilling(bool filling) { filling_ = filling; }

  // The window's logical size for the scene at Scale().
  QSize WindowSize(double ratio) const;
  // Where the scene lies in a widget of `widgetDevice` device pixels, in device pixels.
  QRect SceneRect(QSize widgetDevice) const;
  int ShownScale(QSize widgetDevice) const;

  // The scene point under a point of the widget (logical), or (-1, -1) off the scene.
  QPoint ToScene(QPointF widgetPoint, QSize widgetDevice, double ratio) const;
  // The widget's logical region that shows the scene's region.
  QRegion ToWidget(const QRegion& scene, QSize widgetDevice, double ratio) const;

  // Draws the frame, the border around it, and when paused the dimmed
  // scene with a panel saying so and naming the keys that go on. With `exposed` (the widget's logical
  // region being painted) only the scene pixels under it are drawn.
  void Present(QPainter& painter, const QImage& frame, QSize widgetDevice, double ratio, bool paused,
               const QRegion* exposed = nullptr) const;

 private:
  QSize scene_;
  int scale_ = 1;
  bool filling_ = false;
};

}  // namespace vesk
