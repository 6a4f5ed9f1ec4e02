/*
 * Maps between scene pixels, device pixels and the widget's logical pixels, and paints the frame
 * by that mapping. Mouse points, update regions and painting all take the scene's place from
 * SceneRect and its scale from ShownScale, so they agree on which block belongs to which scene
 * pixel. Logical values become fractional at ratios such as 1.5, so regions are rounded outward
 * and points downward. Nothing here changes the stored scale or the filling flag.
 */
#include "platform/qt/WindowScale.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "shell/Scaling.h"

namespace vesk {
namespace {

// Around a scene that does not fill the window.
const QColor kBorder(0, 0, 0);
// Over the scene while the game is paused.
const QColor kDim(0, 0, 0, 140);
// A panel under the words so that they read on any scene.
const QColor kPanel(20, 22, 34);
const QColor kPanelEdge(200, 200, 210);
const QColor kPausedText(255, 255, 255);
const QColor kPausedHint(210, 210, 220);

// Rounds down also below zero, where C++ division rounds towards zero: -1 by 3 gives -1, not 0.
// The divisor must be positive.
int FloorDiv(int value, int divisor) { return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor); }

}  // namespace

int LargestFittingScale(QSize scene, QSize room) {
  return shell::LargestFittingScale({scene.width(), scene.height()}, {room.width(), room.height()});
}

int DefaultScale(QSize scene, QSize available, double desktopScale) {
  return shell::DefaultScale({scene.width(), scene.height()}, {available.width(), available.height()}, desktopScale);
}

int LogicalLength(int device, double ratio) {
  // Written as a negation so that a NaN ratio is caught as well.
  if (!(ratio > 0)) return device;
  // Qt's device length of a logical length is qRound(length * ratio).
  const auto deviceOf = [ratio](int logical) { return static_cast<int>(std::floor(logical * ratio + 0.5)); };
  const int guess = static_cast<int>(std::floor(device / ratio));
  // Rounding can put the match beside the plain quotient. At a ratio of 1.5, 1400 device pixels
  // give a guess of 933, and 933 x 1.5 = 1399.5 rounds to 1400, so 933 is returned.
  for (int logical = std::max(0, guess - 1); logical <= guess + 2; ++logical)
    if (deviceOf(logical) == device) return logical;
  // No exact length exists: at a ratio of 2, 693 lies between 346 (692) and 347 (694), and 347 is
  // returned so that no scene pixel is cut off.
  int logical = std::max(0, guess - 1);
  while (deviceOf(logical) < device) ++logical;
  return logical;
}

QSize WindowScale::WindowSize(double ratio) const {
  return {LogicalLength(scene_.width() * scale_, ratio), LogicalLength(scene_.height() * scale_, ratio)};
}

int WindowScale::ShownScale(QSize widgetDevice) const {
  // scale_ is left out of account while filling, and so is still there when filling ends.
  return filling_ ? LargestFittingScale(scene_, widgetDevice) : scale_;
}

QRect WindowScale::SceneRect(QSize widgetDevice) const {
  const int k = ShownScale(widgetDevice);
  const QSize size = scene_ * k;
  if (!filling_) return QRect(QPoint(0, 0), size);
  // Whole division keeps the scene on whole device pixels: 693 across 1920 starts at 613. In a
  // widget smaller than the scene the offset stays 0, so the top left remains visible.
  return QRect(QPoint(std::max(0, (widgetDevice.width() - size.width()) / 2),
                      std::max(0, (widgetDevice.height() - size.height()) / 2)),
               size);
}

QPoint WindowScale::ToScene(QPointF widgetPoint, QSize widgetDevice, double ratio) const {
  const QRect rect = SceneRect(widgetDevice);
  const int k = ShownScale(widgetDevice);
  const int x = static_cast<int>(std::floor(widgetPoint.x() * ratio)) - rect.left();
  const int y = static_cast<int>(std::floor(widgetPoint.y() * ratio)) - rect.top();
  // Tested before dividing, so a point on the border never becomes a scene pixel at the edge. At
  // ratio 1.5 and k = 2, unfilled, the point (100, 50) is device (150, 75) and scene (75, 37).
  if (x < 0 || y < 0 || x >= rect.width() || y >= rect.height()) return {-1, -1};
  return {FloorDiv(x, k), FloorDiv(y, k)};
}

