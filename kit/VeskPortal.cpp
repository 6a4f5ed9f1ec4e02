/*
 * Sets up how a portal looks and publishes its World text.
 */
#include "kit/VeskPortal.h"

#include "platform/Properties.h"

namespace vesk {

TVeskPortal::TVeskPortal(TComponent* owner) : TVeskObject(owner) {
  // Replaces the kind set by the base constructor, so a person's scan tells a portal from a plain
  // scene object.
  SetKind(TClassKind::VeskPortal);
  World.clear();
  Tag = 4;
  SetBrushColor(clNavy);
  SetBrushStyle(TBrushStyle::bsDiagCross);
  SetShape(TShapeType::stEllipse);
  StartSize(60, 30);
}

const PropertyTable& TVeskPortal::Properties() const {
  static const PropertyTable table(&TVeskObject::Properties(),
                                   {TextProperty<TVeskPortal>("World", &TVeskPortal::World)});
  return table;
}

}  // namespace vesk
