/*
 * Keeps the controls' geometry, nesting and drawn values, and passes changes on to the scene
 * observers and the window. A geometry setter stores its value, lets UpdateBounds refresh the
 * rectangle and the parent's scene index, and then reports through Changed, which names the one
 * control or falls back to SceneChanged. A parent's child list, its count of non-windowed children
 * and its scene index change together whenever a child joins or leaves. The observer list is
 * shared by all controls.
 */
#include "platform/Controls.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <iterator>

#include "platform/Services.h"

namespace vesk {

namespace {

// Made with the first observer and never freed: a control may end after
// static destruction, and a change with no observer looks no further.
std::vector<ISceneObserver*>* observers = nullptr;

// Sets a drawn value; the window hears of it only when it changed.
template <class T>
bool Assign(T& field, const T& value) {
  // The second of two equal calls ends here, so the setters built on this report nothing for it.
  if (field == value) return false;
  field = value;
  return true;
}

}  // namespace

// Keeps the observer's address, so it must stop observing before it dies. Neither this nor
// StopObservingScene may be called from inside a notification, because the loops below walk this
// very list.
void ObserveScene(ISceneObserver& observer) {
  if (!observers) observers = new std::vector<ISceneObserver*>();
  observers->push_back(&observer);
}

// Takes out every entry of the observer; one that was never added changes nothing.
void StopObservingScene(ISceneObserver& observer) {
  if (observers) observers->erase(std::remove(observers->begin(), observers->end(), &observer), observers->end());
}

void TControl::Changed() {
  // A control holding others moves them, or changes what they are drawn on;
  // a control in no parent is drawn nowhere, the form aside.
  if (!parent_) {
    if (IsWindowed()) SceneChanged();
    return;
  }
  // The cast relies on IsWindowed being true only for TWinControl and its descendants. A windowed
  // control without children is reported singly, like a shape.
  if (IsWindowed() && static_cast<const TWinControl*>(this)->ControlCount() > 0) {
    SceneChanged();
    return;
  }
  if (observers)
    for (ISceneObserver* observer : *observers) observer->ControlChanged(*this);
  Services().Window().Invalidate();
}

void TControl::SceneChanged() {
  if (observers)
    for (ISceneObserver* observer : *observers) observer->SceneChanged();
  Services().Window().Invalidate();
}

void TControl::UpdateBounds() {
  auto clamp = [](std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
  };
  // With left_ 2147483600 and width_ 100 the sum is 2147483700, which is held at 2147483647.
  bounds_ = TRect{left_, top_, clamp(std::int64_t{left_} + width_), clamp(std::int64_t{top_} + height_)};
  // An id other than NoId implies a parent with a scene index: InsertControl gives the id, and
  // both ways of leaving a parent reset it.
  if (sceneId_ != SceneIndex::NoId) parent_->scene_->Moved(sceneId_, bounds_);
}

void TControl::SetLeft(std::int32_t value) {
  left_ = value;
  // The rectangle is refreshed before the report, so observers already read the new one.
  UpdateBounds();
  Changed();
}

void TControl::SetTop(std::int32_t value) {
  top_ = value;
  UpdateBounds();
  Changed();
}

void TControl::SetWidth(std::int32_t value) {
  width_ = value;
  UpdateBounds();
  Changed();
}

void TControl::SetHeight(std::int32_t value) {
  height_ = value;
  UpdateBounds();
  Changed();
}

// Reports once for all four values, and does not pass through the virtual SetWidth and SetHeight.
void TControl::SetBounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) {
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  UpdateBounds();
  Changed();
}

void TControl::StartSize(std::int32_t width, std::int32_t height) {
  width_ = width;
  height_ = height;
  UpdateBounds();
}

void TControl::SetVisible(bool value) {
  visible_ = value;
  SceneChanged();
}

// A null parent just takes the control out. Setting the same parent again keeps the control's
// place in the drawing order.
void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  if (parent_) parent_->RemoveControl(this);
  parent_ = parent;
  if (parent_) parent_->InsertControl(this);
  SceneChanged();
}

void TControl::BeforeDestruction() {
  // A control going with its parent has no parent_ by now, so it skips this search.
  if (parent_) parent_->RemoveControl(this);
  parent_ = nullptr;
  SceneChanged();
}

