// Keeps what the game tells: the passwords, and the score of a game that
// ends, with the level it reached. A replay is not the player's game, so it
// keeps nothing (unless a test asks for its score). What cannot be kept is
// told to the player, once per store.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "game/GameEvents.h"
#include "shell/Stores.h"

namespace vesk::shell {

class Keeper final : public GameEvents {
 public:
  struct Hooks {
    // Whether a script plays the game now.
    std::function<bool()> replaying;
    // Shows the words that say something could not be kept.
    std::function<void(const std::string&)> tell;
  };
  Keeper(PasswordStore& passwords, ScoreStore& scores, const Calendar& calendar, Hooks hooks,
         bool replayEntersScores = false);

  void PasswordTold(const std::string& password) override;
  void LevelEntered(const std::string& level) override { level_ = level; }
  void GameOver(std::int32_t score) override { Keep(score); }
  void LastLevelBeaten(std::int32_t score) override { Keep(score); }

  // What a box's edit field offers: the passwords told, in the password box.
  std::vector<std::string> Completions(const std::string& caption) const;
  // Where the hero stands: "Start" before any level.
  const std::string& Level() const { return level_; }

 private:
  void Keep(std::int32_t score);
  bool Replaying() const { return hooks_.replaying && hooks_.replaying(); }
  void Tell(const std::optional<std::string>& lost) const;

  PasswordStore& passwords_;
  ScoreStore& scores_;
  const Calendar& calendar_;
  Hooks hooks_;
  const bool replayEntersScores_;
  std::string level_ = "Start";
};

}  // namespace vesk::shell
