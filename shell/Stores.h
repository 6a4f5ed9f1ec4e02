// Where the shell keeps the player's records: behind these, each front end
// has its own storage (files on the desktop). Each store says, the first
// time something cannot be kept, the words that tell the player so.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "shell/ScoreList.h"

namespace vesk::shell {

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
