// Where a parent's controls lie: their rectangles, kept inline beside their
// kind and liveness, and a uniform grid over them, so that "what touches this
// rectangle" looks only at what lies near it.
//
// Each child has an entry from the moment it joins the parent until it
// leaves; the control keeps its entry's rectangle current as it moves or
// resizes. Entries are ordered as the parent's list orders its children
// (non-windowed controls first, each part in the order they joined), and
// Near answers in that order. The revision changes whenever a child joins or
// leaves, and no two indexes ever share one, so a list built from the
// children at one revision still lists them all while the revision stands.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/Classes.h"

namespace vesk {

class TControl;
struct TRect;

class SceneIndex {
 public:
  using Id = std::uint32_t;
  static constexpr Id NoId = ~Id{0};

  struct Entry {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;  // as TControl::BoundsRect
    LifeToken life;
    mutable TClassKind kind = TClassKind::Other;
    mutable bool kindKnown = false;  // asked at the first search: a control may join while being made
    bool inCells = false;            // false: wide, or of no area
    bool wide = false;
    bool pending = false;  // not yet in the grid: joined since the last search
    std::uint64_t order = 0;
    TControl* control = nullptr;
    TClassKind Kind() const;
  };

  SceneIndex();
  Id Insert(TControl& control, bool windowed);
  void Remove(Id id);
  void Moved(Id id, const TRect& bounds);
  std::uint64_t Revision() const { return revision_; }
  const Entry& At(Id id) const { return entries_[id]; }

  // The ids of the children whose rectangles share a pixel with `area`,
  // each once, in the parent's list order.
  // False when `area` is too large for the grid to help: scan instead.
  bool Near(const TRect& area, std::vector<Id>& out) const;

 private:
  // Cells of 32 x 32 pixels: the hero (32 x 50) spans up to six, and a
  // crowded level still holds few entries in each.
  static constexpr int CellShift = 5;
  static constexpr std::int64_t MaxCells = 256;
  struct CellRange {
    std::int32_t x0, y0, x1, y1;  // inclusive
  };
  static bool CellsOf(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom, CellRange& range);
  static bool Inside(const CellRange& range, std::int32_t x, std::int32_t y) {
    return x >= range.x0 && x <= range.x1 && y >= range.y0 && y <= range.y1;
  }
  static std::uint64_t Key(std::int32_t x, std::int32_t y) {
    return std::uint64_t(std::uint32_t(x)) << 32 | std::uint32_t(y);
  }
  void Place(Id id) const;
  void Unplace(Id id);
  // Puts the entries that joined since the last search into the grid, each
  // where it lies by then: a panel being loaded makes its children at a
  // default place and then moves each one, and none of that reaches the grid.
  void PlacePending() const;

  // The grid is brought up to date by a search, so it is mutable: what a
  // search answers depends only on the entries.
  mutable std::vector<Entry> entries_;
  std::vector<Id> free_;
  mutable std::vector<Id> pending_;  // may hold ids no longer pending: skipped
  mutable std::unordered_map<std::uint64_t, std::vector<Id>> cells_;
  mutable std::vector<Id> wide_;  // entries spanning more cells than a search looks at
  std::uint64_t nextOrder_[2] = {0, 0};
  std::uint64_t revision_;
  mutable std::vector<std::uint32_t> seen_;
  mutable std::uint32_t stamp_ = 0;
};

}  // namespace vesk
