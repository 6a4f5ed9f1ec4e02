#include "tools/routefinder/Hands.h"

namespace vesk::route {

void ScriptHands::Start(GameSession& session, const std::vector<std::string>& codes, const std::string& entry) {
  // The finder answers each password box with the next code, and then with
  // the entry when it is a password.
  for (std::size_t typed = 0; typed < codes.size() && session.Failure().empty(); ++typed)
    session.Click("PasswordLabel");
  session.Click(session.Form().FindComponent(entry) ? entry : "PasswordLabel");
}

void ScriptHands::Move(GameSession& session, const std::string& key) {
  const std::int32_t interval = session.Form().ControlTimer->Interval();
  if (presses_) session.Key(key);
  session.Tap(key);
  session.Wait(interval);
}

}  // namespace vesk::route
