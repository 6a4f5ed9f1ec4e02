// Recording a game and replaying a script in the window: the options
// --seed N, --record FILE and --replay FILE [--speed X].
#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "script/ReplayScript.h"

class QCommandLineParser;

namespace vesk {

class QtBackend;
class Recorder;
class TForm1;

struct ReplayOptions {
  std::optional<std::int64_t> seed;
  std::string recordPath;
  std::string replayPath;
  double speed = 1.0;
  ReplayScript script;                        // read from replayPath
  std::shared_ptr<std::ofstream> recordFile;  // opened on recordPath
};

// Reads --seed, --record, --replay and --speed from the parsed command line,
// the script to replay and opens the file to record into. Returns the exit
// code when the program must end at once: an error has then been printed on
// one line on stderr. Needs no display.
std::optional<int> ReadReplayOptions(const QCommandLineParser& parser, ReplayOptions& options);

// Checks the names of a script to replay against the game's description;
// prints the error and returns false when one names no object. Needs no display.
bool CheckReplayNames(const ReplayOptions& options);

// Records or replays, as the options ask, over the window once it is shown.
class ReplaySession {
 public:
  ReplaySession(ReplayOptions options, QtBackend& backend, TForm1& form);
  ~ReplaySession();
  ReplaySession(const ReplaySession&) = delete;
  ReplaySession& operator=(const ReplaySession&) = delete;

  // Starts recording at once, or the replay from the event loop.
  void Start();
  // The exit code the game ends with (3: the replay found a box it had no answer for).
  int ExitCode() const { return exitCode_; }

 private:
  class Player;
  ReplayOptions options_;
  QtBackend& backend_;
  TForm1& form_;
  std::unique_ptr<Recorder> recorder_;
  std::unique_ptr<Player> player_;
  int exitCode_ = 0;
};

}  // namespace vesk
