// Recording a game and replaying a script in the window: the options
// --seed N, --record FILE, --replay FILE [--speed X] and --continue. A game
// played is also recorded in memory, so that it can be kept when it is left.
#pragma once

#include <QString>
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
class ScriptSink;
class TForm1;

struct ReplayOptions {
  std::optional<std::int64_t> seed;
  std::string recordPath;
  std::string replayPath;
  double speed = 1.0;
  bool anyVersion = false;                 // replay a recording of another description
  std::shared_ptr<RecordFile> recordFile;  // opened on recordPath, locked
  std::shared_ptr<ScriptFile> replayFile;  // replayPath, opened and read through once by CheckReplayScript
  // --continue: replayPath is the saved game, replayed at once, then played on.
  bool continuing = false;
  std::string savedText;  // the saved game as it was read
};

// Reads --seed, --record, --replay, --speed, --continue and --any-version
// from the parsed command line and opens the file to record into.
// `savedGame` is where --continue finds the game. Returns the exit
// code when the program must end at once: an error has then been printed
// on one line on stderr. Needs no display.
std::optional<int> ReadReplayOptions(const QCommandLineParser& parser, const std::optional<QString>& savedGame,
                                     ReplayOptions& options);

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
  // Once the loop is over: the whole game the player played, as a script
  // that replays it (a continued game's save first); nothing when the game
  // was a replay, or a continued one not handed back to the player.
  std::optional<std::string> PlayedGame();

 private:
  class Player;
  class Both;
  // Gives the backend the recorders that are running.
  void Listen();
  ReplayOptions options_;
  QtBackend& backend_;
  TForm1& form_;
  // The recording stopped on a write error: said once, the game goes on.
  void RecordingFailed();
  std::unique_ptr<std::ostream> recordStream_;
  std::unique_ptr<Recorder> recorder_;
  std::unique_ptr<Player> player_;
  std::string played_;  // the memory's recording
  std::unique_ptr<ScriptSink> playedSink_;
  std::unique_ptr<Recorder> memory_;
  std::unique_ptr<Both> both_;
  int exitCode_ = 0;
};

}  // namespace vesk
