// The game's icon, built into the program, for the window and the task bar.
#pragma once

#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <optional>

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

// The pixels of a PNG file as Qt reads them, for the icon's files: whole,
// sound, non-interlaced 8-bit RGBA with no row filter. Nothing for any other
// file, which is left to Qt's reader: that one first loads every image-format
// plugin to ask each about the file.
std::optional<QImage> ReadRgbaPng(const QByteArray& file);

}  // namespace vesk
