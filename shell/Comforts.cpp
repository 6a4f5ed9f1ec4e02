/*
 * Maps key events to the shell's own actions and carries them out on a ComfortHost. Comforts::Key
 * asks ComfortOf what the key means in the host's present state, answers false when it means
 * nothing, and otherwise lets Perform act on a fresh press. BoxKeys works apart from this: it
 * remembers the keys seen during one open box and has no reset, so each box needs a new one.
 */
#include "shell/Comforts.h"

#include "shell/Scaling.h"

namespace vesk::shell {

// Modifiers must match exactly, so Modifiers::Other yields None for every key. Escape counts only
// in full screen and Space only while paused; otherwise they yield None and are left to the
// caller.
Comfort ComfortOf(Key key, Modifiers modifiers, bool paused, bool fullScreen) {
  const bool control = modifiers == Modifiers::Control;
  const bool plain = modifiers == Modifiers::None;
  switch (key) {
    case Key::Q:
      return control ? Comfort::Quit : Comfort::None;
    case Key::N:
      return control ? Comfort::NewGame : Comfort::None;
    case Key::Plus:
    case Key::Equal:
      return control ? Comfort::ZoomIn : Comfort::None;
    case Key::Minus:
      return control ? Comfort::ZoomOut : Comfort::None;
    case Key::Zero:
      return control ? Comfort::ZoomReset : Comfort::None;
    case Key::F11:
      return plain ? Comfort::FullScreen : Comfort::None;
    case Key::Escape:
      return plain && fullScreen ? Comfort::LeaveFullScreen : Comfort::None;
    case Key::P:
    case Key::Pause:
      return plain ? Comfort::Pause : Comfort::None;
    case Key::Space:
      return plain && paused ? Comfort::Resume : Comfort::None;
    case Key::F1:
      return plain ? Comfort::Help : Comfort::None;
    case Key::F2:
      return plain ? Comfort::Scores : Comfort::None;
    default:
      return Comfort::None;
  }
}

std::string ControlsHelpText() {
  return "Arrow keys: move Vesk (a held key keeps walking)\n"
         "W, A, S, D: move the second hero\n"
         "Mouse: click a line of the start menu\n"
         "Enter / Escape: answer a box\n"
         "\n"
         "P or Pause: pause; P, Pause or Space: go on\n"
         "F11: fullscreen (F11 or Escape leaves it)\n"
         "Ctrl+Plus / Ctrl+Minus: a larger / smaller window\n"
         "Ctrl+0: the window's own size again\n"
         "F1: this help (the game waits while it is open)\n"
         "F2: the high scores (the game waits too)\n"
         "Ctrl+N: a new game\n"
         "Ctrl+Q: quit\n"
         "\n"
         "A gamepad: D-pad or left stick to move, A or Start as Enter, B as Escape;\n"
         "in a box, Up and Down change its number by one.";
}

// A first press makes a key the box's own until its release. Any other event of a key not in
// fresh_ is taken to stem from an earlier press: it is dropped, and a release is noted in
// releasedStale_. An Enter held since before the box opened thus cannot answer it with its
// repeats.
BoxKeys::Verdict BoxKeys::Key(int code, const KeyEvent& key) {
  if (key.pressed && !key.repeat) {
    // The pause and full-screen states are passed as false because Quit depends on neither.
    if (ComfortOf(key.key, key.modifiers, false, false) == Comfort::Quit) return Verdict::Quit;
    fresh_.insert(code);
    return Verdict::Box;
  }
  if (fresh_.count(code)) {
    if (!key.pressed && !key.repeat) fresh_.erase(code);
    return Verdict::Box;
  }
  if (!key.pressed && !key.repeat) releasedStale_.insert(code);
  return Verdict::Drop;
}

std::string Comforts::ScoreText() const {
  const std::string text = scoreText_ ? scoreText_() : std::string();
  return text.empty() ? "No scores yet." : text;
}

bool Comforts::Key(const KeyEvent& key) {
  const Comfort comfort = ComfortOf(key.key, key.modifiers, host_.Paused(), host_.FullScreen());
  if (comfort == Comfort::None) return false;
  // Repeats are claimed but do nothing, so holding P does not toggle the pause again and again.
  if (key.pressed && !key.repeat) Perform(comfort);
  return true;
}

void Comforts::Perform(Comfort comfort) {
  switch (comfort) {
    case Comfort::Quit:
      host_.Quit();
      break;
    case Comfort::NewGame:
      host_.NewGame();
      break;
    case Comfort::ZoomIn:
      // At the largest scale ZoomedIn gives the same number back, and SetScale is not called.
      if (const int scale = ZoomedIn(host_.Scale(), host_.LargestScale()); scale != host_.Scale())
        host_.SetScale(scale);
      break;
    case Comfort::ZoomOut:
      host_.SetScale(ZoomedOut(host_.Scale()));
      break;
    case Comfort::ZoomReset:
      host_.SetScale(host_.DefaultScale());
      break;
    case Comfort::FullScreen:
      host_.SetFullScreen(!host_.FullScreen());
      break;
    case Comfort::LeaveFullScreen:
      host_.SetFullScreen(false);
      break;
    case Comfort::Pause:
      host_.SetPaused(!host_.Paused());
      break;
    case Comfort::Resume:
      host_.SetPaused(false);
      break;
    case Comfort::Help:
      host_.ShowHelpBox(ControlsHelpText());
      break;
    case Comfort::Scores:
      host_.ShowScoreBox(ScoreText());
      break;
    case Comfort::None:
      break;
  }
}

}  // namespace vesk::shell
