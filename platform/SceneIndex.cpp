#include "platform/SceneIndex.h"

#include <algorithm>

#include "platform/Controls.h"

namespace vesk {
namespace {

// Revisions are drawn from one count for every index (see the header).
std::uint64_t lastRevision = 0;

// From the back: what moves was put there last, after what stands still.
void Erase(std::vector<SceneIndex::Id>& ids, SceneIndex::Id id) {
  auto it = std::find(ids.rbegin(), ids.rend(), id);
  if (it == ids.rend()) return;
  *it = ids.back();
  ids.pop_back();
}

}  // namespace

TClassKind SceneIndex::Entry::Kind() const {
  if (!kindKnown) {
    kind = control->Kind();
    kindKnown = true;
  }
  return kind;
}

SceneIndex::SceneIndex() : revision_(++lastRevision) {}

void SceneIndex::CellsOf(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                         CellRange& range) const {
  // Right and bottom lie outside the rectangle; shifts round towards minus infinity.
  range = CellRange{left >> shift_, top >> shift_, (right - 1) >> shift_, (bottom - 1) >> shift_};
}

bool SceneIndex::Fits(const CellRange& range) const {
  return range.x0 >= gridX_ && range.y0 >= gridY_ && std::int64_t{range.x1} < std::int64_t{gridX_} + columns_ &&
         std::int64_t{range.y1} < std::int64_t{gridY_} + rows_ && CellCount(range) <= searchCells_;
}

SceneIndex::Id SceneIndex::Insert(TControl& control, bool windowed) {
  const TRect& bounds = control.BoundsRect();
  Entry entry;
  entry.left = bounds.Left;
  entry.top = bounds.Top;
  entry.right = bounds.Right;
  entry.bottom = bounds.Bottom;
  entry.life = control.Life();
  entry.control = &control;
  // The windowed part of the list comes after every non-windowed control.
  const std::size_t part = windowed ? 1 : 0;
  entry.order = (std::uint64_t{part} << 62) + nextOrder_[part]++;
  entry.pending = true;
  Id id;
  if (!free_.empty()) {
    id = free_.back();
    free_.pop_back();
    entries_[id] = entry;
  } else {
    id = static_cast<Id>(entries_.size());
    entries_.push_back(entry);
  }
  ++live_;
  // A parent nobody searches would otherwise collect mentions without end.
  if (pending_.size() > 2 * entries_.size() + 64) PlacePending();
  pending_.push_back(id);
  revision_ = ++lastRevision;
  return id;
}

void SceneIndex::Remove(Id id) {
  Unplace(id);
  entries_[id] = Entry{};
  free_.push_back(id);
  --live_;
  revision_ = ++lastRevision;
}

void SceneIndex::Moved(Id id, const TRect& bounds) {
  Entry& entry = entries_[id];
  if (entry.left == bounds.Left && entry.top == bounds.Top && entry.right == bounds.Right &&
      entry.bottom == bounds.Bottom)
    return;
  const auto takeBounds = [&] {
    entry.left = bounds.Left;
    entry.top = bounds.Top;
    entry.right = bounds.Right;
    entry.bottom = bounds.Bottom;
  };
  if (entry.pending) {
    takeBounds();  // placed where it lies at the next search
    return;
  }
  if (!entry.mover && entry.moves < MovesOfAMover) ++entry.moves;
  if (!entry.mover && entry.moves == MovesOfAMover && movers_.size() < MostMovers) {
    Unplace(id);
    entry.mover = true;
    movers_.push_back(id);
  }
  if (entry.mover) {
    takeBounds();
    return;
  }
  const bool hasArea = bounds.Left < bounds.Right && bounds.Top < bounds.Bottom;
  if (entry.inCells && hasArea) {
    CellRange before, after;
    CellsOf(entry.left, entry.top, entry.right, entry.bottom, before);
    CellsOf(bounds.Left, bounds.Top, bounds.Right, bounds.Bottom, after);
    if (Fits(after)) {
      // A step: only the cells it leaves and those it enters change (none,
      // the usual case, within the same cells).
      if (before.x0 != after.x0 || before.y0 != after.y0 || before.x1 != after.x1 || before.y1 != after.y1) {
        for (std::int32_t y = before.y0; y <= before.y1; ++y)
          for (std::int32_t x = before.x0; x <= before.x1; ++x)
            if (!Inside(after, x, y)) Erase(Cell(x, y), id);
        for (std::int32_t y = after.y0; y <= after.y1; ++y)
          for (std::int32_t x = after.x0; x <= after.x1; ++x)
            if (!Inside(before, x, y)) Cell(x, y).push_back(id);
      }
      takeBounds();
      return;
    }
  }
  Unplace(id);
  takeBounds();
  Place(id);
}

void SceneIndex::Place(Id id) const {
  Entry& entry = entries_[id];
  entry.inCells = entry.wide = false;
  if (!(entry.left < entry.right && entry.top < entry.bottom)) return;  // touches nothing
  CellRange range;
  CellsOf(entry.left, entry.top, entry.right, entry.bottom, range);
  if (!Fits(range)) {
    entry.wide = true;
    wide_.push_back(id);
    return;
  }
  entry.inCells = true;
  for (std::int32_t y = range.y0; y <= range.y1; ++y)
    for (std::int32_t x = range.x0; x <= range.x1; ++x) Cell(x, y).push_back(id);
}

bool SceneIndex::GridStale() const {
  if (columns_ == 0) return true;
  if (shift_ > NarrowestShift && live_ > 4 * laidOutFor_ + 64) return true;
  return wide_.size() > 2 * wideAfterLayout_ + 64;
}

void SceneIndex::Regrid() const {
  // The parent's area, and the entries' as far as a panel's size beyond it:
  // what lies farther off is searched one by one.
  std::int64_t width = 0, height = 0;
  for (const Entry& entry : entries_)
    if (entry.control && entry.control->Parent()) {
      width = std::max(0, entry.control->Parent()->ClientWidth());
      height = std::max(0, entry.control->Parent()->ClientHeight());
      break;
    }
  const std::int64_t marginX = std::max<std::int64_t>(width, 64), marginY = std::max<std::int64_t>(height, 64);
  std::int64_t left = 0, top = 0, right = width, bottom = height;
  std::size_t placed = 0;
  for (const Entry& entry : entries_) {
    if (!entry.control || !(entry.left < entry.right && entry.top < entry.bottom)) continue;
    ++placed;
    left = std::min<std::int64_t>(left, std::max<std::int64_t>(entry.left, -marginX));
    top = std::min<std::int64_t>(top, std::max<std::int64_t>(entry.top, -marginY));
    right = std::max<std::int64_t>(right, std::min<std::int64_t>(entry.right, width + marginX));
    bottom = std::max<std::int64_t>(bottom, std::min<std::int64_t>(entry.bottom, height + marginY));
  }
  right = std::max(right, left + 1);
  bottom = std::max(bottom, top + 1);
  // 32-pixel cells until the panel is crowded, then 16: a step of the hero
  // on level 4 (693 x 662 pixels) grown by walls of 3 x 3 pixels was
  // quickest so at 10,000, 40,000 and 160,000 walls (8-pixel cells were
  // slower: the hero spans too many of them).
  const std::int64_t area = (right - left) * (bottom - top);
  const std::int64_t cellArea = 64 * area / static_cast<std::int64_t>(std::max<std::size_t>(placed, 1));
  int shift = NarrowestShift;
  while (shift < WidestShift && (std::int64_t{1} << (2 * (shift + 1))) <= cellArea) ++shift;
  auto cellsFor = [&](int s) {
    return (((right - 1) >> s) - (left >> s) + 1) * (((bottom - 1) >> s) - (top >> s) + 1);
  };
  while (cellsFor(shift) > MostGridCells) ++shift;
  shift_ = shift;
  gridX_ = static_cast<std::int32_t>(left >> shift);
  gridY_ = static_cast<std::int32_t>(top >> shift);
  columns_ = static_cast<std::int32_t>(((right - 1) >> shift) - (left >> shift) + 1);
  rows_ = static_cast<std::int32_t>(((bottom - 1) >> shift) - (top >> shift) + 1);
  // 512 x 512 pixels: what a search of 32-pixel cells looked at.
  searchCells_ = shift <= 9 ? std::int64_t{1} << (2 * (9 - shift)) : 1;
  cells_.assign(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_), std::vector<Id>());
  wide_.clear();
  for (Id id = 0; id < entries_.size(); ++id) {
    Entry& entry = entries_[id];
    entry.inCells = entry.wide = false;
    if (!entry.control || entry.mover) continue;
    entry.pending = false;
    Place(id);
  }
  pending_.clear();
  laidOutFor_ = live_;
  wideAfterLayout_ = wide_.size();
}

