// The main window's client area: draws the form's controls and reports the
// player's keys, clicks and the window's activation.
//
// The scene is rendered at 1:1 into an image of the form's client size
// (panel pixels, exactly as the description lays them out) and that image is
// put on the screen scaled by the whole device pixel ratio, nearest
// neighbour, so pixel art stays crisp on high-DPI screens. The image is kept
// from paint to paint and drawn again only where the scene changed; that
// region, in scene pixels, is all the window is asked to paint and all that
// is handed to the window system. The kept frame (frontend::KeptFrame)
// follows the controls' change notices, so a refresh describes again only
// those that changed, and a changed region is painted from what each parent's scene index finds
// near it: a step costs the same on a level of any size. The widget reads
// the model and never changes it.
#pragma once

#include <QFont>
#include <QImage>
#include <QRegion>
#include <QWidget>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "frontend/KeptFrame.h"
#include "frontend/Layout.h"
#include "platform/Classes.h"
#include "platform/ControlLook.h"
#include "platform/Controls.h"
#include "platform/qt/WindowScale.h"

class QKeyEvent;
class QPainter;

namespace vesk {

class ISceneInput;
class SceneAccessibility;

class SceneWidget final : public QWidget {
 public:
  SceneWidget(TForm& form, ISceneInput& input);
  ~SceneWidget() override;

  // The scene as it is now, one image pixel per client pixel, drawn whole.
  QImage RenderScene();
  // The same, drawn whole with any painter, whatever it paints on.
  void PaintScene(QPainter& painter);
  // The same picture, kept from the previous call: only where a control
  // changed, appeared, went or moved in the drawing order is it drawn again.
  const QImage& Frame() {
    Refresh();
    return frame_;
  }
  // Brings the kept picture up to date and returns where it changed, in
  // scene pixels (all of it when it was drawn whole).
  QRegion Refresh();
  // Refreshes the kept picture and has the window show what changed, and
  // only that: what reaches the window system is the changed region.
  void Present();
  // What the last Present asked the window to show again.
  const QRegion& Presented() const { return presented_; }
  // The scene changed since the last refresh; the next paint refreshes first.
  void MarkStale() { stale_ = true; }
  // How often a refresh has described the whole scene. A change that its
  // control tells alone (a step, a status text, a list's items, a picture)
  // is followed from that control, whatever the size of the scene.
  std::uint64_t WholeDescriptions() const { return kept_.WholeDescriptions(); }

  // The top-most visible control under a client point (`form` itself when
  // nothing else is there, null outside the client area). Coordinates are
  // client pixels of the form.
  static const TControl* ControlAt(const TForm& form, QPoint point);
  // The label that takes a click at the point: the top-most control there,
  // when it is a label with an OnClick handler.
  static TLabel* ClickableLabelAt(const TForm& form, QPoint point);
  // The virtual-key code of a Qt key event, 0 when the game has none.
  static std::uint16_t VirtualKeyOf(const QKeyEvent& event);

  // A picture's pixels as it is drawn (before any transparency), null when
  // its bytes are no bitmap.
  static QImage DecodePicture(const TPicture& picture);

  // Run once from the event loop after the first paint, for what that frame
  // does not need (it is posted before anything an event filter posts after the paint).
  void AfterFirstPaint(std::function<void()> task) { afterFirstPaint_ = std::move(task); }

  // How the frame is put on the screen (whole scale, fullscreen).
  WindowScale& Scale() { return scale_; }
  const WindowScale& Scale() const { return scale_; }
  // Resizes the window to the scene at the scale, unless it fills the screen.
  void ApplyScale();
  // The scene dimmed with "Paused" over it.
  void SetPaused(bool paused);
  bool Paused() const { return paused_; }
  // The scene as a screen reader reads it: made when an accessibility
  // client first asks, then told by every refresh.
  SceneAccessibility& Accessibility();
  // The last description's controls in drawing order (the form first), each
  // with its visible rectangle in scene pixels. Their pointers may be
  // followed only while it is current: when a refresh tells of it.
  std::size_t DescribedCount() const { return kept_.Entries().size(); }
  const TControl& DescribedControl(std::size_t index) const { return *kept_.Entries()[index].control; }
  QRect DescribedRect(std::size_t index) const;
  // A rectangle of the scene in the widget's coordinates.
  QRect WidgetRect(const QRect& scene) const;
  // Clicks the label as the mouse does in the middle of it: only when it
  // takes a click there.
  void ClickLabel(TLabel& label);
  // A caption's text as it is drawn.
  static QString CaptionText(const std::string& caption);
  // The widget's size in device pixels.
  QSize DeviceSize() const;
  // The scene point under a point of the widget, (-1, -1) off the scene.
  QPoint ScenePoint(QPointF widgetPoint) const;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  // The scene shows no focus: gaining or losing it repaints nothing.
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  // Decoded pictures by id; the transparent variant has its key colour cleared.
  const QImage& Picture(const TPicture& picture, bool transparent);
  void UpdateCursor(QPoint point);
  // The widget's own hit tests: its labels take clicks as it laid them out.
  class LaidOutHeights final : public frontend::ILabelHeights {
   public:
    explicit LaidOutHeights(SceneWidget& widget) : widget_(widget) {}
    int HeightOf(const TLabel& label) override;

   private:
    SceneWidget& widget_;
  };
  const TControl* HitAt(QPoint point);
  TLabel* ClickableAt(QPoint point);

  // The lines of a label's caption, laid out for its font and width; kept
  // until one of those changes.
  struct LabelLayout {
    frontend::LabelLayoutKey key;
    std::vector<QString> lines;
    QFont font;      // narrowed where the stand-in face runs wider
    int height = 0;  // of the rectangle the label draws in
  };
  const LabelLayout& Layout(const TLabel& label);

  Ref<TForm> form_;
  ISceneInput& input_;
  std::map<std::pair<std::string, bool>, QImage> pictures_;
  std::map<const TLabel*, LabelLayout> layouts_;
  Ref<TLabel> pressedLabel_;
  QImage frame_;
  QRegion presented_;
  bool stale_ = true;
  // Labels take clicks and are drawn as the widget laid them out.
  LaidOutHeights heights_{*this};
  frontend::KeptFrame kept_{heights_};
  std::vector<frontend::Rect> changedRects_;
  // For painting a region: per depth of the drawing, the children near it.
  struct NearChildren {
    std::vector<std::pair<std::uint64_t, const TControl*>> found;  // by order in the parent
    std::vector<const TControl*> controls;
  };
  std::deque<NearChildren> near_;
  std::vector<SceneIndex::Id> nearIds_;
  std::function<void()> afterFirstPaint_;
  WindowScale scale_;
  bool paused_ = false;
  std::unique_ptr<SceneAccessibility> accessibility_;

  friend class ScenePainter;
};

}  // namespace vesk
