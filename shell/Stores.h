// Where the shell keeps the player's records: behind these, each front end
// has its own storage (files on the desktop). Each store says, the first
// time something cannot be kept, the words that tell the player so.
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "shell/ScoreList.h"

namespace vesk::shell {

// A text kept between games and shared by every game running at once (a
// file, the page's storage), for read-modify-write under its lock.
class TextStore {
 public:
  struct Got {
    enum class Kind {
      Missing,   // nothing kept yet
      Read,      // bytes holds the whole text
      Unusable,  // there, but not to be read nor written over
      TooLarge,  // larger than any text the game keeps, left unread
    };
    Kind kind = Kind::Missing;
    std::string bytes;
    std::string why;  // for Unusable and TooLarge, naming the store
  };
  virtual ~TextStore() = default;
  // What the store's messages call it: a file's path.
  virtual std::string Name() const = 0;
  virtual Got Read() const = 0;
  // Runs `work` holding the store's lock; false, with the reason in `why`,
  // when the lock cannot be had.
  virtual bool UnderLock(const std::function<void()>& work, std::string& why) = 0;
  // Replaces the whole text; false with the reason in `why`.
  virtual bool Write(const std::string& text, std::string& why) = 0;
  // Moves the text aside under a name of its own that no other takes; that
  // name, or nothing with the reason in `why`.
  virtual std::optional<std::string> SetAside(std::string& why) = 0;
};

class PasswordStore {
 public:
  virtual ~PasswordStore() = default;
  // In the order they were told.
  virtual std::vector<std::string> Passwords() const = 0;
  // Keeps a password (once), at once.
  virtual std::optional<std::string> AddPassword(const std::string& password) = 0;
};

class ScoreStore {
 public:
  virtual ~ScoreStore() = default;
  // Enters a game into the table and keeps the table at once.
  virtual std::optional<std::string> Keep(const ScoreEntry& entry) = 0;
  virtual std::vector<ScoreEntry> Entries() const = 0;
};

class Calendar {
 public:
  virtual ~Calendar() = default;
  // YYYY-MM-DD, in the player's time.
  virtual std::string Today() const = 0;
};

// Stores that live as long as the game: for a front end with nowhere to
// keep anything, and for trying the shell.
class MemoryPasswords final : public PasswordStore {
 public:
  std::vector<std::string> Passwords() const override { return passwords_; }
  std::optional<std::string> AddPassword(const std::string& password) override;

 private:
  std::vector<std::string> passwords_;
  std::set<std::string> known_;
};

class MemoryScores final : public ScoreStore {
 public:
  std::optional<std::string> Keep(const ScoreEntry& entry) override;
  std::vector<ScoreEntry> Entries() const override { return entries_; }

 private:
  std::vector<ScoreEntry> entries_;
};

class FixedCalendar final : public Calendar {
 public:
  explicit FixedCalendar(std::string date) : date_(std::move(date)) {}
  std::string Today() const override { return date_; }

 private:
  std::string date_;
};

}  // namespace vesk::shell
