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

#include <cstddef>
#include <cstdint>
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
    bool wide = false;               // in wide_
    bool pending = false;            // not yet in the grid: joined since the last search
    bool mover = false;              // in movers_, not in the grid
    std::uint8_t moves = 0;          // moves while in the grid, up to MovesOfAMover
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
  // Square cells of 1 << shift_ pixels over a window of the plane: the
  // parent's area and a margin, laid out again as the entries grow. Cells
  // are of 32 pixels (the hero, 32 x 50, spans up to six) unless the panel
  // is crowded; then of 16, so that a cell holds fewer entries.
  static constexpr int WidestShift = 5;
  static constexpr int NarrowestShift = 4;
  static constexpr std::int64_t MostGridCells = std::int64_t{1} << 20;
  struct CellRange {
    std::int32_t x0, y0, x1, y1;  // inclusive
  };
  void CellsOf(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom, CellRange& range) const;
  // Whether a range lies within the grid and spans no more cells than a
  // search looks at (the same 512 x 512 pixels at any cell size).
  bool Fits(const CellRange& range) const;
  static std::int64_t CellCount(const CellRange& range) {
    return (std::int64_t{range.x1} - range.x0 + 1) * (std::int64_t{range.y1} - range.y0 + 1);
  }
  static bool Inside(const CellRange& range, std::int32_t x, std::int32_t y) {
    return x >= range.x0 && x <= range.x1 && y >= range.y0 && y <= range.y1;
  }
  std::vector<Id>& Cell(std::int32_t x, std::int32_t y) const {
    return cells_[static_cast<std::size_t>(y - gridY_) * static_cast<std::size_t>(columns_) +
                  static_cast<std::size_t>(x - gridX_)];
  }
  void Place(Id id) const;
  void Unplace(Id id);
  // Puts the entries that joined since the last search into the grid, each
  // where it lies by then: a panel being loaded makes its children at a
  // default place and then moves each one, and none of that reaches the grid.
  void PlacePending() const;
  // Whether the grid no longer suits the entries: never laid out, many more
  // entries than it was laid out for, or many outside it.
  bool GridStale() const;
  // Lays the grid out for the entries as they are and places them all.
  void Regrid() const;

  // The grid is brought up to date by a search, so it is mutable: what a
  // search answers depends only on the entries.
  mutable std::vector<Entry> entries_;
  std::vector<Id> free_;
  mutable std::vector<Id> pending_;             // may hold ids no longer pending: skipped
  mutable std::vector<std::vector<Id>> cells_;  // row by row
  mutable int shift_ = WidestShift;
  mutable std::int32_t gridX_ = 0, gridY_ = 0;  // the first cell's column and row
  mutable std::int32_t columns_ = 0, rows_ = 0;
  mutable std::int64_t searchCells_ = 256;  // the most cells a search or a placed entry spans
  mutable std::size_t laidOutFor_ = 0;      // the entries placed when the grid was laid out
  mutable std::size_t wideAfterLayout_ = 0;
  mutable std::vector<Id> wide_;  // entries outside the grid or spanning more cells than a search looks at
  // What keeps moving (the people) is kept out of the grid, a few of them:
  // a search looks at each, and a step costs no cells.
  static constexpr std::uint8_t MovesOfAMover = 4;
  static constexpr std::size_t MostMovers = 32;
  std::vector<Id> movers_;
  std::size_t live_ = 0;
  std::uint64_t nextOrder_[2] = {0, 0};
  std::uint64_t revision_;
};

}  // namespace vesk
