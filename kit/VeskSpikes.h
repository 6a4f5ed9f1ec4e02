// Spikes: an obstacle that asks for its secret number.
#pragma once

#include <cstdint>

#include "kit/VeskObject.h"

namespace vesk {

class TVeskSpikes : public TVeskObject {
 public:
  // Values for which the description leaves the property out.
  static constexpr std::int32_t DeclaredCorrect = 3;
  static constexpr std::int32_t DeclaredWrongPenalty = 1;
  static constexpr std::int32_t DeclaredTotal = 5;

  explicit TVeskSpikes(TComponent* owner);
  const char* ClassName() const override { return "TVeskSpikes"; }
  const PropertyTable& Properties() const override;

  std::int32_t Correct() const { return FCorrect; }
  // With CRandom the number is drawn from 1 to Total and Value is ignored;
  // otherwise Value is kept within 1 and Total (Total grows to fit it).
  void SetCorrect(std::int32_t Value);
  // Stores the number as it is (vesk-sim's `set`).
  void StoreCorrect(std::int32_t Value) { FCorrect = Value; }

  std::int32_t Total = 5;
  std::int32_t WrongPenalty = 0;  // nothing reads it: a wrong guess costs its distance
  bool CRandom = true;

 private:
  std::int32_t FCorrect = 0;
};

}  // namespace vesk
