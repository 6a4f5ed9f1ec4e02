// Walls added to a level for measuring how its costs grow with its size.
#pragma once

#include "platform/Controls.h"

namespace vesk {

// Adds `count` walls of 3 x 3 pixels to `panel`, owned by `owner`, each made
// by class name as the loader makes a level's walls. A fixed sequence places
// them, leaving out `hero` and 20 pixels around it (a step either way), so
// what the hero meets there stays the same. False when no wall class is
// registered.
bool AddExtraWalls(TComponent& owner, TPanel& panel, const TRect& hero, int count);

}  // namespace vesk
