// The scene as the last frame drew it, kept from frame to frame so that a
// front end draws again only where something changed. Every front end
// alike: the kept frame walks the controls in drawing order, writes down
// what each one's drawing reads, follows the controls' change notices
// (ISceneObserver) so that a step describes again only what it changed, and
// says where the frame changed, in scene pixels, as plain rectangles. It
// reads the model and never changes it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "frontend/Layout.h"
#include "platform/Classes.h"
#include "platform/ControlLook.h"
#include "platform/Controls.h"

namespace vesk::frontend {

// A rectangle of scene pixels.
struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool Empty() const { return w <= 0 || h <= 0; }
  bool operator==(const Rect&) const = default;
  // Inline, for the walks over every control.
  Rect Intersected(const Rect& other) const {
    const int left = std::max(x, other.x), top = std::max(y, other.y);
    const int right = std::min(x + w, other.x + other.w), bottom = std::min(y + h, other.y + other.h);
    if (right <= left || bottom <= top) return {};
    return {left, top, right - left, bottom - top};
  }
  bool Intersects(const Rect& other) const { return !Intersected(other).Empty(); }
  Rect United(const Rect& other) const;
  Rect Translated(int dx, int dy) const { return {x + dx, y + dy, w, h}; }
};

// Overlapping rectangles become their union, until none overlap.
void MergeOverlaps(std::vector<Rect>& rects);

class KeptFrame final : private ISceneObserver {
 public:
  // One control as the frame draws it, in drawing order (the form first):
  // where it lies (`full`), what its parents leave visible of it (`rect`),
  // and a copy of everything its drawing reads, as bytes of State().
  // Pointers are followed only while the frame is current.
  struct Entry {
    const TControl* control;
    Rect rect;
    std::size_t offset, length;
    Rect full;
    ControlLook look;
    TColor parentColor;  // what it is drawn on
    // Its parent and its entry in the parent's scene index, for finding it
    // by a control told as changed (none for the form).
    const TWinControl* parent = nullptr;
    SceneIndex::Id id = SceneIndex::NoId;
  };
  // A label of the frame, by parent and its scene index entry's order: a
  // label's rectangle follows its layout, not its bounds, so a front end
  // painting a region near a scene index's finds looks at these as well.
  struct Label {
    const TWinControl* parent;
    std::uint64_t order;
    const TControl* label;
  };

  // Labels are as tall as `heights` lays them out.
  explicit KeptFrame(ILabelHeights& heights);
  ~KeptFrame();
  KeptFrame(const KeptFrame&) = delete;
  KeptFrame& operator=(const KeptFrame&) = delete;

  // Brings the frame up to date with the form and adds where it changed to
  // `changed`; with `whole` (or the first time) it is described whole and
  // nothing is added, since all of it is drawn again. True when only the
  // controls told as changed were described again.
  bool Update(const TForm& form, bool whole, std::vector<Rect>& changed);
  // Forgets the frame: the next update describes it whole.
  void Forget();

  bool Empty() const { return drawn_.entries.empty(); }
  const std::vector<Entry>& Entries() const { return drawn_.entries; }
  const std::string& State() const { return drawn_.state; }
  // Sorted by parent, then order.
  const std::vector<Label>& Labels() const { return labels_; }
  // How often an update has described the whole scene.
  std::uint64_t WholeDescriptions() const { return wholeDescriptions_; }

  // What its parents leave visible of a control as the form draws it now,
  // in form pixels; false when it is not drawn.
  bool VisibleRect(const TForm& form, const TControl& control, Rect& visible);
  // The rectangle a control draws in, in its parent's client coordinates.
  Rect PaintRect(const TControl& control) {
    if (LookOf(control) == ControlLook::Label)
      return {control.Left(), control.Top(), control.Width(), heights_.HeightOf(static_cast<const TLabel&>(control))};
    return {control.Left(), control.Top(), control.Width(), control.Height()};
  }

 private:
  struct Scene {
    std::vector<Entry> entries;
    std::string state;
  };
  // Where a parent's children are drawn: their origin and clip, in form
  // pixels, and the colour under them.
  struct Placement {
    int x = 0, y = 0;
    Rect clip;
    TColor color = clBtnFace;
  };
  struct Holder {
    const TWinControl* parent = nullptr;
    Rect inside;
    TColor color = clBtnFace;
  };
  static Holder HolderOf(const TControl& control, ControlLook look, const Rect& rect);
  static void DescribeControl(std::string& out, const TControl& control, ControlLook look, const Rect& rect,
                              TColor parentColor, const TFont& parentFont);
  void Describe(Scene& scene);
  void DescribeChildren(Scene& scene, const TWinControl& parent, int x, int y, const Rect& clip, TColor parentColor,
                        const TFont& parentFont);
  bool PlaceChildrenOf(const TWinControl& parent, Placement& out);
  bool Place(const TControl& control, Placement& at, Rect& rect);
  Entry* DrawnEntry(const TControl& control);
  bool FollowTold(std::vector<Rect>& changed);
  void ChangedRects(const Scene& before, const Scene& now, std::vector<Rect>& changed);

  void ControlChanged(const TControl& control) override;
  void SceneChanged() override;
  // The controls told as changed since the last update, unless the scene
  // changed as a whole. Pointers are followed only while their life token
  // says the control lives.
  struct Told {
    const TControl* control;
    LifeToken life;
  };
  static constexpr std::size_t MaxTold = 1024;
  // About what a shape's description takes, the most common control's.
  static constexpr std::size_t BytesPerControl = 48;

  ILabelHeights& heights_;
  const TForm* form_ = nullptr;
  std::vector<Told> told_;
  bool restructured_ = true;
  std::uint64_t wholeDescriptions_ = 0;
  Scene drawn_, describing_;
  std::vector<Label> labels_;
  // The frame's entries by parent and by scene index id (the entry's index
  // + 1, 0 for none), gathered when first needed.
  struct EntriesOf {
    const TWinControl* parent;
    std::vector<std::uint32_t> byId;
  };
  std::vector<EntriesOf> entriesOf_;
  bool indexed_ = false;
  std::size_t spare_ = 0;  // state bytes that no entry reads any more
  std::string scratch_;
  // Scratch for comparing two frames, kept so a frame allocates nothing.
  std::vector<std::pair<const TControl*, std::size_t>> drawnOrder_;
  std::vector<char> matched_;
};

}  // namespace vesk::frontend