void SceneIndex::PlacePending() const {
  if (GridStale()) {
    Regrid();
    return;
  }
  for (Id id : pending_) {
    Entry& entry = entries_[id];
    if (!entry.pending) continue;  // gone, or placed through an earlier mention
    entry.pending = false;
    Place(id);
  }
  pending_.clear();
}

void SceneIndex::Unplace(Id id) {
  Entry& entry = entries_[id];
  if (entry.mover) {
    Erase(movers_, id);
    entry.mover = false;
  }
  if (entry.wide) Erase(wide_, id);
  if (entry.inCells) {
    CellRange range;
    CellsOf(entry.left, entry.top, entry.right, entry.bottom, range);
    for (std::int32_t y = range.y0; y <= range.y1; ++y)
      for (std::int32_t x = range.x0; x <= range.x1; ++x) Erase(Cell(x, y), id);
  }
  entry.inCells = entry.wide = false;
}

bool SceneIndex::Near(const TRect& area, std::vector<Id>& out) const {
  out.clear();
  if (!(area.Left < area.Right && area.Top < area.Bottom)) return true;  // nothing shares a pixel with it
  CellRange range;
  CellsOf(area.Left, area.Top, area.Right, area.Bottom, range);
  // Too wide a search places nothing: the whole frame's paint leaves the
  // grid's upkeep to the first step.
  if (CellCount(range) > searchCells_) return false;
  if (!pending_.empty() || GridStale()) {
    PlacePending();
    CellsOf(area.Left, area.Top, area.Right, area.Bottom, range);  // the cells may be of another size now
    if (CellCount(range) > searchCells_) return false;
  }
  // Only the part within the grid holds anything; what lies outside it is wide.
  const std::int32_t x0 = std::max(range.x0, gridX_), y0 = std::max(range.y0, gridY_);
  const std::int32_t x1 =
      static_cast<std::int32_t>(std::min<std::int64_t>(range.x1, std::int64_t{gridX_} + columns_ - 1));
  const std::int32_t y1 = static_cast<std::int32_t>(std::min<std::int64_t>(range.y1, std::int64_t{gridY_} + rows_ - 1));
  if (x0 <= x1 && y0 <= y1) {
    const int shift = shift_;
    const auto columns = static_cast<std::size_t>(columns_);
    const std::vector<Id>* row = &Cell(x0, y0);
    for (std::int32_t y = y0; y <= y1; ++y, row += columns) {
      const std::vector<Id>* cell = row;
      for (std::int32_t x = x0; x <= x1; ++x, ++cell)
        for (const Id id : *cell) {
          const Entry& entry = entries_[id];
          // An entry in several of these cells is taken in the first of them only.
          if (x != std::max(entry.left >> shift, x0) || y != std::max(entry.top >> shift, y0)) continue;
          if (RectsTouch(area, TRect{entry.left, entry.top, entry.right, entry.bottom})) out.push_back(id);
        }
    }
  }
  const std::vector<Id>* const aparts[] = {&wide_, &movers_};
  for (const std::vector<Id>* apart : aparts)
    for (const Id id : *apart) {
      const Entry& entry = entries_[id];
      if (RectsTouch(area, TRect{entry.left, entry.top, entry.right, entry.bottom})) out.push_back(id);
    }
  std::sort(out.begin(), out.end(), [this](Id a, Id b) { return entries_[a].order < entries_[b].order; });
  return true;
}

}  // namespace vesk
