// How a control is drawn: by the nearest class the backends draw, asked
// once by its kind, in one compare instead of a chain of casts per control
// and frame. Only a class without a kind of its own (one the game derives)
// is asked by casting. The window's scene and the page's draw by it alike.
#pragma once

#include "platform/Controls.h"

namespace vesk {

// `Form` is the form itself, which the backends draw apart; LookOf gives
// a form `Windowed`, as any other control holding children.
enum class ControlLook : char { Nothing, Form, Shape, Image, Label, StatusBar, ListBox, Panel, Windowed };

namespace detail {
// A class without a kind of its own (one the game derives), asked by casting.
ControlLook LookByCasting(const TControl& control);
}  // namespace detail

// Inline: both backends ask it of every control they describe or draw.
inline ControlLook LookOf(const TControl& control) {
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
      return detail::LookByCasting(control);
  }
}

}  // namespace vesk
