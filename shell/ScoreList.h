// The table of the ten best games: score, the level reached, the date. Its
// text form, its ranking and its printed form, whatever keeps it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vesk::shell {

struct ScoreEntry {
  std::int32_t score = 0;
  std::string level;  // "Beginner's Level", "Level 3", ...
  std::string date;   // YYYY-MM-DD
  bool operator==(const ScoreEntry&) const = default;
};

constexpr std::size_t kScoreTableSize = 10;

// The kept text of a table; nothing when it is not one.
std::optional<std::vector<ScoreEntry>> ParseScores(const std::string& text);
std::string FormatScores(const std::vector<ScoreEntry>& entries);

// Enters a game, best first; an equal score ranks below the older ones.
// True when it made the table.
bool EnterScore(std::vector<ScoreEntry>& entries, const ScoreEntry& entry);

// The table as the player reads it: ranked rows under a heading, or
// "No scores yet." when it is empty.
std::string ScoreText(const std::vector<ScoreEntry>& entries);

}  // namespace vesk::shell
