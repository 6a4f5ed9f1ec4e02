// The statistics record that each person owns.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Classes.h"
#include "platform/StringList.h"

namespace vesk {

class TVeskPersInfo {
 public:
  TVeskPersInfo();
  ~TVeskPersInfo();
  TVeskPersInfo(const TVeskPersInfo&) = delete;
  TVeskPersInfo& operator=(const TVeskPersInfo&) = delete;

  // Only stores: no bound, no event. A person's SetLife is what announces a death.
  void SetLifePoints(std::int32_t Value) { LifePoints = Value; }

  std::int32_t LifePoints = 0;
  std::string PersonName;
  std::int32_t AttackPower = 0;
  std::int32_t Experience = 0;  // set for two enemies; nothing reads it
  std::int32_t Magic = 0;       // nothing reads it
  std::int32_t DefendPower = 0;
  std::int32_t Cash = 0;
  std::int32_t Score = 0;
  TStringList& Items() { return *items_; }
  const TStringList& Items() const { return *items_; }
  TStringList& Spells() { return *spells_; }

 private:
  std::unique_ptr<TStringList> items_;
  std::unique_ptr<TStringList> spells_;
};

}  // namespace vesk
