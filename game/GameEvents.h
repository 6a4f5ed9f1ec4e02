#pragma once

#include <cstdint>
#include <string>

namespace vesk {

// What happened in the game, for whoever keeps the player's records (the
// passwords told, the table of scores). The records are kept from these,
// never from what the boxes say. Each is raised just before the box that
// tells the player, so a game left at that box has still told it.
class GameEvents {
 public:
  virtual ~GameEvents() = default;
  // A level's end told the password of the next one.
  virtual void PasswordTold(const std::string& password) = 0;
  // The hero stepped onto a level: "Beginner's Level", "Level 1" ... "Level 5".
  virtual void LevelEntered(const std::string& level) = 0;
  // The last continue was spent; the game ends with this score.
  virtual void GameOver(std::int32_t score) = 0;
  // The last level was beaten; the final score.
  virtual void LastLevelBeaten(std::int32_t score) = 0;
};

}  // namespace vesk
