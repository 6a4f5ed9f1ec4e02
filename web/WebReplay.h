// Replaying a vesk-sim script in the page, by the window's rules: the whole
// script is read and checked before anything starts (a malformed line, a
// command no player can give, a name the description does not have, a bad
// speed or seed are refused with their line), the first line
// `# vesk-sim --seed N` gives the seed unless the page's address does, the
// timers' clock runs at the replay's speed, and the boxes take their answers
// as vesk-sim's do. What vesk-sim would print goes to `print`.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "script/ReplayScript.h"

namespace vesk {

class TForm1;
class WebBackend;

struct WebReplayOptions {
  std::optional<std::int64_t> seed;
  ReplayScript script;
  double speed = 1.0;
};

// Reads the page's `seed`, `speed` and the script's text (fetched from
// `name`, which the refusals name). Returns the refusal, or nothing when the
// replay may start.
std::optional<std::string> ReadWebReplay(const std::string& name, const std::string& text,
                                         const std::optional<std::string>& seed,
                                         const std::optional<std::string>& speed, WebReplayOptions& options);
// Reads only the page's `seed` (a game without a replay).
std::optional<std::string> ReadWebSeed(const std::optional<std::string>& seed, std::optional<std::int64_t>& out);
// Refuses a script that names an object the window does not have.
std::optional<std::string> CheckWebReplayNames(const std::string& name, const ReplayScript& script, const TForm1& form);

// Plays the script; returns 0 at its end, 2 when a command is refused on the
// way, 3 when a box finds no answer (the refusal then went to `refuse`).
int PlayWebReplay(const WebReplayOptions& options, const std::string& name, WebBackend& backend, TForm1& form,
                  const std::function<void(const std::string&)>& print,
                  const std::function<void(const std::string&)>& refuse);

}  // namespace vesk