QRegion WindowScale::ToWidget(const QRegion& scene, QSize widgetDevice, double ratio) const {
  const QRect rect = SceneRect(widgetDevice);
  const int k = ShownScale(widgetDevice);
  QRegion widget;
  for (const QRect& part : scene) {
    const double left = (rect.left() + part.left() * k) / ratio;
    const double top = (rect.top() + part.top() * k) / ratio;
    // QRect::right() is the last pixel inside, hence the + 1 for the far edge. At ratio 1.5 and k
    // = 1, scene column 1 spans 0.67 to 1.33 logical pixels and widens to columns 0 and 1;
    // rounding inward would leave stale edges.
    const double right = (rect.left() + (part.right() + 1) * k) / ratio;
    const double bottom = (rect.top() + (part.bottom() + 1) * k) / ratio;
    const int x = static_cast<int>(std::floor(left)), y = static_cast<int>(std::floor(top));
    widget += QRect(x, y, static_cast<int>(std::ceil(right)) - x, static_cast<int>(std::ceil(bottom)) - y);
  }
  return widget;
}

void WindowScale::Present(QPainter& painter, const QImage& frame, QSize widgetDevice, double ratio, bool paused,
                          const QRegion* exposed) const {
  painter.save();
  // Device pixels from here on, so that each scene pixel covers exactly k x k of them.
  painter.scale(1 / ratio, 1 / ratio);
  const QRect rect = SceneRect(widgetDevice);
  const QRegion border = QRegion(QRect(QPoint(0, 0), widgetDevice)) - rect;
  for (const QRect& part : border) painter.fillRect(part, kBorder);
  // Nearest neighbour: every scene pixel is a block of whole device pixels.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  // The translucent dimming covers the whole scene, so when paused the whole frame is drawn afresh
  // beneath it; pixels kept from an earlier paint would darken twice.
  if (!exposed || paused) {
    painter.drawImage(rect, frame);
  } else {
    // Only the scene pixels under what is painted: one step is a few blocks,
    // not the whole frame scaled again.
    const int k = ShownScale(widgetDevice);
    for (const QRect& part : *exposed) {
      const int x0 = static_cast<int>(std::floor(part.left() * ratio));
      const int y0 = static_cast<int>(std::floor(part.top() * ratio));
      const int x1 = static_cast<int>(std::ceil((part.right() + 1) * ratio));
      const int y1 = static_cast<int>(std::ceil((part.bottom() + 1) * ratio));
      const QRect device = QRect(x0, y0, x1 - x0, y1 - y0).intersected(rect);
      // Only border was exposed here. Past this point the offsets from rect are not negative and
      // stay within the scene.
      if (device.isEmpty()) continue;
      const int left = FloorDiv(device.left() - rect.left(), k);
      const int top = FloorDiv(device.top() - rect.top(), k);
      const int right = FloorDiv(device.right() - rect.left(), k);
      const int bottom = FloorDiv(device.bottom() - rect.top(), k);
      const QRect source(QPoint(left, top), QPoint(right, bottom));
      // The target grows to whole blocks so that the stretch is exactly k. At k = 3 with the scene
      // at 0, device columns 4 to 7 touch scene columns 1 and 2, which are drawn over 3 to 8.
      painter.drawImage(QRect(rect.left() + left * k, rect.top() + top * k, source.width() * k, source.height() * k),
                        frame, source);
    }
  }
  if (paused) {
    // At alpha 140 of 255, a white scene pixel comes out at about 115.
    painter.fillRect(rect, kDim);
    const int k = ShownScale(widgetDevice);
    const QString title = QStringLiteral("Paused");
    const QString hint = QStringLiteral("P, Pause or Space to go on");
    QFont titleFont;
    // The painter works in device pixels here, so fonts and spacing are multiplied by k to keep
    // their proportion to the scene.
    titleFont.setPixelSize(48 * k);
    titleFont.setBold(true);
    QFont hintFont;
    hintFont.setPixelSize(16 * k);
    const QFontMetrics titleMetrics(titleFont), hintMetrics(hintFont);
    const int pad = 16 * k, gap = 6 * k, edge = 2 * k;
    const int textWidth = std::max(titleMetrics.horizontalAdvance(title), hintMetrics.horizontalAdvance(hint));
    // Capped at the scene's size, so the panel does not spill onto the border when the font runs
    // wide.
    const QSize panelSize(std::min(textWidth + 2 * pad, rect.width()),
                          std::min(titleMetrics.height() + gap + hintMetrics.height() + 2 * pad, rect.height()));
    QRect panel(QPoint(0, 0), panelSize);
    panel.moveCenter(rect.center());
    painter.fillRect(panel, kPanelEdge);
    painter.fillRect(panel.adjusted(edge, edge, -edge, -edge), kPanel);
    const QRect titleRect(panel.left(), panel.top() + pad, panel.width(), titleMetrics.height());
    const QRect hintRect(panel.left(), titleRect.bottom() + 1 + gap, panel.width(), hintMetrics.height());
    painter.setFont(titleFont);
    painter.setPen(kPausedText);
    painter.drawText(titleRect, Qt::AlignCenter, title);
    painter.setFont(hintFont);
    painter.setPen(kPausedHint);
    painter.drawText(hintRect, Qt::AlignCenter, hint);
  }
  painter.restore();
}

}  // namespace vesk
