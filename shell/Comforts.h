// The comforts around the game, which the game itself never sees: scale
// (Ctrl+Plus, Ctrl+Minus, Ctrl+0), fullscreen (F11, Escape to leave), pause
// (P, Pause; Space also goes on), help (F1), the score table (F2), a new
// game (Ctrl+N) and quit (Ctrl+Q). What each key does is decided here; the front end only does it.
#pragma once

#include <functional>
#include <set>
#include <string>

#include "shell/Keys.h"

namespace vesk::shell {

enum class Comfort {
  None,
  Quit,
  NewGame,
  ZoomIn,
  ZoomOut,
  ZoomReset,
  FullScreen,
  LeaveFullScreen,
  Pause,
  Resume,
  Help,
  Scores
};

// What a key pressed with `modifiers` asks for, in the state the game is in.
Comfort ComfortOf(Key key, Modifiers modifiers, bool paused, bool fullScreen);

// The text of the help box: every key and the mouse.
std::string ControlsHelpText();

// What a front end does for the comforts: the window, the page.
class ComfortHost {
 public:
  virtual ~ComfortHost() = default;
  // Pausing stops the game's clocks; nothing of the game runs meanwhile.
  virtual bool Paused() const = 0;
  virtual void SetPaused(bool paused) = 0;
  virtual bool FullScreen() const = 0;
  virtual void SetFullScreen(bool fullScreen) = 0;
  // The scale the scene is shown at now, the largest that fits, the one it opens at.
  virtual int Scale() const = 0;
  virtual int LargestScale() const = 0;
  virtual int DefaultScale() const = 0;
  virtual void SetScale(int scale) = 0;
  virtual void ShowHelpBox(const std::string& text) = 0;
  virtual void ShowScoreBox(const std::string& text) = 0;
  virtual void Quit() = 0;
  // Leaves this game for a fresh one on the start panel; the front end asks
  // first when a game is under way.
  virtual void NewGame() = 0;
};

// The keys of an open box. A key that was down when the box opened is not
// the box's: its repeats and its release do nothing there, until it is
// pressed again. Ctrl+Q quits from a box too.
class BoxKeys {
 public:
  enum class Verdict { Box, Drop, Quit };
  // `code` names the key as the front end does, any key; `key` is the
  // shell's name for it.
  Verdict Key(int code, const KeyEvent& key);
  // The keys that were down when the box opened and went up while it was open.
  const std::set<int>& ReleasedStale() const { return releasedStale_; }

 private:
  std::set<int> fresh_;  // pressed since the box opened and still down
  std::set<int> releasedStale_;
};

class Comforts {
 public:
  explicit Comforts(ComfortHost& host) : host_(host) {}

  // The score table's text for F2, asked each time it is shown.
  void SetScoreText(std::function<std::string()> text) { scoreText_ = std::move(text); }
  std::string ScoreText() const;

  // True when the key is the shell's, pressed, released or repeated: the
  // game never sees it. A comfort acts once, when its key goes down.
  bool Key(const KeyEvent& key);
  void Perform(Comfort comfort);

 private:
  ComfortHost& host_;
  std::function<std::string()> scoreText_;
};

}  // namespace vesk::shell
