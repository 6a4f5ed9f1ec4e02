// A maroon, invisible wall. Persons never collect it, so it neither blocks nor
// is touched; no level uses it.
#pragma once

#include "kit/VeskWall.h"

namespace vesk {

class TVeskHiddenWall : public TVeskWall {
 public:
  explicit TVeskHiddenWall(TComponent* owner);
  const char* ClassName() const override { return "TVeskHiddenWall"; }
};

}  // namespace vesk
