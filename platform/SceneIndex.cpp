#include "platform/SceneIndex.h"

#include <algorithm>

#include "platform/Controls.h"

namespace vesk {
namespace {

// Revisions are drawn from one count for every index (see the header).
std::uint64_t lastRevision = 0;

void Erase(std::vector<SceneIndex::Id>& ids, SceneIndex::Id id) {
  auto it = std::find(ids.begin(), ids.end(), id);
  if (it == ids.end()) return;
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

// The cells a rectangle with area spans; false when they are more than
// MaxCells (counted wide, so no edge of the range overflows).
bool SceneIndex::CellsOf(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                         CellRange& range) {
  // Right and bottom lie outside the rectangle; shifts round towards minus infinity.
  range = CellRange{left >> CellShift, top >> CellShift, (right - 1) >> CellShift, (bottom - 1) >> CellShift};
  const std::int64_t columns = std::int64_t{range.x1} - range.x0 + 1;
  const std::int64_t rows = std::int64_t{range.y1} - range.y0 + 1;
  return columns * rows <= MaxCells;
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
  revision_ = ++lastRevision;
}

void SceneIndex::Moved(Id id, const TRect& bounds) {
  Entry& entry = entries_[id];
  if (entry.left == bounds.Left && entry.top == bounds.Top && entry.right == bounds.Right &&
      entry.bottom == bounds.Bottom)
    return;
  if (entry.pending) {
    // Placed where it lies at the next search.
    entry.left = bounds.Left;
    entry.top = bounds.Top;
    entry.right = bounds.Right;
    entry.bottom = bounds.Bottom;
    return;
  }
  const bool hasArea = bounds.Left < bounds.Right && bounds.Top < bounds.Bottom;
  if (entry.inCells && hasArea) {
    CellRange before, after;
    CellsOf(entry.left, entry.top, entry.right, entry.bottom, before);
    if (CellsOf(bounds.Left, bounds.Top, bounds.Right, bounds.Bottom, after)) {
      // A step: only the cells it leaves and those it enters change (none,
      // the usual case, within the same cells).
      if (before.x0 != after.x0 || before.y0 != after.y0 || before.x1 != after.x1 || before.y1 != after.y1) {
        for (std::int32_t y = before.y0; y <= before.y1; ++y)
          for (std::int32_t x = before.x0; x <= before.x1; ++x)
            if (!Inside(after, x, y)) {
              if (auto it = cells_.find(Key(x, y)); it != cells_.end()) Erase(it->second, id);
            }
        for (std::int32_t y = after.y0; y <= after.y1; ++y)
          for (std::int32_t x = after.x0; x <= after.x1; ++x)
            if (!Inside(before, x, y)) cells_[Key(x, y)].push_back(id);
      }
      entry.left = bounds.Left;
      entry.top = bounds.Top;
      entry.right = bounds.Right;
      entry.bottom = bounds.Bottom;
      return;
    }
  }
  Unplace(id);
  entry.left = bounds.Left;
  entry.top = bounds.Top;
  entry.right = bounds.Right;
  entry.bottom = bounds.Bottom;
  Place(id);
}

void SceneIndex::Place(Id id) const {
  Entry& entry = entries_[id];
  entry.inCells = entry.wide = false;
  if (!(entry.left < entry.right && entry.top < entry.bottom)) return;  // touches nothing
  CellRange range;
  if (!CellsOf(entry.left, entry.top, entry.right, entry.bottom, range)) {
    entry.wide = true;
    wide_.push_back(id);
    return;
  }
  entry.inCells = true;
  for (std::int32_t y = range.y0; y <= range.y1; ++y)
    for (std::int32_t x = range.x0; x <= range.x1; ++x) cells_[Key(x, y)].push_back(id);
}

void SceneIndex::PlacePending() const {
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
  if (entry.wide) Erase(wide_, id);
  if (entry.inCells) {
    CellRange range;
    CellsOf(entry.left, entry.top, entry.right, entry.bottom, range);
    for (std::int32_t y = range.y0; y <= range.y1; ++y)
      for (std::int32_t x = range.x0; x <= range.x1; ++x) {
        // An emptied cell is kept, with its room, for whatever comes next.
        if (auto it = cells_.find(Key(x, y)); it != cells_.end()) Erase(it->second, id);
      }
  }
  entry.inCells = entry.wide = false;
}

bool SceneIndex::Near(const TRect& area, std::vector<Id>& out) const {
  out.clear();
  if (!(area.Left < area.Right && area.Top < area.Bottom)) return true;  // nothing shares a pixel with it
  CellRange range;
  if (!CellsOf(area.Left, area.Top, area.Right, area.Bottom, range)) return false;
  if (!pending_.empty()) PlacePending();
  if (seen_.size() < entries_.size()) seen_.resize(entries_.size(), 0);
  if (++stamp_ == 0) {
    std::fill(seen_.begin(), seen_.end(), 0);
    stamp_ = 1;
  }
  auto take = [&](Id id) {
    if (seen_[id] == stamp_) return;
    seen_[id] = stamp_;
    const Entry& entry = entries_[id];
    if (RectsTouch(area, TRect{entry.left, entry.top, entry.right, entry.bottom})) out.push_back(id);
  };
  for (std::int32_t y = range.y0; y <= range.y1; ++y)
    for (std::int32_t x = range.x0; x <= range.x1; ++x) {
      auto it = cells_.find(Key(x, y));
      if (it == cells_.end()) continue;
      for (Id id : it->second) take(id);
    }
  for (Id id : wide_) take(id);
  std::sort(out.begin(), out.end(), [this](Id a, Id b) { return entries_[a].order < entries_[b].order; });
  return true;
}

}  // namespace vesk
