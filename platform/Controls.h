// Controls: rectangles on a parent, drawn in the parent's order.
//
// Coordinates are pixels relative to the parent's client area, x to the
// right and y downwards. A parent keeps its non-windowed controls (shapes,
// images, labels) in drawing order, a later one above an earlier one, and
// its windowed controls (panels, list boxes, status bars) after them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/Classes.h"
#include "platform/Events.h"
#include "platform/Graphics.h"
#include "platform/SceneIndex.h"

namespace vesk {

class TControl;
class TWinControl;

// Told of every change to what the controls draw: by the control, when only
// its own drawing changed (it moved, resized, or shows something else), or
// as a whole when anything may be drawn differently (a control joined, left,
// changed places in the order, was shown or hidden, or a control holding
// others changed what it is or draws). Observers are told while the change
// happens; a control named may be destroyed by the time they act on it.
class ISceneObserver {
 public:
  virtual void ControlChanged(const TControl& control) = 0;
  virtual void SceneChanged() = 0;

 protected:
  ~ISceneObserver() = default;
};
void ObserveScene(ISceneObserver& observer);
void StopObservingScene(ISceneObserver& observer);

struct TRect {
  std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// True when the rectangles share at least one pixel; rectangles that only
// meet at an edge or a corner, or have no area, do not.
// Inline: a step tests it against every object of the scene.
inline bool RectsTouch(const TRect& a, const TRect& b) {
  return std::max(a.Left, b.Left) < std::min(a.Right, b.Right) && std::max(a.Top, b.Top) < std::min(a.Bottom, b.Bottom);
}

class TControl : public TComponent {
 public:
  explicit TControl(TComponent* owner) : TComponent(owner) { SetKind(TClassKind::Control); }
  const char* ClassName() const override { return "TControl"; }
  const PropertyTable& Properties() const override;

  std::int32_t Left() const { return left_; }
  std::int32_t Top() const { return top_; }
  std::int32_t Width() const { return width_; }
  std::int32_t Height() const { return height_; }
  void SetLeft(std::int32_t value);
  void SetTop(std::int32_t value);
  virtual void SetWidth(std::int32_t value);
  virtual void SetHeight(std::int32_t value);
  void SetBounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height);
  // (Left, Top, Left + Width, Top + Height): right and bottom lie outside.
  // Kept with the bounds, so that a step's scan reads one rectangle per object.
  const TRect& BoundsRect() const { return bounds_; }

  bool Visible() const { return visible_; }
  void SetVisible(bool value);
  bool Enabled = true;
  TCursor Cursor = TCursor::crDefault;
  TAlign Align = TAlign::alNone;
  std::int32_t TabOrder = 0;

  TWinControl* Parent() const { return parent_; }
  // Moves the control to the end of the new parent's list (non-windowed
  // controls before windowed ones); nothing moves when it is the same parent.
  virtual void SetParent(TWinControl* parent);
  virtual bool IsWindowed() const { return false; }

  TNotifyEvent OnClick;

  // The control's entry in its parent's scene index (NoId without a parent).
  SceneIndex::Id SceneId() const { return sceneId_; }

 protected:
  friend class TWinControl;
  void BeforeDestruction() override;
  // Something this control draws changed: observers hear which control,
  // or of the whole scene when the control holds others.
  void Changed();
  // Anything in the scene may be drawn differently now.
  static void SceneChanged();
  // The size a class's constructor gives its objects: none has a parent
  // yet, so nothing shown changes and nobody is told.
  void StartSize(std::int32_t width, std::int32_t height);

 private:
  // The far edges are computed wide and held at the edge of the range, so a
  // control pushed to the end of the range still has a sensible rectangle.
  // The parent's scene index follows.
  void UpdateBounds();
  std::int32_t left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  TRect bounds_;
  SceneIndex::Id sceneId_ = SceneIndex::NoId;  // the entry in the parent's scene index
  bool visible_ = true;
  TWinControl* parent_ = nullptr;
};

class TWinControl : public TControl {
 public:
  explicit TWinControl(TComponent* owner) : TControl(owner) { SetKind(TClassKind::WinControl); }
  const char* ClassName() const override { return "TWinControl"; }
  bool IsWindowed() const override { return true; }

