/*
 * Sets up a small hidden shape that raises its event on demand and then destroys itself unless
 * told to stay.
 */
#include "kit/VeskTrigger.h"

#include "platform/Properties.h"

namespace vesk {

TVeskTrigger::TVeskTrigger(TComponent* owner) : TShape(owner) {
  SetKind(TClassKind::VeskTrigger);
  DeleteOnTrigger = true;
  SetShape(TShapeType::stCircle);
  SetBrushColor(clRed);
  SetVisible(false);
  StartSize(15, 15);
  Tag = 5;
}

void TVeskTrigger::Trigger() {
  // Spans the event, because Destroyed() is still asked once the handler has run.
  DeletionScope scope;
  OnTrigger(this);
  // The handler may have destroyed the trigger already, or switched the flag off.
  if (!Destroyed() && DeleteOnTrigger) Destroy();
}

const PropertyTable& TVeskTrigger::Properties() const {
  // Extends the table of TShape, since a trigger is no TVeskObject.
  static const PropertyTable table(&TShape::Properties(),
                                   {
                                       NotifyProperty<TVeskTrigger>("OnTrigger", &TVeskTrigger::OnTrigger),
                                       BoolProperty<TVeskTrigger>("DeleteOnTrigger", &TVeskTrigger::DeleteOnTrigger),
                                   });
  return table;
}

}  // namespace vesk
