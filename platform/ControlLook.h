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

ControlLook LookOf(const TControl& control);

}  // namespace vesk
