// The desktop's score table: the shell's (shell/ScoreBook.h) kept in a file
// of the XDG data folder ($XDG_DATA_HOME/veskgame/scores), written
// atomically and shared, under the folder's lock, by every game running at
// once. A file that does not read as a table is set aside with one line on
// stderr; one that is no file at all (a FIFO, a device) or cannot be read
// is left alone, and nothing is kept in it.
#pragma once

#include <QString>
#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "shell/ScoreBook.h"
#include "shell/ScoreList.h"
#include "shell/Stores.h"

namespace vesk {

using shell::ScoreEntry;

class ScoreTable {
 public:
  static constexpr std::size_t kSize = shell::kScoreTableSize;

  // The player's own, by the XDG rules; nothing when there is no folder for it.
  static std::optional<QString> DefaultPath();

  // The table's file text; nothing when it is not one.
  static std::optional<std::vector<ScoreEntry>> Parse(const std::string& text) { return shell::ParseScores(text); }
  static std::string Format(const std::vector<ScoreEntry>& entries) { return shell::FormatScores(entries); }

  // Reads the table at `path`; with no path, nothing is kept (the caller has
  // said why). A file that is no table is renamed aside, and said so on `err`.
  static ScoreTable Load(std::ostream& err, const std::optional<QString>& path);

  // Enters a game, best first; an equal score ranks below the older ones.
  // True when it made the table. In memory only.
  bool Enter(const ScoreEntry& entry) { return book_.Enter(entry); }
  // Enters a game into the table on file, read again under the folder's
  // lock, and writes it at once; this table becomes what the file holds.
  // When it cannot be kept: one line on `err`, and the first time, the words
  // that tell the player so.
  std::optional<std::string> Keep(const ScoreEntry& entry, std::ostream& err) { return book_.Keep(entry, err); }

  const std::vector<ScoreEntry>& Entries() const { return book_.Entries(); }
  // The table as `veskgame --scores` prints it and F2 shows it.
  std::string Text() const { return book_.Text(); }

  shell::ScoreBook& Book() { return book_; }

 private:
  shell::ScoreBook book_;
};

// The date by the system's clock, in local time.
class SystemCalendar final : public shell::Calendar {
 public:
  std::string Today() const override;
};

}  // namespace vesk