  int ControlCount() const { return static_cast<int>(controls_.size()); }
  TControl* Controls(int index) const { return controls_[static_cast<std::size_t>(index)]; }
  std::span<TControl* const> ControlList() const { return controls_; }
  // Lays out children aligned alTop (stacked from the top) and alClient (the rest).
  // Positions that would leave the 32-bit range are held at its edge.
  void Realign();
  // The first child whose aligned position or size would leave the 32-bit
  // range when laid out, or null when the layout fits.
  const TControl* LayoutOverflow() const;
  virtual std::int32_t ClientWidth() const { return Width(); }
  virtual std::int32_t ClientHeight() const { return Height(); }
  // Where the children lie (see SceneIndex); null before the first child.
  const SceneIndex* Scene() const { return scene_.get(); }

 protected:
  void BeforeDestruction() override;

 private:
  friend class TControl;
  std::unique_ptr<SceneIndex> scene_;
  void InsertControl(TControl* control);
  void RemoveControl(TControl* control);
  std::vector<TControl*> controls_;
  // How many non-windowed controls lead the list: where the next one goes.
  std::size_t nonWindowed_ = 0;
};

enum class TBorderStyle { bsNone, bsSingle };
enum class TBevelCut { bvNone, bvLowered, bvRaised };
enum class TBevelKind { bkNone, bkTile, bkSoft, bkFlat };

class TPanel : public TWinControl {
 public:
  explicit TPanel(TComponent* owner);
  const char* ClassName() const override { return "TPanel"; }
  const PropertyTable& Properties() const override;

  // What the drawing reads; it changes only through the setters, so
  // that the window hears of every change (see ISceneObserver).
  TColor Color() const { return color_; }
  TBorderStyle BorderStyle() const { return borderStyle_; }
  TBevelCut BevelOuter() const { return bevelOuter_; }

  void SetColor(TColor value);
  void SetBorderStyle(TBorderStyle value);
  void SetBevelOuter(TBevelCut value);

 private:
  TColor color_ = clBtnFace;
  TBorderStyle borderStyle_ = TBorderStyle::bsNone;
  TBevelCut bevelOuter_ = TBevelCut::bvRaised;
};

class TShape : public TControl {
 public:
  explicit TShape(TComponent* owner);
  const char* ClassName() const override { return "TShape"; }
  const PropertyTable& Properties() const override;

  // What the drawing reads; it changes only through the setters, so
  // that the window hears of every change (see ISceneObserver).
  const TBrush& Brush() const { return brush_; }
  const TPen& Pen() const { return pen_; }
  TShapeType Shape() const { return shape_; }

  void SetBrushColor(TColor value);
  void SetBrushStyle(TBrushStyle value);
  void SetPenColor(TColor value);
  void SetPenStyle(TPenStyle value);
  void SetPenWidth(std::int32_t value);
  void SetShape(TShapeType value);

 private:
  TBrush brush_;
  TPen pen_;
  TShapeType shape_ = TShapeType::stRectangle;
};

class TImage : public TControl {
 public:
  explicit TImage(TComponent* owner);
  const char* ClassName() const override { return "TImage"; }
  const PropertyTable& Properties() const override;

  // What the drawing reads; it changes only through the setters, so
  // that the window hears of every change (see ISceneObserver).
  bool Transparent() const { return transparent_; }
  bool Stretch() const { return stretch_; }
  bool Center() const { return center_; }

  const TPicture* Picture() const { return picture_; }
  void SetPicture(const TPicture* picture);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool value);
  void SetTransparent(bool value);
  void SetStretch(bool value);
  void SetCenter(bool value);

 private:
  void FitToPicture();
  const TPicture* picture_ = nullptr;
  bool autoSize_ = false;
  bool transparent_ = false, stretch_ = false, center_ = false;
};

class TLabel : public TControl {
 public:
  explicit TLabel(TComponent* owner);
  const char* ClassName() const override { return "TLabel"; }
  const PropertyTable& Properties() const override;

  // What the drawing reads; it changes only through the setters, so
  // that the window hears of every change (see ISceneObserver).
  const TFont& Font() const { return font_; }
  bool Transparent() const { return transparent_; }
  bool WordWrap() const { return wordWrap_; }
  bool AutoSize() const { return autoSize_; }

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& value);
  void SetFont(const TFont& value);
  void SetTransparent(bool value);
  void SetWordWrap(bool value);
  void SetAutoSize(bool value);

 private:
  std::string caption_;
  TFont font_;
  bool transparent_ = false, wordWrap_ = false, autoSize_ = true;
};

