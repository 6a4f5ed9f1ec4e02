// The table of the ten best games played on this machine: score, the level
// reached, the date. It lives in the XDG data folder
// ($XDG_DATA_HOME/veskgame/scores), is written atomically (QSaveFile), and a
// file that does not read as a table is set aside with one line on stderr,
// never dropped silently.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace vesk {

class TForm1;

struct ScoreEntry {
  std::int32_t score = 0;
  std::string level;  // "Beginner's Level", "Level 3", ...
  std::string date;   // YYYY-MM-DD
  bool operator==(const ScoreEntry&) const = default;
};

// The score of a game that ends with this message: at the final score or at
// Game Over.
std::optional<std::int32_t> EndingScore(const std::string& message);
// The level the hero stands in now, as the table names it.
std::string LevelReached(const TForm1& form);

class ScoreTable {
 public:
  static constexpr std::size_t kSize = 10;

  static QString DefaultPath();

  // The table's file text; nothing when it is not one.
  static std::optional<std::vector<ScoreEntry>> Parse(const std::string& text);
  static std::string Format(const std::vector<ScoreEntry>& entries);

  // Reads the table at `path` (the player's own by default). A file that is
  // no table is renamed aside, and said so on `err`.
  static ScoreTable Load(std::ostream& err, const QString& path = QString());

  // Enters a game, best first; an equal score ranks below the older ones.
  // True when it made the table.
  bool Enter(const ScoreEntry& entry);
  // Writes the table at once; false, with one line on `err`, when it cannot.
  bool Save(std::ostream& err) const;

  const std::vector<ScoreEntry>& Entries() const { return entries_; }
  // The table as `veskgame --scores` prints it and F2 shows it.
  std::string Text() const;

 private:
  QString path_;
  std::vector<ScoreEntry> entries_;
};

}  // namespace vesk
