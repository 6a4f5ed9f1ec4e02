#include "kit/VeskBadguy.h"

namespace vesk {

TVeskBadguy::TVeskBadguy(TComponent* owner) : TVeskPerson(owner) {
  SetKind(TClassKind::VeskBadguy);
  SetTransparent(true);
  SetAutoSize(true);
  SetLife(25);  // nothing is bound yet, so no event
}

}  // namespace vesk
