/*
 * Sets up a pickup as a transparent image that sizes itself, raises its pickup event on request
 * and lists its values as properties. Values a description leaves out stay at zero.
 */
#include "kit/VeskItem.h"

#include "platform/Properties.h"

namespace vesk {

TVeskItem::TVeskItem(TComponent* owner) : TImage(owner) {
  SetKind(TClassKind::VeskItem);
  ItemName.clear();
  SetAutoSize(true);
  SetTransparent(true);
}

void TVeskItem::PickupItem() {
  // Opened before the event, so it closes only after the handler has returned, which matters when
  // the handler destroys objects, this item included.
  DeletionScope scope;
  OnItemPickUp(this);
}

const PropertyTable& TVeskItem::Properties() const {
  static const PropertyTable table(&TImage::Properties(),
                                   {
                                       NotifyProperty<TVeskItem>("OnItemPickUp", &TVeskItem::OnItemPickUp),
                                       IntegerProperty<TVeskItem>("CashValue", &TVeskItem::CashValue),
                                       IntegerProperty<TVeskItem>("LifePoints", &TVeskItem::LifePoints),
                                       IntegerProperty<TVeskItem>("AttackValue", &TVeskItem::AttackValue),
                                       IntegerProperty<TVeskItem>("DefendValue", &TVeskItem::DefendValue),
                                       TextProperty<TVeskItem>("ItemName", &TVeskItem::ItemName),
                                   });
  return table;
}

}  // namespace vesk
