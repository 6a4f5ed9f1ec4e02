#include "bench/ExtraWalls.h"

#include <algorithm>
#include <cstdint>

#include "platform/Properties.h"

namespace vesk {

bool AddExtraWalls(TComponent& owner, TPanel& panel, const TRect& hero, int count) {
  const ClassRegistry::Factory* create = ClassRegistry::Instance().Find("TVeskWall");
  if (!create) return false;
  const TRect clear{hero.Left - 20, hero.Top - 20, hero.Right + 20, hero.Bottom + 20};
  const std::int32_t width = std::max(1, panel.ClientWidth() - 3), height = std::max(1, panel.ClientHeight() - 3);
  std::uint32_t state = 12345;
  auto next = [&state](std::int32_t below) {
    state = state * 1664525u + 1013904223u;  // a plain fixed sequence, not the game's generator
    return static_cast<std::int32_t>((state >> 8) % static_cast<std::uint32_t>(below));
  };
  for (int made = 0; made < count;) {
    const std::int32_t x = next(width), y = next(height);
    if (RectsTouch(TRect{x, y, x + 3, y + 3}, clear)) continue;
    auto* wall = static_cast<TControl*>((*create)(&owner));
    // Placed before it joins the panel, so that it joins where it stays.
    wall->SetBounds(x, y, 3, 3);
    wall->SetParent(&panel);
    ++made;
  }
  return true;
}

}  // namespace vesk
