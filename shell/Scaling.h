// How large the scene is shown: every scene pixel as a block of k x k device
// pixels, for a whole k. The policy alone; the front end measures its
// screen and applies the scale.
#pragma once

namespace vesk::shell {

struct Extent {
  int width = 0;
  int height = 0;
};

// The largest whole k (at least 1) at which `scene` fits into `room`.
int LargestFittingScale(Extent scene, Extent room);
// The scale a window opens at: the largest that fits the screen's available
// area, never above the desktop's scale rounded to the nearest whole number.
int DefaultScale(Extent scene, Extent available, double desktopScale);
// The remembered scale while it still fits (1 to `largest`), else `fallback`.
int RestoredScale(int remembered, int largest, int fallback);
// One step larger while one fits, one step smaller down to 1.
int ZoomedIn(int scale, int largest);
int ZoomedOut(int scale);

}  // namespace vesk::shell
