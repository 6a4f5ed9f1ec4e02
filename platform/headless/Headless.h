// The scripted backend: a virtual clock, queued answers for the boxes and a
// key state set by commands. vesk-sim and the tests drive the game with it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/BoxAnswers.h"
#include "platform/Scheduler.h"
#include "platform/ScriptHost.h"
#include "platform/Services.h"
#include "platform/Timer.h"

namespace vesk {

class TForm;

class HeadlessPlatform final : public IDialogs,
                               public IKeyboard,
                               public IClock,
                               public ITimerHost,
                               public IWindowHost,
                               public IScriptHost {
 public:
  // The script's answers to the boxes, by the rules every host of a script
  // shares (platform/BoxAnswers.h).
  using AnswerKind = BoxAnswers::Kind;
  using Answer = BoxAnswers::Answer;

  HeadlessPlatform();
  ~HeadlessPlatform() override;
  HeadlessPlatform(const HeadlessPlatform&) = delete;
  HeadlessPlatform& operator=(const HeadlessPlatform&) = delete;

  // Installs this backend as the platform's services (and removes it again
  // when destroyed).
  void Install() override;

  // Boxes.
  void QueueAnswer(Answer answer) override { answers_.Queue(std::move(answer)); }
  std::size_t PendingAnswers() const { return answers_.Pending(); }
  // Asked when a box opens with no answer queued; returns false when there is none to be had.
  std::function<bool()> FetchAnswer;
  void Connect(std::function<void(const std::string&)> print, std::function<bool()> fetch) override {
    Print = std::move(print);
    FetchAnswer = std::move(fetch);
  }
  // Where the boxes are printed ("message: ...", "input: ...").
  std::function<void(const std::string&)> Print;
  // Runs as a box opens (false) and as it closes (true): the window's activation.
  std::function<void(bool active)> Activation;

  void ShowMessage(const std::string& text) override;
  bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) override;
  bool Confirm(const std::string& question) override;
  void ShowException(const std::string& message) override;

  // Keys.
  void Hold(int key) override { held_.insert(key); }
  void Release(int key) override { held_.erase(key); }
  void ReleaseAll() override { held_.clear(); }
  void Tap(int key) override { tapped_.insert(key); }
  std::int16_t GetAsyncKeyState(int virtualKey) override;
  std::size_t NextKeyDown(std::span<const int> keys, std::size_t from) override;

  // Clock and timers.
  void SetSeed(std::optional<std::int64_t> seed) override { seed_ = seed; }
  std::int64_t SeedSeconds() override;
  // Takes over the window's timers, in the order the window created them.
  void AdoptTimers(TForm& form);
  // Takes over a window just created: its timers, and its activation, which
  // every box takes away while it is open. Detach before the window goes.
  void Attach(TForm& form) override;
  void Detach() override;
  // Moves the virtual clock on, firing every timer that comes due on the way.
  void Advance(std::int64_t milliseconds) override;
  void AdvanceTo(Scheduler::Time target) { scheduler_.AdvanceTo(target); }
  std::int64_t Now() const { return scheduler_.Now(); }
  const Scheduler& Timers() const { return scheduler_; }
  void TimerChanged(TTimer& timer) override;
  void TimerDestroyed(TTimer& timer) override;

  // Window.
  void CloseMainWindow() override { closeRequested_ = true; }
  void Invalidate() override {}  // nothing is drawn
  bool CloseRequested() const override { return closeRequested_; }

  // Escapes a text for one line: line breaks as \n, backslashes as \\.
  static std::string OneLine(const std::string& text) { return vesk::OneLine(text); }

 private:
  // The answer a box takes; the play ends where none fits.
  Answer Take(bool input, const std::string& line);
  void Say(const std::string& line) const;
  void Activate(bool active) const;

  // A few keys at most, asked for on every tick: a plain array beats a tree.
  class KeySet {
   public:
    void insert(int key) {
      if (!count(key)) keys_.push_back(key);
    }
    std::size_t count(int key) const { return std::find(keys_.begin(), keys_.end(), key) != keys_.end() ? 1 : 0; }
    std::size_t erase(int key) {
      const auto it = std::find(keys_.begin(), keys_.end(), key);
      if (it == keys_.end()) return 0;
      *it = keys_.back();
      keys_.pop_back();
      return 1;
    }
    void clear() { keys_.clear(); }
    const std::vector<int>& keys() const { return keys_; }

   private:
    std::vector<int> keys_;
  };

  BoxAnswers answers_;
  KeySet held_;
  KeySet tapped_;
  std::optional<std::int64_t> seed_;
  Scheduler scheduler_;
  bool closeRequested_ = false;
};

}  // namespace vesk
