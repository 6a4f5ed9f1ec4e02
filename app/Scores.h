// The desktop's keeping of the shell's score table (shell/ScoreList.h): the
// ten best games played on this machine. It lives in the XDG data folder
// ($XDG_DATA_HOME/veskgame/scores) and is written atomically. Games running
// at once share it: a game's score is entered into the table as the file
// holds it then, under the folder's lock, so every game's row stays. A file
// that does not read as a table is set aside with one line on stderr, never
// dropped silently; one that is no file at all (a FIFO, a device) or cannot
// be read is left alone, and nothing is kept in it.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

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
  static std::optional<std::vector<ScoreEntry>> Parse(const std::string& text);
  static std::string Format(const std::vector<ScoreEntry>& entries);

  // Reads the table at `path`; with no path, nothing is kept (the caller has
  // said why). A file that is no table is renamed aside, and said so on `err`.
  static ScoreTable Load(std::ostream& err, const std::optional<QString>& path);

  // Enters a game, best first; an equal score ranks below the older ones.
  // True when it made the table. In memory only.
  bool Enter(const ScoreEntry& entry);
  // Enters a game into the table on file, read again under the folder's
  // lock, and writes it at once; this table becomes what the file holds.
  // When it cannot be kept: one line on `err`, and the first time, the words
  // that tell the player so.
  std::optional<std::string> Keep(const ScoreEntry& entry, std::ostream& err);

  const std::vector<ScoreEntry>& Entries() const { return entries_; }
  // The table as `veskgame --scores` prints it and F2 shows it.
  std::string Text() const;

 private:
  bool Write(const ScoreEntry& entry, std::ostream& err, std::string& why);

  std::optional<QString> path_;
  // Why nothing can be kept, when it cannot: said at the start.
  std::optional<std::string> unkept_;
  bool said_ = false;
  bool toldPlayer_ = false;
  std::vector<ScoreEntry> entries_;
};

// The table on file as the shell's store, with its lines on `err`.
class KeptScores final : public shell::ScoreStore {
 public:
  KeptScores(ScoreTable& table, std::ostream& err) : table_(table), err_(err) {}
  std::optional<std::string> Keep(const ScoreEntry& entry) override { return table_.Keep(entry, err_); }
  std::vector<ScoreEntry> Entries() const override { return table_.Entries(); }

 private:
  ScoreTable& table_;
  std::ostream& err_;
};

// The date by the system's clock, in local time.
class SystemCalendar final : public shell::Calendar {
 public:
  std::string Today() const override;
};

}  // namespace vesk
