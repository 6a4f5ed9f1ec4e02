// The keys the shell knows, whatever front end reads them: each front end
// names its own keys this way before the shell looks at them.
#pragma once

namespace vesk::shell {

enum class Key {
  Other,
  Q,
  N,
  Plus,
  Equal,
  Minus,
  Zero,
  F1,
  F2,
  F11,
  Escape,
  P,
  Pause,
  Space,
  Enter,
  Left,
  Right,
  Up,
  Down
};

// Shift and the keypad do not count: Ctrl+Plus is often Ctrl+Shift+=.
enum class Modifiers { None, Control, Other };

struct KeyEvent {
  Key key = Key::Other;
  Modifiers modifiers = Modifiers::None;
  bool pressed = true;  // false: released
  bool repeat = false;  // the system's repeat of a held key
};

}  // namespace vesk::shell
