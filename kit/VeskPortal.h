// A portal only marks a place; the move elsewhere is made by a trigger inside it.
#pragma once

#include <string>

#include "kit/VeskObject.h"

namespace vesk {

class TVeskPortal : public TVeskObject {
 public:
  explicit TVeskPortal(TComponent* owner);
  const char* ClassName() const override { return "TVeskPortal"; }
  const PropertyTable& Properties() const override;

  std::string World;
};

}  // namespace vesk
