/*
 * Turns reported events into script lines, holding back one command until the next event or a
 * Flush. The lines that must precede it, key states and box answers, gather in pendingBefore_ and
 * go out first. written_ follows the replay's clock, so each wait is only the difference to it.
 * While a box is open nothing is flushed and other input is ignored, as the command that opened
 * the box is not finished.
 */
#include "script/Recorder.h"

#include <algorithm>

#include "script/ReplayScript.h"

namespace vesk {

// One of `out` and `owned` must be given. owned_ is declared before out_, so it is already filled
// when out_ is bound to it.
Recorder::Recorder(ScriptSink* out, std::unique_ptr<ScriptSink> owned, std::int64_t seed, const std::string& maker)
    : owned_(std::move(owned)), out_(out ? *out : *owned_) {
  Write("# vesk-sim --seed " + std::to_string(seed));
  if (!maker.empty()) Write(maker);
  Commit();
}

Recorder::Recorder(ScriptSink* out, std::unique_ptr<ScriptSink> owned, After script)
    : owned_(std::move(owned)), out_(out ? *out : *owned_), written_(script.start) {}

Recorder::~Recorder() {
  // Whatever was left open stays unwritten: a box that never closed has no answer.
  if (openBoxes_.empty()) Flush();
}

void Recorder::Write(const std::string& line) {
  if (!failed_) out_.Line(line);
}

void Recorder::Commit() {
  if (failed_) return;
  if (out_.Commit()) return;
  // Set before the callback, so that anything it records is no longer written.
  failed_ = true;
  if (OnFailure) OnFailure();
}

void Recorder::Flush() {
  if (!openBoxes_.empty()) return;
  for (const std::string& line : pendingBefore_) Write(line);
  if (!pending_.empty()) Write(pending_);
  pendingBefore_.clear();
  pending_.clear();
  pendingWait_ = false;
  Commit();
}

// With written_ at 100 and an event at 130, this writes "wait 30" and moves written_ to 130; an
// event at 100 or earlier gets no wait.
void Recorder::Begin(Time now, const std::string& line) {
  Flush();
  now = std::max(now, written_);  // the clock never runs back
  if (now > written_) {
    Write("wait " + std::to_string(now - written_));
    written_ = now;
  }
  pending_ = line;
}

void Recorder::KeyDown(Time now, int key) {
  if (BoxOpen()) return;
  Begin(now, "key " + KeyWord(key));
}

void Recorder::Click(Time now, const std::string& name) {
  if (BoxOpen()) return;
  Begin(now, "click " + name);
}

void Recorder::Activation(Time now, bool active) {
  if (BoxOpen()) return;
  Begin(now, active ? "activate" : "deactivate");
}

// A key that is down becomes a hold, one pressed and let go again between polls a tap. tapped_
// keeps the same tap from being written at each tick until KeyPolled clears it.
void Recorder::SyncKeys(std::vector<std::string>& lines, const std::set<int>& down, const std::set<int>& pressed) {
  for (int key : GameKeys()) {
    const bool isDown = down.count(key) > 0;
    if (isDown && !held_.count(key)) {
      lines.push_back("hold " + KeyWord(key));
      held_.insert(key);
    } else if (!isDown && held_.count(key)) {
      lines.push_back("release " + KeyWord(key));
      held_.erase(key);
    }
    if (!isDown && pressed.count(key) && !tapped_.count(key)) {
      lines.push_back("tap " + KeyWord(key));
      tapped_.insert(key);
    }
  }
}

void Recorder::TimerFires(Time now, const std::set<int>& down, const std::set<int>& pressed) {
  // A box's time is in its boxwait: the timers that fire while it is open need no line.
  if (BoxOpen()) return;
  now = std::max(now, written_);
  if (pendingWait_ && now == written_) {
    // Another timer at the same instant: the same wait fires it.
    SyncKeys(pendingBefore_, down, pressed);
    return;
  }
  Flush();
  std::vector<std::string> keys;
  SyncKeys(keys, down, pressed);
  // Key lines go out ahead of the wait, because its timer polls the keys while the wait runs.
  for (const std::string& line : keys) Write(line);
  pending_ = "wait " + std::to_string(now - written_);
  pendingWait_ = true;
  written_ = now;
}

void Recorder::KeyPolled(int key) { tapped_.erase(key); }

void Recorder::BoxOpened(Time now) {
  // An empty line keeps the boxwait's place: a box opened inside this one adds its lines after it,
  // and this box's answer comes last, the order in which a replay asks for them. The place is kept
  // as an index, since the vector may move its lines as it grows.
  pendingBefore_.emplace_back();
  openBoxes_.push_back(OpenBox{pendingBefore_.size() - 1, now});
}

void Recorder::BoxClosed(Time now, Answer answer, const std::string& text) {
  if (openBoxes_.empty()) return;
  const OpenBox box = openBoxes_.back();
  openBoxes_.pop_back();
  // A box open from 1000 to 1250 gives "boxwait 250".
  pendingBefore_[box.slot] = "boxwait " + std::to_string(now > box.openedAt ? now - box.openedAt : 0);
  switch (answer) {
    case Answer::Closed:
      break;
    case Answer::Reply:
      pendingBefore_.push_back(text.empty() ? "reply" : "reply " + text);
      break;
    case Answer::Cancel:
      pendingBefore_.push_back("cancel");
      break;
    case Answer::Yes:
      pendingBefore_.push_back("yes");
      break;
    case Answer::No:
      pendingBefore_.push_back("no");
      break;
  }
  // vesk-sim's clock ends where the box closed, beyond the command's own wait.
  if (now > written_) written_ = now;
}

}  // namespace vesk
