/*
 * Passes passwords and final scores from the game's events to two stores, unless a script is
 * replaying, and hands a store's loss message to the tell hook.
 */
#include "shell/Keeper.h"

namespace vesk::shell {

Keeper::Keeper(PasswordStore& passwords, ScoreStore& scores, const Calendar& calendar, Hooks hooks,
               bool replayEntersScores)
    : passwords_(passwords),
      scores_(scores),
      calendar_(calendar),
      hooks_(std::move(hooks)),
      replayEntersScores_(replayEntersScores) {}

void Keeper::Tell(const std::optional<std::string>& lost) const {
  if (lost && hooks_.tell) hooks_.tell(*lost);
}

void Keeper::PasswordTold(const std::string& password) {
  if (Replaying()) return;
  Tell(passwords_.AddPassword(password));
}

void Keeper::Keep(std::int32_t score) {
  // Scores pass during a replay when replayEntersScores_ is set; passwords have no such exception.
  if (Replaying() && !replayEntersScores_) return;
  Tell(scores_.Keep({score, level_, calendar_.Today()}));
}

std::vector<std::string> Keeper::Completions(const std::string& caption) const {
  return caption == "Enter password" ? passwords_.Passwords() : std::vector<std::string>();
}

}  // namespace vesk::shell