struct TStatusPanel {
  std::string Text;
  std::int32_t Width = 50;
};

class TStatusBar : public TWinControl {
 public:
  explicit TStatusBar(TComponent* owner);
  const char* ClassName() const override { return "TStatusBar"; }
  const PropertyTable& Properties() const override;

  // What the drawing reads; it changes only through the setters, so
  // that the window hears of every change (see ISceneObserver).
  TColor Color() const { return color_; }

  int PanelCount() const { return static_cast<int>(panels_.size()); }
  const std::string& PanelText(int index) const { return panels_.at(static_cast<std::size_t>(index)).Text; }
  void SetPanelText(int index, const std::string& text);
  std::int32_t PanelWidth(int index) const { return panels_.at(static_cast<std::size_t>(index)).Width; }
  void SetPanels(std::vector<TStatusPanel> panels);
  // Changes with every change of the panels; no two bars, nor two states of
  // one bar, share a revision, so equal revisions mean the same panels.
  std::uint64_t Revision() const { return revision_; }
  void SetColor(TColor value);

  bool SizeGrip = true;
  bool SimplePanel = false;

 private:
  void Revise();
  std::vector<TStatusPanel> panels_;
  std::uint64_t revision_ = 0;
  TColor color_ = clBtnFace;
};

class TListBox : public TWinControl {
 public:
  explicit TListBox(TComponent* owner);
  const char* ClassName() const override { return "TListBox"; }
  const PropertyTable& Properties() const override;

  // What the drawing reads; it changes only through the setters, so
  // that the window hears of every change (see ISceneObserver).
  TColor Color() const { return color_; }
  std::int32_t ItemHeight() const { return itemHeight_; }
  const TFont& Font() const { return font_; }
  TBorderStyle BorderStyle() const { return borderStyle_; }
  TBevelKind BevelKind() const { return bevelKind_; }
  TBevelCut BevelOuter() const { return bevelOuter_; }

  const std::vector<std::string>& Items() const { return items_; }
  void SetItems(std::vector<std::string> items);
  void SetColor(TColor value);
  void SetItemHeight(std::int32_t value);
  void SetFont(const TFont& value);
  void SetBorderStyle(TBorderStyle value);
  void SetBevelKind(TBevelKind value);
  void SetBevelOuter(TBevelCut value);

  TKeyEvent OnKeyDown;

 private:
  std::vector<std::string> items_;
  TColor color_ = clWindow;
  std::int32_t itemHeight_ = 13;
  TFont font_;
  TBorderStyle borderStyle_ = TBorderStyle::bsSingle;
  TBevelKind bevelKind_ = TBevelKind::bkNone;
  TBevelCut bevelOuter_ = TBevelCut::bvRaised;
};

// The main window: a client area that holds the controls of the game.
class TForm : public TWinControl {
 public:
  explicit TForm(TComponent* owner);
  const char* ClassName() const override { return "TForm"; }
  const PropertyTable& Properties() const override;

  // What the drawing reads; it changes only through the setters, so
  // that the window hears of every change (see ISceneObserver).
  TColor Color() const { return color_; }
  const TFont& Font() const { return font_; }

  std::int32_t ClientWidth() const override { return clientWidth_; }
  std::int32_t ClientHeight() const override { return clientHeight_; }
  void SetClientSize(std::int32_t width, std::int32_t height);

  std::string Caption;
  void SetColor(TColor value);
  void SetFont(const TFont& value);
  Ref<TWinControl> ActiveControl;
  std::string ActiveControlName;  // as described; resolved once everything exists
  bool KeyPreview = false;

  TNotifyEvent OnCreate;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TKeyEvent OnKeyDown;
  TKeyEvent OnKeyUp;

  // Asks the backend to close the window once the current event is handled.
  void Close();
  bool CloseRequested() const { return closeRequested_; }

 private:
  std::int32_t clientWidth_ = 0, clientHeight_ = 0;
  bool closeRequested_ = false;
  TColor color_ = clBtnFace;
  TFont font_;
};

}  // namespace vesk
