/*
 * Computes whole-number scales for the scene, without keeping any state.
 */
#include "shell/Scaling.h"

#include <algorithm>
#include <cmath>

namespace vesk::shell {

int LargestFittingScale(Extent scene, Extent room) {
  if (scene.width <= 0 || scene.height <= 0) return 1;
  // Integer division rounds down: a 300x200 scene in a 1000x500 room gives min(3, 2) = 2, and a
  // room too small gives 1.
  return std::max(1, std::min(room.width / scene.width, room.height / scene.height));
}

int DefaultScale(Extent scene, Extent available, double desktopScale) {
  // lround has no defined result for NaN or infinity, so those count as 1; 1.5 rounds to 2.
  const long rounded = std::lround(std::isfinite(desktopScale) ? std::clamp(desktopScale, 1.0, 64.0) : 1.0);
  return std::max(1, std::min(static_cast<int>(rounded), LargestFittingScale(scene, available)));
}

int RestoredScale(int remembered, int largest, int fallback) {
  return remembered >= 1 && remembered <= largest ? remembered : fallback;
}

int ZoomedIn(int scale, int largest) { return scale < largest ? scale + 1 : scale; }

int ZoomedOut(int scale) { return std::max(1, scale - 1); }

}  // namespace vesk::shell
