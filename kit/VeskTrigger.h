// An invisible area that runs a level script when a person touches it.
#pragma once

#include "platform/Controls.h"
#include "platform/Events.h"

namespace vesk {

class TVeskTrigger : public TShape {
 public:
  explicit TVeskTrigger(TComponent* owner);
  const char* ClassName() const override { return "TVeskTrigger"; }
  const PropertyTable& Properties() const override;

  TNotifyEvent OnTrigger;
  bool DeleteOnTrigger = true;

  // Raises OnTrigger with the trigger as sender, then destroys the trigger
  // when DeleteOnTrigger is set.
  void Trigger();
};

}  // namespace vesk
