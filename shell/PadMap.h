// What a gamepad means to the game: the D-pad and the left stick (past a
// dead zone) hold the arrow keys, A and Start press Enter, B presses
// Escape. In a box that holds a number, Up and Down change it by one, so a
// pad alone can give any guess. The device code of each front end reads the pads and sends the
// keys this gives.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/Keys.h"

namespace vesk::shell {

enum class PadButton { Other, DpadLeft, DpadRight, DpadUp, DpadDown, A, B, Start };
enum class PadAxis { Other, LeftX, LeftY };

// Bits of the directions held, in the order of the arrow keys.
enum PadDirection : unsigned { kPadLeft = 1, kPadRight = 2, kPadUp = 4, kPadDown = 8 };
constexpr Key kArrowKeys[] = {Key::Left, Key::Right, Key::Up, Key::Down};

// How far (of 32767) the stick must lean to count.
constexpr int kPadDeadZone = 12000;

// A button is a direction held while it is down, or a key of its own.
struct PadMeaning {
  unsigned direction = 0;
  Key key = Key::Other;  // Other: the button means nothing
};
PadMeaning MeaningOf(PadButton button);

// The stick's directions after `axis` moved to `value`; `stick` when the
// axis is none of the left stick's.
unsigned StickDirections(unsigned stick, PadAxis axis, int value);

// The arrow keys to press (true) and release (false), in the order of the
// arrow keys, so that those held go from `held` to `wanted`.
std::vector<std::pair<Key, bool>> ArrowChanges(unsigned held, unsigned wanted);

// The number in a box's text after Up (+1) or Down (-1): none when the
// text is not a whole number of at most nine digits, or would go below 0.
std::optional<std::string> SteppedNumber(std::string_view text, int by);

}  // namespace vesk::shell