void TWinControl::InsertControl(TControl* control) {
  if (!scene_) scene_ = std::make_unique<SceneIndex>();
  const bool windowed = control->IsWindowed();
  control->sceneId_ = scene_->Insert(*control, windowed);
  // With three shapes and one panel, nonWindowed_ is 3 and the list holds 4: a new label goes in
  // at index 3 and the panel moves to 4. While no windowed child exists, the end of the list is
  // the right place for either sort.
  if (windowed || nonWindowed_ == controls_.size()) {
    controls_.push_back(control);
  } else {
    controls_.insert(controls_.begin() + static_cast<std::ptrdiff_t>(nonWindowed_), control);
  }
  if (!windowed) ++nonWindowed_;
}

void TWinControl::RemoveControl(TControl* control) {
  // From the back: children are destroyed last first, so this stays linear.
  auto it = std::find(controls_.rbegin(), controls_.rend(), control);
  if (it == controls_.rend()) return;
  scene_->Remove(control->sceneId_);
  control->sceneId_ = SceneIndex::NoId;
  if (!control->IsWindowed()) --nonWindowed_;
  // The base of a reverse iterator lies one past its element, so the step to the next one is what
  // makes erase hit the control itself.
  controls_.erase(std::next(it).base());
}

void TWinControl::BeforeDestruction() {
  // Children go with their parent.
  while (!controls_.empty()) {
    TControl* last = controls_.back();
    controls_.pop_back();
    if (!last->IsWindowed()) --nonWindowed_;
    scene_->Remove(last->sceneId_);
    last->sceneId_ = SceneIndex::NoId;
    last->parent_ = nullptr;
    last->Destroy();
  }
  TControl::BeforeDestruction();
}

