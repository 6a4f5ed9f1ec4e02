/*
 * Gives a door its yellow, vertically hatched look and adds KeyNum to the properties it inherits.
 */
#include "kit/VeskDoor.h"

#include "platform/Properties.h"

namespace vesk {

TVeskDoor::TVeskDoor(TComponent* owner) : TVeskObject(owner) {
  SetKind(TClassKind::VeskDoor);
  SetBrushColor(clYellow);
  SetBrushStyle(TBrushStyle::bsVertical);
}

const PropertyTable& TVeskDoor::Properties() const {
  // Built once, then shared by all doors.
  static const PropertyTable table(&TVeskObject::Properties(),
                                   {IntegerProperty<TVeskDoor>("KeyNum", &TVeskDoor::KeyNum)});
  return table;
}

}  // namespace vesk
