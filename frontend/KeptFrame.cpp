#include "frontend/KeptFrame.h"

#include <algorithm>
#include <functional>
#include <type_traits>
#include <utility>

#include "platform/StateWriter.h"

namespace vesk::frontend {

Rect Rect::United(const Rect& other) const {
  if (Empty()) return other;
  if (other.Empty()) return *this;
  const int left = std::min(x, other.x), top = std::min(y, other.y);
  const int right = std::max(x + w, other.x + other.w), bottom = std::max(y + h, other.y + other.h);
  return {left, top, right - left, bottom - top};
}

void MergeOverlaps(std::vector<Rect>& rects) {
  for (bool merged = true; merged;) {
    merged = false;
    for (std::size_t i = 0; i < rects.size() && !merged; ++i) {
      for (std::size_t j = i + 1; j < rects.size(); ++j) {
        if (!rects[i].Intersects(rects[j])) continue;
        rects[i] = rects[i].United(rects[j]);
        rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
        merged = true;
        break;
      }
    }
  }
}

namespace {

// A rectangle is one value of 16 bytes: one check and one copy.
static_assert(sizeof(Rect) == 16 && std::is_trivially_copyable_v<Rect>);

enum class Drawn : char { Form, Shape, Image, Label, StatusBar, ListBox, Panel, Windowed };

}  // namespace

KeptFrame::KeptFrame(ILabelHeights& heights) : heights_(heights) { ObserveScene(*this); }

KeptFrame::~KeptFrame() { StopObservingScene(*this); }

// Where a control drawn in `rect` draws its children, and on what colour.
KeptFrame::Holder KeptFrame::HolderOf(const TControl& control, ControlLook look, const Rect& rect) {
  if (look == ControlLook::Panel) {
    const auto& panel = static_cast<const TPanel&>(control);
    const int border = panel.BorderStyle() == TBorderStyle::bsSingle ? 1 : 0;
    return {&panel, {rect.x + border, rect.y + border, rect.w - 2 * border, rect.h - 2 * border}, panel.Color()};
  }
  if (look == ControlLook::Windowed) return {static_cast<const TWinControl*>(&control), rect, clBtnFace};
  return {};
}

// What one control's drawing reads, after its rectangle `rect` (form pixels).
inline void KeptFrame::DescribeControl(std::string& out, const TControl& control, ControlLook look, const Rect& rect,
                                       TColor parentColor, const TFont& parentFont) {
  StateWriter state(out);
  state << rect;
  switch (look) {
    case ControlLook::Shape: {
      const auto& shape = static_cast<const TShape&>(control);
      state << Drawn::Shape << shape.Shape() << shape.Pen().Color << shape.Pen().Style << shape.Pen().Width
            << shape.Brush().Color << shape.Brush().Style;
      break;
    }
    case ControlLook::Image: {
      const auto& image = static_cast<const TImage&>(control);
      const TPicture* picture = image.Picture();
      state << Drawn::Image << picture << (picture ? picture->Data : nullptr) << image.Transparent() << image.Stretch()
            << image.Center();
      break;
    }
    case ControlLook::Label: {
      const auto& label = static_cast<const TLabel&>(control);
      state << Drawn::Label << label.Caption() << label.Font() << label.Transparent() << label.WordWrap()
            << label.AutoSize() << ColorToRGB(parentColor);
      break;
    }
    case ControlLook::StatusBar: {
      const auto& bar = static_cast<const TStatusBar&>(control);
      state << Drawn::StatusBar << bar.Color() << parentFont << bar.PanelCount();
      for (int p = 0; p < bar.PanelCount(); ++p) state << bar.PanelWidth(p) << bar.PanelText(p);
      break;
    }
    case ControlLook::ListBox: {
      const auto& list = static_cast<const TListBox&>(control);
      state << Drawn::ListBox << list.Color() << list.ItemHeight() << list.Font() << list.BorderStyle()
            << list.BevelKind() << list.BevelOuter() << list.Items().size();
      for (const std::string& item : list.Items()) state << item;
      break;
    }
    case ControlLook::Panel: {
      const auto& panel = static_cast<const TPanel&>(control);
      state << Drawn::Panel << panel.Color() << panel.BorderStyle() << panel.BevelOuter();
      break;
    }
    case ControlLook::Windowed:
      state << Drawn::Windowed;
      break;
    case ControlLook::Form:  // never a child's look
    case ControlLook::Nothing:
      break;
  }
}

// Walks the controls in drawing order and writes down what each drawing reads.
void KeptFrame::Describe(Scene& scene) {
  const TForm& form = *form_;
  const Rect client{0, 0, form.ClientWidth(), form.ClientHeight()};
  labels_.clear();
  // Room for as many controls as the last description held, or as the form
  // has components when there was none: a big scene's lists grown step by
  // step were copied again and again, into pages faulted in anew each time.
  const std::size_t expected = std::max(drawn_.entries.size(), static_cast<std::size_t>(form.ComponentCount()) + 1);
  scene.entries.reserve(expected);
  scene.state.reserve(std::max(drawn_.state.size(), expected * BytesPerControl));
  scene.entries.push_back({&form, client, scene.state.size(), 0, client, ControlLook::Form, form.Color()});
  StateWriter(scene.state) << Drawn::Form << client << form.Color();
  scene.entries.back().length = scene.state.size() - scene.entries.back().offset;
  DescribeChildren(scene, form, 0, 0, client, form.Color(), form.Font());
  std::sort(labels_.begin(), labels_.end(), [](const Label& a, const Label& b) {
    return std::less<>()(a.parent, b.parent) || (a.parent == b.parent && a.order < b.order);
  });
}

// (x, y) is the parent's client origin in form pixels, `clip` what the
// parents leave visible of it.
void KeptFrame::DescribeChildren(Scene& scene, const TWinControl& parent, int x, int y, const Rect& clip,
                                 TColor parentColor, const TFont& parentFont) {
  for (const TControl* child : parent.ControlList()) {
    const TControl& control = *child;
    if (!control.Visible() || control.Destroyed()) continue;
    const Rect rect = PaintRect(control).Translated(x, y);
    if (rect.Empty()) continue;
    const Rect visible = rect.Intersected(clip);
    const ControlLook look = LookOf(control);
    if (look == ControlLook::Label) labels_.push_back({&parent, parent.Scene()->At(control.SceneId()).order, &control});
    scene.entries.push_back(
        {&control, visible, scene.state.size(), 0, rect, look, parentColor, &parent, control.SceneId()});
    const std::size_t index = scene.entries.size() - 1;
    DescribeControl(scene.state, control, look, rect, parentColor, parentFont);
    scene.entries[index].length = scene.state.size() - scene.entries[index].offset;
    if (look != ControlLook::Panel && look != ControlLook::Windowed) continue;
    const Holder holder = HolderOf(control, look, rect);
    DescribeChildren(scene, *holder.parent, holder.inside.x, holder.inside.y, visible.Intersected(holder.inside),
                     holder.color, parentFont);
  }
}

// Where the children of `parent` are drawn, as DescribeChildren finds it
// walking down: false when they are not drawn at all.
bool KeptFrame::PlaceChildrenOf(const TWinControl& parent, Placement& out) {
  const TForm& form = *form_;
  if (&parent == &form) {
    out = {0, 0, {0, 0, form.ClientWidth(), form.ClientHeight()}, form.Color()};
    return true;
  }
  Placement outer;
  Rect rect;
  if (!Place(parent, outer, rect)) return false;
  const ControlLook look = LookOf(parent);
  if (look != ControlLook::Panel && look != ControlLook::Windowed) return false;
  const Holder holder = HolderOf(parent, look, rect);
  out = {holder.inside.x, holder.inside.y, rect.Intersected(outer.clip).Intersected(holder.inside), holder.color};
  return true;
}

// Where a control is drawn, as DescribeChildren finds it: its rectangle in
// form pixels and the placement of its parent's children; false when it is
// not drawn.
bool KeptFrame::Place(const TControl& control, Placement& at, Rect& rect) {
  const TWinControl* parent = control.Parent();
  if (!parent || !control.Visible() || control.Destroyed()) return false;
  if (!PlaceChildrenOf(*parent, at)) return false;
  rect = PaintRect(control).Translated(at.x, at.y);
  return !rect.Empty();
}

bool KeptFrame::VisibleRect(const TForm& form, const TControl& control, Rect& visible) {
  if (form_ != &form) {
    form_ = &form;
    Forget();
  }
  Placement at;
  Rect rect;
  if (!Place(control, at, rect)) return false;
  visible = rect.Intersected(at.clip);
  return true;
}

void KeptFrame::ControlChanged(const TControl& control) {
  if (restructured_) return;  // everything is described again anyway
  if (!told_.empty() && told_.back().control == &control) return;
  if (told_.size() >= MaxTold) {
    // So many changes cost as much to follow as to describe the scene.
    SceneChanged();
    return;
  }
  told_.push_back({&control, control.Life()});
}

void KeptFrame::SceneChanged() {
  restructured_ = true;
  told_.clear();
}

void KeptFrame::Forget() {
  drawn_.entries.clear();
  SceneChanged();
}

// The frame's entry of a living control, null when it has none.
KeptFrame::Entry* KeptFrame::DrawnEntry(const TControl& control) {
  if (!indexed_) {
    entriesOf_.clear();
    EntriesOf* entries = nullptr;
    for (std::size_t i = 0; i < drawn_.entries.size(); ++i) {
      const Entry& drawn = drawn_.entries[i];
      if (!drawn.parent) continue;
      if (!entries || entries->parent != drawn.parent) {
        const auto it = std::find_if(entriesOf_.begin(), entriesOf_.end(),
                                     [&](const EntriesOf& of) { return of.parent == drawn.parent; });
        entries = it != entriesOf_.end() ? &*it : &entriesOf_.emplace_back(EntriesOf{drawn.parent, {}});
      }
      if (entries->byId.size() <= drawn.id) entries->byId.resize(std::size_t{drawn.id} + 1, 0);
      entries->byId[drawn.id] = static_cast<std::uint32_t>(i + 1);
    }
    indexed_ = true;
  }
  const SceneIndex::Id id = control.SceneId();
  for (const EntriesOf& entries : entriesOf_) {
    if (entries.parent != control.Parent()) continue;
    if (id >= entries.byId.size() || entries.byId[id] == 0) return nullptr;
    Entry& drawn = drawn_.entries[entries.byId[id] - 1];
    return drawn.control == &control ? &drawn : nullptr;
  }
  return nullptr;
}

// Brings the frame up to date from the controls told as changed alone, and
// adds where each one was and is when its description changed. False when
// one of them came into the drawing or went out of it: where it lies in the
// order takes the whole description.
bool KeptFrame::FollowTold(std::vector<Rect>& changed) {
  for (const Told& told : told_) {
    // A control is destroyed only after leaving its parent, which is told
    // as a change of the whole scene; this is no more than a guard.
    if (!told.life.Alive()) return false;
    const TControl& control = *told.control;
    Entry* old = DrawnEntry(control);
    Placement at;
    Rect rect;
    const bool drawn = Place(control, at, rect);
    if (!drawn && !old) continue;
    if (!drawn || !old) return false;
    scratch_.clear();
    DescribeControl(scratch_, control, old->look, rect, at.color, form_->Font());
    const Rect visible = rect.Intersected(at.clip);
    if (old->rect == visible && old->length == scratch_.size() &&
        drawn_.state.compare(old->offset, old->length, scratch_) == 0)
      continue;
    changed.push_back(old->rect);
    changed.push_back(visible);
    old->rect = visible;
    old->full = rect;
    old->parentColor = at.color;
    if (scratch_.size() <= old->length) {
      std::copy(scratch_.begin(), scratch_.end(), drawn_.state.begin() + static_cast<std::ptrdiff_t>(old->offset));
      spare_ += old->length - scratch_.size();
    } else {
      spare_ += old->length;
      old->offset = drawn_.state.size();
      drawn_.state += scratch_;
    }
    old->length = scratch_.size();
  }
  told_.clear();
  // Bytes no control reads any more are dropped with the next whole description.
  if (spare_ > drawn_.state.size() / 2) SceneChanged();
  return true;
}

// Where the frame `now` differs from `before`: a control that changed,
// appeared or went, and one that now lies above a control it lay below.
void KeptFrame::ChangedRects(const Scene& before, const Scene& now, std::vector<Rect>& changed) {
  const auto same = [&](const Entry& a, const Entry& b) {
    return a.rect == b.rect && a.length == b.length &&
           now.state.compare(b.offset, b.length, before.state, a.offset, a.length) == 0;
  };
  const auto add = [&](const Rect& rect) {
    if (!rect.Empty()) changed.push_back(rect);
  };
  if (before.entries.size() == now.entries.size()) {
    // The same controls in the same order, as after most steps: what changed
    // is where a control was and is, pair by pair, with no search.
    const std::size_t mark = changed.size();
    bool sameOrder = true;
    for (std::size_t i = 0; sameOrder && i < now.entries.size(); ++i) {
      const Entry &old = before.entries[i], &drawn = now.entries[i];
      sameOrder = old.control == drawn.control;
      if (sameOrder && !same(old, drawn)) {
        add(old.rect);
        add(drawn.rect);
      }
    }
    if (sameOrder) return;
    changed.resize(mark);
  }

  drawnOrder_.clear();
  for (std::size_t i = 0; i < before.entries.size(); ++i) drawnOrder_.emplace_back(before.entries[i].control, i);
  std::sort(drawnOrder_.begin(), drawnOrder_.end());
  matched_.assign(before.entries.size(), 0);
  std::size_t highest = 0;
  bool any = false;
  for (const Entry& drawn : now.entries) {
    const auto it =
        std::lower_bound(drawnOrder_.begin(), drawnOrder_.end(), std::make_pair(drawn.control, std::size_t(0)));
    if (it == drawnOrder_.end() || it->first != drawn.control) {
      add(drawn.rect);
      continue;
    }
    const std::size_t index = it->second;
    const Entry& old = before.entries[index];
    matched_[index] = 1;
    if (!same(old, drawn)) {
      add(old.rect);
      add(drawn.rect);
    } else if (any && index < highest) {
      add(drawn.rect);  // drawn before something it used to lie below
    }
    highest = std::max(highest, index);
    any = true;
  }
  for (std::size_t i = 0; i < before.entries.size(); ++i)
    if (!matched_[i]) add(before.entries[i].rect);
}

bool KeptFrame::Update(const TForm& form, bool whole, std::vector<Rect>& changed) {
  if (form_ != &form) {
    form_ = &form;
    Forget();
  }
  whole = whole || drawn_.entries.empty();
  if (!whole && !restructured_) {
    // Only what was told changed: the cost follows the changes, not the scene.
    // Where it stopped, what it followed is already in the frame and in `changed`.
    if (FollowTold(changed)) return true;
  }
  describing_.entries.clear();
  describing_.state.clear();
  Describe(describing_);
  ++wholeDescriptions_;
  if (!whole) ChangedRects(drawn_, describing_, changed);
  std::swap(drawn_, describing_);
  restructured_ = false;
  told_.clear();
  indexed_ = false;
  spare_ = 0;
  return false;
}

}  // namespace vesk::frontend
