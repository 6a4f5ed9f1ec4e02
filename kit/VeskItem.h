// Something to pick up: its values are added to the person's statistics, a
// negative CashValue being a price.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Controls.h"
#include "platform/Events.h"

namespace vesk {

class TVeskItem : public TImage {
 public:
  explicit TVeskItem(TComponent* owner);
  const char* ClassName() const override { return "TVeskItem"; }
  const PropertyTable& Properties() const override;

  std::string ItemName;
  TNotifyEvent OnItemPickUp;
  std::int32_t CashValue = 0;
  std::int32_t LifePoints = 0;
  std::int32_t AttackValue = 0;
  std::int32_t DefendValue = 0;

  // Raises OnItemPickUp with the item itself as sender, nothing else. A
  // person's pickup does not call it.
  void PickupItem();
};

}  // namespace vesk
