// The game's icon, built into the program, for the window and the task bar.
#pragma once

#include <QIcon>

class QWidget;

namespace vesk {

// The two sizes of the embedded icon the window gives the window system
// (32 and 64 pixels, drawn at those sizes): a window manager scales from the
// nearer, and every size sent costs its pixels in the window's properties.
QIcon GameIcon();

// Gives `window` (a top-level widget, not yet shown) the icon on its native
// window, which it creates for that: set before the window is mapped, it goes
// out with the window's other properties and no frame waits for it. Only that
// window has it; a box made on it does not send it again.
void GiveGameIcon(QWidget& window);

}  // namespace vesk
