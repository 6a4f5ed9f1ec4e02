/*
 * Supplies the do-nothing hooks, whose WindowBuilt lets the game go on.
 */
#include "app/LaunchHooks.h"

namespace vesk {

std::unique_ptr<LaunchHooks> MakeLaunchHooks() { return std::make_unique<LaunchHooks>(); }

}  // namespace vesk
