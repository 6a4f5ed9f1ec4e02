#include "kit/VeskWall.h"

namespace vesk {

TVeskWall::TVeskWall(TComponent* owner) : TVeskObject(owner) {
  SetKind(TClassKind::VeskWall);
  Tag = 1;
  SetBrushColor(clBlack);
  SetWidth(30);
  SetHeight(30);
}

}  // namespace vesk
