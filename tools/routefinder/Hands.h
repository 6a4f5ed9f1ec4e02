// How the finder's moves reach the game. The finder always plans on the
// session's game; the hands decide what a move is: a command of the
// session's own script (vesk-sim's tap and a tick of the clock), or a
// player's key press in a real window whose recording the session follows.
#pragma once

#include <string>
#include <vector>

#include "tools/routefinder/GameSession.h"

namespace vesk::route {

class Hands {
 public:
  virtual ~Hands() = default;
  // The steps one move makes when nothing is in the way: one for a tap that
  // one tick sees, two for a key press (its key-down event and the next tick).
  virtual int StepsPerMove() const = 0;
  // On the start panel: each code typed into a password box of its own,
  // then `entry` clicked (the beginner's level), or typed as a password
  // when it names no label.
  virtual void Start(GameSession& session, const std::vector<std::string>& codes, const std::string& entry) = 0;
  virtual void Move(GameSession& session, const std::string& key) = 0;
};

// The session's own commands, written down as the script: a tap and a tick
// of the clock (the walkthrough), or with `presses` what a key press gives
// the game: its key-down event, then the tap the next tick sees.
class ScriptHands final : public Hands {
 public:
  explicit ScriptHands(bool presses = false) : presses_(presses) {}
  int StepsPerMove() const override { return presses_ ? 2 : 1; }
  void Start(GameSession& session, const std::vector<std::string>& codes, const std::string& entry) override;
  void Move(GameSession& session, const std::string& key) override;

 private:
  bool presses_;
};

}  // namespace vesk::route
