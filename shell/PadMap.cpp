/*
 * Translates gamepad input into key presses and steps the number in a box. Buttons and the stick
 * each give direction bits; ArrowChanges compares the bits held with those wanted and lists the
 * keys to press or release. The functions keep no state, so the caller holds the bits.
 */
#include "shell/PadMap.h"

namespace vesk::shell {

PadMeaning MeaningOf(PadButton button) {
  switch (button) {
    case PadButton::DpadLeft:
      return {kPadLeft, Key::Other};
    case PadButton::DpadRight:
      return {kPadRight, Key::Other};
    case PadButton::DpadUp:
      return {kPadUp, Key::Other};
    case PadButton::DpadDown:
      return {kPadDown, Key::Other};
    case PadButton::A:
    case PadButton::Start:
      return {0, Key::Enter};
    case PadButton::B:
      return {0, Key::Escape};
    case PadButton::Other:
      break;
  }
  return {};
}

unsigned StickDirections(unsigned stick, PadAxis axis, int value) {
  const auto lean = [value](unsigned negative, unsigned positive) {
    return (value <= -kPadDeadZone ? negative : 0u) | (value >= kPadDeadZone ? positive : 0u);
  };
  switch (axis) {
    case PadAxis::LeftX:
      // Clears only this axis's two bits, so a stick back at the centre lets them go while the
      // other axis keeps its own.
      return (stick & ~(kPadLeft | kPadRight)) | lean(kPadLeft, kPadRight);
    case PadAxis::LeftY:
      return (stick & ~(kPadUp | kPadDown)) | lean(kPadUp, kPadDown);
    case PadAxis::Other:
      break;
  }
  return stick;
}

std::vector<std::pair<Key, bool>> ArrowChanges(unsigned held, unsigned wanted) {
  std::vector<std::pair<Key, bool>> changes;
  for (unsigned i = 0; i < 4; ++i) {
    const unsigned bit = 1u << i;
    if ((wanted & bit) != (held & bit)) changes.emplace_back(kArrowKeys[i], (wanted & bit) != 0);
  }
  return changes;
}

std::optional<std::string> SteppedNumber(std::string_view text, int by) {
  // With nine digits, 999999999 plus one step still fits a 32-bit long. Leading zeros are lost:
  // "007" stepped up gives "8".
  if (text.empty() || text.size() > 9) return std::nullopt;
  long value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  value += by;
  if (value < 0) return std::nullopt;
  return std::to_string(value);
}

}  // namespace vesk::shell