namespace {

bool Fits(std::int64_t value) { return value >= INT32_MIN && value <= INT32_MAX; }
std::int32_t Held(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

// Realign and LayoutOverflow walk the same way; the sums are wide so that
// neither can overflow.
void TWinControl::Realign() {
  std::int64_t top = 0;
  const std::int32_t width = ClientWidth();
  const std::int64_t height = ClientHeight();
  for (TControl* control : controls_) {
    if (control->Align != TAlign::alTop) continue;
    control->SetBounds(0, Held(top), width, control->Height());
    // The position is held before the height is added, so the sum stays small however many
    // children there are. Heights 41 and 19 in a client height of 480 land at 0 and 41, leaving
    // alClient top 60 and height 420.
    top = std::int64_t{Held(top)} + control->Height();
  }
  for (TControl* control : controls_) {
    if (control->Align == TAlign::alClient) control->SetBounds(0, Held(top), width, Held(height - Held(top)));
  }
}

const TControl* TWinControl::LayoutOverflow() const {
  std::int64_t top = 0;
  for (const TControl* control : controls_) {
    if (control->Align != TAlign::alTop) continue;
    top += control->Height();
    // Two heights of 2000000000 add up to 4000000000, so the second control is returned. Stopping
    // at the first misfit also keeps the sum itself in range.
    if (!Fits(top)) return control;
  }
  for (const TControl* control : controls_) {
    if (control->Align == TAlign::alClient && !Fits(ClientHeight() - top)) return control;
  }
  return nullptr;
}

TPanel::TPanel(TComponent* owner) : TWinControl(owner) {
  // Replaces the kind the base constructors set; without it, Kind would find a base's kind and
  // answer Other.
  SetKind(TClassKind::Panel);
  StartSize(185, 41);
}

void TPanel::SetColor(TColor value) {
  color_ = value;
  Changed();
}

void TPanel::SetBorderStyle(TBorderStyle value) {
  if (Assign(borderStyle_, value)) Changed();
}

void TPanel::SetBevelOuter(TBevelCut value) {
  if (Assign(bevelOuter_, value)) Changed();
}

TShape::TShape(TComponent* owner) : TControl(owner) {
  SetKind(TClassKind::Shape);
  StartSize(65, 65);
}

void TShape::SetBrushColor(TColor value) {
  if (Assign(brush_.Color, value)) Changed();
}

void TShape::SetBrushStyle(TBrushStyle value) {
  if (Assign(brush_.Style, value)) Changed();
}

void TShape::SetPenColor(TColor value) {
  if (Assign(pen_.Color, value)) Changed();
}

void TShape::SetPenStyle(TPenStyle value) {
  if (Assign(pen_.Style, value)) Changed();
}

void TShape::SetPenWidth(std::int32_t value) {
  if (Assign(pen_.Width, value)) Changed();
}

void TShape::SetShape(TShapeType value) {
  if (Assign(shape_, value)) Changed();
}

TImage::TImage(TComponent* owner) : TControl(owner) {
  SetKind(TClassKind::Image);
  StartSize(105, 105);
}

// Only the pointer is kept, so the picture must outlive its use here. Changed follows the fitting
// because a new picture of the same size must be redrawn too.
void TImage::SetPicture(const TPicture* picture) {
  picture_ = picture;
  if (autoSize_) FitToPicture();
  Changed();
}

// Switching it off leaves the size as it is.
void TImage::SetAutoSize(bool value) {
  autoSize_ = value;
  if (autoSize_) FitToPicture();
}

void TImage::SetTransparent(bool value) {
  if (Assign(transparent_, value)) Changed();
}

void TImage::SetStretch(bool value) {
  if (Assign(stretch_, value)) Changed();
}

void TImage::SetCenter(bool value) {
  if (Assign(center_, value)) Changed();
}

void TImage::FitToPicture() {
  // Without a picture, or with one lacking width or height, the control keeps its present size.
  if (picture_ && picture_->Width > 0 && picture_->Height > 0) {
    SetWidth(picture_->Width);
    SetHeight(picture_->Height);
  }
}

TLabel::TLabel(TComponent* owner) : TControl(owner) {
  SetKind(TClassKind::Label);
  StartSize(65, 17);
}

void TLabel::SetCaption(const std::string& value) {
  caption_ = value;
  Changed();
}

void TLabel::SetFont(const TFont& value) {
  if (Assign(font_, value)) Changed();
}

void TLabel::SetTransparent(bool value) {
  if (Assign(transparent_, value)) Changed();
}

void TLabel::SetWordWrap(bool value) {
  if (Assign(wordWrap_, value)) Changed();
}

void TLabel::SetAutoSize(bool value) {
  if (Assign(autoSize_, value)) Changed();
}

TStatusBar::TStatusBar(TComponent* owner) : TWinControl(owner) {
  SetKind(TClassKind::StatusBar);
  Align = TAlign::alNone;
  StartSize(0, 19);
  // Even a bar without panels gets a number of its own, so it never matches another bar.
  Revise();
}

void TStatusBar::Revise() {
  // One counter serves all bars: two new bars get 1 and 2, and the next change to the first makes
  // it 3.
  static std::uint64_t revisions = 0;
  revision_ = ++revisions;
}

void TStatusBar::SetPanelText(int index, const std::string& text) {
  // An index out of range, a negative one included, throws here before anything has changed.
  panels_.at(static_cast<std::size_t>(index)).Text = text;
  // The new revision must be in place before observers are told, or they could take the panels for
  // unchanged.
  Revise();
  Changed();
}

void TStatusBar::SetPanels(std::vector<TStatusPanel> panels) {
  panels_ = std::move(panels);
  Revise();
  Changed();
}

void TStatusBar::SetColor(TColor value) {
  if (Assign(color_, value)) Changed();
}

TListBox::TListBox(TComponent* owner) : TWinControl(owner) {
  SetKind(TClassKind::ListBox);
  StartSize(121, 97);
}

void TListBox::SetItems(std::vector<std::string> items) {
  items_ = std::move(items);
  Changed();
}

void TListBox::SetColor(TColor value) {
  if (Assign(color_, value)) Changed();
}

void TListBox::SetItemHeight(std::int32_t value) {
  if (Assign(itemHeight_, value)) Changed();
}

void TListBox::SetFont(const TFont& value) {
  if (Assign(font_, value)) Changed();
}

void TListBox::SetBorderStyle(TBorderStyle value) {
  if (Assign(borderStyle_, value)) Changed();
}

void TListBox::SetBevelKind(TBevelKind value) {
  if (Assign(bevelKind_, value)) Changed();
}

void TListBox::SetBevelOuter(TBevelCut value) {
  if (Assign(bevelOuter_, value)) Changed();
}

TForm::TForm(TComponent* owner) : TWinControl(owner) { SetKind(TClassKind::Form); }

// Only stores the size; aligned children take it up at the next Realign.
void TForm::SetClientSize(std::int32_t width, std::int32_t height) {
  clientWidth_ = width;
  clientHeight_ = height;
}

// The window's colour and font reach every control it holds (labels and
// status bars draw with them), so a change is one to the whole scene.
void TForm::SetColor(TColor value) {
  if (Assign(color_, value)) SceneChanged();
}

void TForm::SetFont(const TFont& value) {
  if (Assign(font_, value)) SceneChanged();
}

void TForm::Close() {
  // The flag stays set, so further calls do not ask the window again.
  if (closeRequested_) return;
  closeRequested_ = true;
  Services().Window().CloseMainWindow();
}

}  // namespace vesk
