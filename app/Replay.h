// Recording a game and replaying a script in the window: the options
// --seed N, --record FILE and --replay FILE [--speed X].
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "script/RecordFile.h"
#include "script/ScriptFile.h"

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
  bool anyVersion = false;                 // replay a recording of another description
  std::shared_ptr<RecordFile> recordFile;  // opened on recordPath, locked
  std::shared_ptr<ScriptFile> replayFile;  // replayPath, opened and read through once by CheckReplayScript
};

// Reads --seed, --record, --replay, --speed and --any-version from the
// parsed command line and opens the file to record into. Returns the exit
// code when the program must end at once: an error has then been printed
// on one line on stderr. Needs no display.
std::optional<int> ReadReplayOptions(const QCommandLineParser& parser, ReplayOptions& options);

// Opens the script to replay and reads it through once, in the memory of
// one line: every line, every name against the game's description, and the
// game that made it; takes its seed when none is given. The replay then
// plays from the same open file what was read here, nothing appended
// since. Prints the error and returns false when the script cannot be
// replayed. Needs no display.
bool CheckReplayScript(ReplayOptions& options);

// Records or replays, as the options ask, over the window once it is shown.
class ReplaySession {
 public:
  ReplaySession(ReplayOptions options, QtBackend& backend, TForm1& form);
  ~ReplaySession();
  ReplaySession(const ReplaySession&) = delete;
  ReplaySession& operator=(const ReplaySession&) = delete;

  // Starts recording at once, or the replay from the event loop.
  void Start();
  // Once the loop is over: writes the last command of a recording, then
  // gives the exit code the game ends with (1: the recording failed; 2: the
  // script turned out malformed; 3: the replay found a box it had no answer for).
  int ExitCode();

 private:
  class Player;
  ReplayOptions options_;
  QtBackend& backend_;
  TForm1& form_;
  // The recording stopped on a write error: said once, the game goes on.
  void RecordingFailed();
  std::unique_ptr<std::ostream> recordStream_;
  std::unique_ptr<Recorder> recorder_;
  std::unique_ptr<Player> player_;
  int exitCode_ = 0;
};

}  // namespace vesk
