#include "kit/VeskWall.h"

namespace vesk {

TVeskWall::TVeskWall(TComponent* owner) : TVeskObject(owner) {
  SetKind(TClassKind::VeskWall);
  Tag = 1;
  Brush.Color = clBlack;
  StartSize(30, 30);
}

}  // namespace vesk
