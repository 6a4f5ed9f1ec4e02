/*
 * Holds the high scores in memory and keeps them in a TextStore. Load reads the table and sets a
 * spoilt one aside; Keep enters a score through Write, which reads the table again under the
 * store's lock, so that it adds to what other games wrote meanwhile. A failure that Load records
 * in unkept_ makes every later Write fail at once, and said_ and toldPlayer_ limit how often it is
 * reported.
 */
#include "shell/ScoreBook.h"

namespace vesk::shell {
namespace {

const char kNowhere[] = "there is no folder to keep it in";

// The table the store holds, or why it holds none; `spoilt` says what is
// wrong with a text to be set aside.
std::optional<std::vector<ScoreEntry>> Interpret(const TextStore& store, const TextStore::Got& got,
                                                 std::string& spoilt) {
  switch (got.kind) {
    case TextStore::Got::Kind::Missing:
      return std::vector<ScoreEntry>();
    case TextStore::Got::Kind::Unusable:
      return std::nullopt;
    // Handled like bytes that do not parse: a filled `spoilt` tells the caller to set the text
    // aside, while Unusable leaves it empty.
    case TextStore::Got::Kind::TooLarge:
      spoilt = got.why;
      return std::nullopt;
    case TextStore::Got::Kind::Read:
      break;
  }
  std::optional<std::vector<ScoreEntry>> entries = ParseScores(got.bytes);
  if (!entries) spoilt = store.Name() + " is no score table";
  return entries;
}

}  // namespace

ScoreBook ScoreBook::Load(std::ostream& err, std::shared_ptr<TextStore> store) {
  ScoreBook book;
  book.store_ = std::move(store);
  if (!book.store_) {
    book.unkept_ = kNowhere;
    book.said_ = true;
    return book;
  }
  TextStore& kept = *book.store_;
  const auto unkept = [&](const std::string& why) {
    book.unkept_ = why;
    book.said_ = true;
    err << "veskgame: " << why << "; the scores are not kept\n";
  };
  // One read at the start; the lock only when something is to be set aside.
  TextStore::Got got = kept.Read();
  std::string spoilt;
  if (std::optional<std::vector<ScoreEntry>> entries = Interpret(kept, got, spoilt)) {
    book.entries_ = std::move(*entries);
    return book;
  }
  if (spoilt.empty()) {
    unkept(got.why);
    return book;
  }
  std::string lockWhy;
  const bool locked = kept.UnderLock(
      [&] {
        // Another game may have written a sound table since.
        got = kept.Read();
        spoilt.clear();
        if (std::optional<std::vector<ScoreEntry>> entries = Interpret(kept, got, spoilt)) {
          book.entries_ = std::move(*entries);
          return;
        }
        if (spoilt.empty()) return unkept(got.why);
        std::string why;
        if (const std::optional<std::string> aside = kept.SetAside(why)) {
          // The book starts empty here but unkept_ stays unset, so later scores are still written.
          err << "veskgame: " << spoilt << "; kept as " << *aside << "\n";
          return;
        }
        unkept(spoilt + ", and cannot be set aside: " + why);
      },
      lockWhy);
  if (!locked) unkept(spoilt + ", and cannot be set aside: " + lockWhy);
  return book;
}

bool ScoreBook::Write(const ScoreEntry& entry, std::ostream& err, std::string& why) {
  if (unkept_ || !store_) {
    why = unkept_.value_or(kNowhere);
    return false;
  }
  TextStore& kept = *store_;
  bool written = false;
  std::string lockWhy;
  const bool locked = kept.UnderLock(
      [&] {
        const TextStore::Got got = kept.Read();
        std::string spoilt;
        std::optional<std::vector<ScoreEntry>> entries = Interpret(kept, got, spoilt);
        // Neither entries nor `spoilt` means the store could not be read. Writing now could
        // replace a table that is still good, so the score is given up.
        if (!entries && spoilt.empty()) {
          why = got.why;
          return;
        }
        if (!entries) {
          const std::optional<std::string> aside = kept.SetAside(why);
          if (!aside) {
            why = spoilt + ", and cannot be set aside: " + why;
            return;
          }
          err << "veskgame: " << spoilt << "; kept as " << *aside << "\n";
          entries.emplace();
        }
        const bool made = EnterScore(*entries, entry);
        // The table in memory is updated before the write, so it stays so even if the write fails.
        // When EnterScore returns false there is nothing to write, and that counts as success.
        entries_ = std::move(*entries);
        written = !made || kept.Write(FormatScores(entries_), why);
      },
      lockWhy);
  if (!locked) why = lockWhy;
  return locked && written;
}

// The error stream and the player are told once each, tracked apart: after a failed Load said_ is
// already set, yet the first Keep still returns the player's message. Later failures return
// nullopt, just as success does.
std::optional<std::string> ScoreBook::Keep(const ScoreEntry& entry, std::ostream& err) {
  std::string why;
  if (Write(entry, err, why)) return std::nullopt;
  if (!said_) err << "veskgame: " << why << "\n";
  said_ = true;
  if (toldPlayer_) return std::nullopt;
  toldPlayer_ = true;
  return "Your score of " + std::to_string(entry.score) + " cannot be kept: " + why + ".";
}

}  // namespace vesk::shell
