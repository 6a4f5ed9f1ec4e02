// One field of a control's font changed through the control's SetFont, as
// the loader changes it.
#pragma once

#include <type_traits>

#include "platform/Graphics.h"

namespace vesk {

template <class Control, class T>
void SetFontField(Control& control, T TFont::*field, std::type_identity_t<T> value) {
  TFont font = control.Font();
  font.*field = std::move(value);
  control.SetFont(font);
}

}  // namespace vesk
