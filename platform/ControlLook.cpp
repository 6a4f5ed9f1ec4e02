/*
 * Gives the look of a control whose class has no kind of its own, by trying one cast after another
 * until one fits.
 */
#include "platform/ControlLook.h"

namespace vesk {
namespace detail {

ControlLook LookByCasting(const TControl& control) {
  if (dynamic_cast<const TShape*>(&control)) return ControlLook::Shape;
  if (dynamic_cast<const TImage*>(&control)) return ControlLook::Image;
  if (dynamic_cast<const TLabel*>(&control)) return ControlLook::Label;
  if (dynamic_cast<const TStatusBar*>(&control)) return ControlLook::StatusBar;
  if (dynamic_cast<const TListBox*>(&control)) return ControlLook::ListBox;
  if (dynamic_cast<const TPanel*>(&control)) return ControlLook::Panel;
  // Must follow the list box, status bar and panel tests, whose classes are windowed too.
  if (dynamic_cast<const TWinControl*>(&control)) return ControlLook::Windowed;
  return ControlLook::Nothing;
}

}  // namespace detail

}  // namespace vesk
