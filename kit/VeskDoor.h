// A door. Not collected into a person's scene list; no level uses it.
#pragma once

#include <cstdint>

#include "kit/VeskObject.h"

namespace vesk {

class TVeskDoor : public TVeskObject {
 public:
  static constexpr std::int32_t DeclaredKeyNum = 1;  // left out of the description at this value

  explicit TVeskDoor(TComponent* owner);
  const char* ClassName() const override { return "TVeskDoor"; }
  const PropertyTable& Properties() const override;

  std::int32_t KeyNum = 0;  // the constructor does not apply the declared default
};

}  // namespace vesk
