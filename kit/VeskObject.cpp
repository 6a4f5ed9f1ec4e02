/*
 * Gives scene objects their kind and a property table that adds one touch event to what TShape
 * already publishes.
 */
#include "kit/VeskObject.h"

#include "platform/Properties.h"

namespace vesk {

TVeskObject::TVeskObject(TComponent* owner) : TShape(owner) { SetKind(TClassKind::VeskObject); }

const PropertyTable& TVeskObject::Properties() const {
  static const PropertyTable table(&TShape::Properties(),
                                   {NotifyProperty<TVeskObject>("OnObjectTouch", &TVeskObject::OnObjectTouch)});
  return table;
}

}  // namespace vesk
