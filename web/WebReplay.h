// Replaying a vesk-sim script in the page, by the window's rules and with
// the window's driver (script/ReplayDriver): the whole script is read and
// checked before anything starts (a malformed or too long line, a command
// no player can give, a name the description does not have, a recording
// of another description unless `any-version=1`, a bad speed or seed are
// refused with their line), the first line `# vesk-sim --seed N` gives the
// seed unless the page's address does, the timers' clock runs at the
// replay's pace, and the boxes take their answers as vesk-sim's do.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace vesk {

class TForm1;
class WebBackend;

struct WebReplayOptions {
  std::optional<std::int64_t> seed;
  double speed = 1.0;
  bool anyVersion = false;
};

// Reads the page's `seed`, and with a replay its `speed` and `any-version`.
// Returns the refusal, or nothing when the game may start.
std::optional<std::string> ReadWebOptions(bool replaying, const std::optional<std::string>& seed,
                                          const std::optional<std::string>& speed,
                                          const std::optional<std::string>& anyVersion, WebReplayOptions& options);

// Reads the script's text (fetched from `name`, which the refusals name)
// through once, against the description the page carries; takes its seed
// when the address gives none. Returns the refusal, or nothing. Call before
// the page's backend is installed: the names come from a form of its own.
std::optional<std::string> CheckWebReplay(const std::string& name, const std::string& text, WebReplayOptions& options);

// Plays the script; returns 0 at its end, 2 when a command is refused on the
// way, 3 when a box finds no answer (the refusal then went to `refuse`).
int PlayWebReplay(const WebReplayOptions& options, const std::string& name, const std::string& text,
                  WebBackend& backend, TForm1& form, const std::function<void(const std::string&)>& print,
                  const std::function<void(const std::string&)>& refuse);

}  // namespace vesk
