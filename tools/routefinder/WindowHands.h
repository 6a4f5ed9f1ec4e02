// Plays the route in a real window, as a player would: veskgame runs with
// --record on an X server with no window manager, and every move is a key
// press sent with xdotool. The session follows the window's recording line
// by line, so the finder plans each press on the very game the window has
// (a ghost's step, a fight's draw, the time a box stayed open) and answers
// each box in the window by its title.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/routefinder/Hands.h"

namespace vesk::route {

// What the X tools are driven with: a shell command run and what it printed
// (without the last line break), a word quoted for the shell, and a pause.
std::string Run(const std::string& command);
std::string Quoted(const std::string& text);
void Pause(int milliseconds);

class WindowHands final : public Hands {
 public:
  // `recording` is the file veskgame --record writes; `pid` and `window`
  // are the game's process and main window.
  WindowHands(std::string recording, std::string pid, std::string window);

  // The answer to a trading post's question.
  void SetTradeAnswer(std::function<std::string()> answer) { tradeAnswer_ = std::move(answer); }

  int StepsPerMove() const override { return 2; }
  void Start(GameSession& session, const std::vector<std::string>& codes, const std::string& entry) override;
  void Move(GameSession& session, const std::string& key) override;

  // Closes the boxes still open and lets the session catch up.
  void Settle(GameSession& session);

 private:
  void Follow(GameSession& session);
  std::string OpenBox() const;
  void WaitForBox() const;
  void WaitTillClosed(const std::string& box) const;
  void Answer(GameSession& session, const std::string& box);
  std::string SpikesAnswer(GameSession& session) const;
  void Refocus(GameSession& session);
  void Click(GameSession& session, const std::string& label);
  void TypeInPasswordBox(const std::string& text);
  void FocusAwayAndBack(GameSession& session);

  std::string recording_, pid_, window_;
  std::size_t read_ = 0;            // how much of the recording the session has run
  std::vector<std::string> lines_;  // the recording's lines the session has run
  std::function<std::string()> tradeAnswer_;
  int dx_ = 0, dy_ = 0;  // the last move's direction
};

}  // namespace vesk::route
