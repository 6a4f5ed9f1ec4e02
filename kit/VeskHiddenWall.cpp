#include "kit/VeskHiddenWall.h"

namespace vesk {

TVeskHiddenWall::TVeskHiddenWall(TComponent* owner) : TVeskWall(owner) {
  Brush.Color = clMaroon;
  SetVisible(false);
}

}  // namespace vesk
