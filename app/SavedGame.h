// A game left during play is kept as its own recording, beside the score
// table ($XDG_DATA_HOME/veskgame/save.vsim), so that `veskgame --continue`
// replays it at once and hands the game back where it was left.
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "game/GameEvents.h"

namespace vesk {

// A kept game grows with the time played (about 1.5 MB an hour of busy
// play), so it may be larger than the other kept files.
constexpr std::size_t kMostSavedBytes = std::size_t{64} << 20;

// The player's own, by the XDG rules; nothing when there is no folder for it.
std::optional<QString> SavedGamePath();

// Writes `text` as the saved game at `path`, atomically, under the folder's
// lock. False with the reason in `why`.
bool KeepSavedGame(const QString& path, const std::string& text, std::string& why);

// Removes the saved game at `path`, when there is one. False with the reason in `why`.
bool DropSavedGame(const QString& path, std::string& why);

// Passes the game's events on, and notes when the game has ended: a game
// lost or won is nothing to keep.
class GameEndWatch final : public GameEvents {
 public:
  explicit GameEndWatch(GameEvents& next) : next_(next) {}

  void PasswordTold(const std::string& password) override { next_.PasswordTold(password); }
  void LevelEntered(const std::string& level) override { next_.LevelEntered(level); }
  void GameOver(std::int32_t score) override {
    ended_ = true;
    next_.GameOver(score);
  }
  void LastLevelBeaten(std::int32_t score) override {
    ended_ = true;
    next_.LastLevelBeaten(score);
  }

  bool Ended() const { return ended_; }

 private:
  GameEvents& next_;
  bool ended_ = false;
};

}  // namespace vesk
