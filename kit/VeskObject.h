// Base of the static scene objects: walls, doors, portals and spikes.
#pragma once

#include "platform/Controls.h"
#include "platform/Events.h"

namespace vesk {

class TVeskObject : public TShape {
 public:
  explicit TVeskObject(TComponent* owner);
  const char* ClassName() const override { return "TVeskObject"; }
  const PropertyTable& Properties() const override;

  // Raised only by a person's Trigger given this object; no level binds it.
  TNotifyEvent OnObjectTouch;
};

}  // namespace vesk
