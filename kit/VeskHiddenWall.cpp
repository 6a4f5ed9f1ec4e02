/*
 * Creates a wall that differs from its base in kind, colour and visibility.
 */
#include "kit/VeskHiddenWall.h"

namespace vesk {

TVeskHiddenWall::TVeskHiddenWall(TComponent* owner) : TVeskWall(owner) {
  SetKind(TClassKind::VeskHiddenWall);
  SetBrushColor(clMaroon);
  SetVisible(false);
}

}  // namespace vesk
