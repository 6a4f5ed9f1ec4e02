// An enemy: fought by every step a hero makes into it.
#pragma once

#include "kit/VeskPerson.h"

namespace vesk {

class TVeskBadguy : public TVeskPerson {
 public:
  explicit TVeskBadguy(TComponent* owner);
  const char* ClassName() const override { return "TVeskBadguy"; }
};

}  // namespace vesk
