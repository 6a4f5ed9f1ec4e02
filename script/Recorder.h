// Writes a game as it is played as a vesk-sim script.
//
// The window reports what the game saw, each with the time of the timers'
// clock; the recorder turns it into the commands that make vesk-sim see the
// same: `wait` for the time between, the key state before each clock tick
// (`hold`, `release`, `tap`), `key`, `click`, `deactivate`/`activate`, and
// for every box the time it stayed open (`boxwait`) and its answer. A box's
// lines stand before the command that opened it, as queued answers, so
// each command is written once it and its boxes are done; what was written is
// committed (a stream flushed) after every command, so a crash keeps what
// was played.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "platform/Recording.h"
#include "script/ScriptSource.h"
#include "script/Streams.h"

namespace vesk {

class Recorder final : public IRecordingSink {
 public:
  using Time = IRecordingSink::Time;
  using Answer = IRecordingSink::Answer;

  // Writes the first line, `# vesk-sim --seed N`, and `maker` (when not
  // empty) as the second.
  Recorder(ScriptSink& out, std::int64_t seed, const std::string& maker = std::string())
      : Recorder(&out, nullptr, seed, maker) {}
  Recorder(std::ostream& out, std::int64_t seed, const std::string& maker = std::string())
      : Recorder(nullptr, std::make_unique<StreamSink>(out), seed, maker) {}
  // Goes on after a script that left vesk-sim's clock at `start` with no
  // key held: writes no first lines, only what is played from then on.
  struct After {
    Time start;
  };
  Recorder(ScriptSink& out, After script) : Recorder(&out, nullptr, script) {}
  Recorder(std::ostream& out, After script) : Recorder(nullptr, std::make_unique<StreamSink>(out), script) {}
  ~Recorder() override;
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // Input the game handled at `now` (no box open).
  void KeyDown(Time now, int key) override;
  void Click(Time now, const std::string& name) override;
  void Activation(Time now, bool active) override;

  // A timer fires at `now`; `down` and `pressed` are the keys down now and
  // those pressed since their last poll, as the next poll will see them.
  void TimerFires(Time now, const std::set<int>& down, const std::set<int>& pressed) override;
  // The game asked the state of `key`: a tap of it has been seen.
  void KeyPolled(int key) override;

  // A box opened at `now`; it closed at `now` with `answer` (`text` for a reply).
  void BoxOpened(Time now) override;
  void BoxClosed(Time now, Answer answer, const std::string& text) override;
  void BoxClosed(Time now, Answer answer) { BoxClosed(now, answer, std::string()); }
  bool BoxOpen() const { return !openBoxes_.empty(); }

  // Writes the command in progress, once no box is open.
  void Flush() override;
  // False once writing failed; nothing is written after that.
  bool Good() const { return !failed_; }
  // Called once, when a write first fails.
  std::function<void()> OnFailure;

 private:
  struct OpenBox {
    std::size_t slot;  // its boxwait's place among the pending lines
    Time openedAt;
  };
  // Into `out`, or into `owned` when that is given.
  Recorder(ScriptSink* out, std::unique_ptr<ScriptSink> owned, std::int64_t seed, const std::string& maker);
  Recorder(ScriptSink* out, std::unique_ptr<ScriptSink> owned, After script);
  // Starts a command at `now`: writes the one before and the wait up to now.
  void Begin(Time now, const std::string& line);
  void SyncKeys(std::vector<std::string>& lines, const std::set<int>& down, const std::set<int>& pressed);
  void Write(const std::string& line);
  // Flushes what was written; notices a failure.
  void Commit();

  std::unique_ptr<ScriptSink> owned_;
  ScriptSink& out_;
  bool failed_ = false;
  Time written_ = 0;  // where vesk-sim's clock stands after what was written and is pending
  bool pendingWait_ = false;
  std::vector<std::string> pendingBefore_;  // key state and box lines of the pending command
  std::string pending_;                     // the command in progress, empty when none
  std::vector<OpenBox> openBoxes_;
  std::set<int> held_;    // keys vesk-sim holds
  std::set<int> tapped_;  // taps vesk-sim has not polled yet
};

}  // namespace vesk
