/*
 * Gives a wall its kind, tag, colour and starting size.
 */
#include "kit/VeskWall.h"

namespace vesk {

TVeskWall::TVeskWall(TComponent* owner) : TVeskObject(owner) {
  SetKind(TClassKind::VeskWall);
  Tag = 1;
  SetBrushColor(clBlack);
  StartSize(30, 30);
}

}  // namespace vesk
