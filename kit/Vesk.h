// A hero.
#pragma once

#include <cstdint>
#include <string>

#include "kit/VeskPerson.h"

namespace vesk {

class TVesk : public TVeskPerson {
 public:
  explicit TVesk(TComponent* owner);
  const char* ClassName() const override { return "TVesk"; }
  const PropertyTable& Properties() const override;

  std::int32_t Continues = 0;

  const std::string& About() const { return FAbout; }
  // The credit line is fixed: whatever is assigned is discarded.
  void ShowAbout(const std::string& Value);

 private:
  std::string FAbout;
};

// Registers the kit's classes for creation by name.
void RegisterKitClasses();

}  // namespace vesk
