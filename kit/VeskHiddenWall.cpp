#include "kit/VeskHiddenWall.h"

namespace vesk {

TVeskHiddenWall::TVeskHiddenWall(TComponent* owner) : TVeskWall(owner) {
  SetKind(TClassKind::VeskHiddenWall);
  Brush.Color = clMaroon;
  SetVisible(false);
}

}  // namespace vesk
