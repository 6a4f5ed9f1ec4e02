// The score table kept in a text store: read at the start, and each game
// entered into the table as the store holds it then, under its lock, so
// that every game's row stays. A text that is no table is set aside with
// one line, never dropped silently; a store that cannot be used is left
// alone, and nothing is kept in it.
#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "shell/ScoreList.h"
#include "shell/Stores.h"

namespace vesk::shell {

class ScoreBook {
 public:
  // A table in memory only, with nowhere to keep it.
  ScoreBook() = default;

  // Reads the table from `store`; with none, nothing is kept (the caller has
  // said why). What is wrong is said on `err`.
  static ScoreBook Load(std::ostream& err, std::shared_ptr<TextStore> store);

  // Enters a game in memory only; true when it made the table.
  bool Enter(const ScoreEntry& entry) { return EnterScore(entries_, entry); }
  // Enters a game into the table the store holds and keeps it at once; this
  // table becomes what the store holds. When it cannot be kept: one line on
  // `err`, and the first time, the words that tell the player so.
  std::optional<std::string> Keep(const ScoreEntry& entry, std::ostream& err);

  const std::vector<ScoreEntry>& Entries() const { return entries_; }
  std::string Text() const { return ScoreText(entries_); }

 private:
  bool Write(const ScoreEntry& entry, std::ostream& err, std::string& why);

  std::shared_ptr<TextStore> store_;
  // Why nothing can be kept, when it cannot: said at the start.
  std::optional<std::string> unkept_;
  bool said_ = false;
  bool toldPlayer_ = false;
  std::vector<ScoreEntry> entries_;
};

// The table on a store as the keeper's store of scores, with its lines on `err`.
class BookScores final : public ScoreStore {
 public:
  BookScores(ScoreBook& book, std::ostream& err) : book_(book), err_(err) {}
  std::optional<std::string> Keep(const ScoreEntry& entry) override { return book_.Keep(entry, err_); }
  std::vector<ScoreEntry> Entries() const override { return book_.Entries(); }

 private:
  ScoreBook& book_;
  std::ostream& err_;
};

}  // namespace vesk::shell
