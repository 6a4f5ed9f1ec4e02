// The game's icon, built into the program, for the window and the task bar.
#pragma once

#include <QIcon>

namespace vesk {

// Every size of the embedded icon.
QIcon GameIcon();

}  // namespace vesk
