#include "platform/ControlLook.h"

namespace vesk {
namespace {

ControlLook LookByCasting(const TControl& control) {
  if (dynamic_cast<const TShape*>(&control)) return ControlLook::Shape;
  if (dynamic_cast<const TImage*>(&control)) return ControlLook::Image;
  if (dynamic_cast<const TLabel*>(&control)) return ControlLook::Label;
  if (dynamic_cast<const TStatusBar*>(&control)) return ControlLook::StatusBar;
  if (dynamic_cast<const TListBox*>(&control)) return ControlLook::ListBox;
  if (dynamic_cast<const TPanel*>(&control)) return ControlLook::Panel;
  if (dynamic_cast<const TWinControl*>(&control)) return ControlLook::Windowed;
  return ControlLook::Nothing;
}

}  // namespace

ControlLook LookOf(const TControl& control) {
  switch (control.Kind()) {
    case TClassKind::Shape:
    case TClassKind::VeskObject:
    case TClassKind::VeskWall:
    case TClassKind::VeskHiddenWall:
    case TClassKind::VeskDoor:
    case TClassKind::VeskPortal:
    case TClassKind::VeskSpikes:
    case TClassKind::VeskTrigger:
      return ControlLook::Shape;
    case TClassKind::Image:
    case TClassKind::VeskItem:
    case TClassKind::VeskPerson:
    case TClassKind::VeskBadguy:
    case TClassKind::Vesk:
      return ControlLook::Image;
    case TClassKind::Label:
      return ControlLook::Label;
    case TClassKind::StatusBar:
      return ControlLook::StatusBar;
    case TClassKind::ListBox:
      return ControlLook::ListBox;
    case TClassKind::Panel:
      return ControlLook::Panel;
    case TClassKind::WinControl:
    case TClassKind::Form:
      return ControlLook::Windowed;
    case TClassKind::Control:
      return ControlLook::Nothing;
    default:
      return LookByCasting(control);
  }
}

}  // namespace vesk
