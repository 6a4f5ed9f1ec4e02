// A wall: blocks a person's step.
#pragma once

#include "kit/VeskObject.h"

namespace vesk {

class TVeskWall : public TVeskObject {
 public:
  explicit TVeskWall(TComponent* owner);
  const char* ClassName() const override { return "TVeskWall"; }
};

}  // namespace vesk
