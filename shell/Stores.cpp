/*
 * Keeps passwords and scores in memory, where neither method has a failure to report.
 */
#include "shell/Stores.h"

namespace vesk::shell {

std::optional<std::string> MemoryPasswords::AddPassword(const std::string& password) {
  // The set turns repeats away; the vector keeps the order told.
  if (!password.empty() && known_.insert(password).second) passwords_.push_back(password);
  return std::nullopt;
}

std::optional<std::string> MemoryScores::Keep(const ScoreEntry& entry) {
  EnterScore(entries_, entry);
  return std::nullopt;
}

}  // namespace vesk::shell
