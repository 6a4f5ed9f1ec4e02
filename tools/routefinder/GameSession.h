// The game, run in this process exactly as vesk-sim runs it, with every
// command the route finder gives written down as a vesk-sim script line.
//
// Replaying the recorded lines in vesk-sim, with the same seed, must give the
// same game: so the session only ever acts through the commands vesk-sim
// knows (tap, wait, click and the box answers), and it answers a box at the
// moment the box opens, the answer line standing right after the command
// that opened it, which is where vesk-sim reads on for an answer.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "game/Unit1.h"
#include "platform/Services.h"
#include "platform/headless/Headless.h"

namespace vesk::route {

// A box the game opened and wants answered.
struct Box {
  enum class Kind { Input, Confirm };
  Kind kind = Kind::Input;
  std::string caption;  // the input box's caption, or the confirmation question
  std::string prompt;
};

class GameSession {
 public:
  // Gives the answer line for a box ("reply-secret VeskSpikes24", "no" ...),
  // or an empty text when the finder has none.
  using Answerer = std::function<std::string(const Box&)>;

  explicit GameSession(std::int64_t seed);
  ~GameSession();
  GameSession(const GameSession&) = delete;
  GameSession& operator=(const GameSession&) = delete;

  TForm1& Form() const { return *form_; }
  TVesk& Hero() const { return *form_->Vesk.get(); }

  void SetAnswerer(Answerer answerer) { answerer_ = std::move(answerer); }

  // Commands, each executed as vesk-sim executes it and recorded.
  void Key(const std::string& key);
  void Tap(const std::string& key);
  void Wait(std::int64_t milliseconds);
  void Click(const std::string& label);
  void Status();
  void Comment(const std::string& text);

  // Runs the complete lines of a recording, written by the window as it
  // is played, as vesk-sim runs them; the answers stand before the command
  // that opened their box. Returns false, with Failure() set, for a line
  // vesk-sim would refuse.
  bool Follow(std::string_view lines);
  // How many confirmation boxes have been answered.
  int ConfirmsAnswered() const;

  const std::vector<std::string>& Script() const { return script_; }
  // What vesk-sim prints for the script so far.
  const std::vector<std::string>& Transcript() const { return transcript_; }
  // Whether a message box beginning with `prefix` has been shown.
  bool SawMessageStarting(const std::string& prefix) const;
  // Set when a box found no answer or the game raised an error.
  const std::string& Failure() const { return failure_; }
  std::size_t CommandCount() const { return commands_; }

 private:
  // Sees every box before the scripted platform answers it, so the finder
  // knows which box it is answering.
  class BoxSpy final : public IDialogs {
   public:
    explicit BoxSpy(GameSession& session) : session_(session) {}
    void ShowMessage(const std::string& text) override;
    bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) override;
    bool Confirm(const std::string& question) override;
    void ShowException(const std::string& message) override;

   private:
    GameSession& session_;
  };

  void Record(const std::string& line);
  void Print(const std::string& line);
  bool Answer();
  template <class Action>
  void Execute(const std::string& line, Action action);

  HeadlessPlatform platform_;
  BoxSpy spy_;
  Form1Ptr form_;
  Answerer answerer_;
  Box openBox_;
  std::vector<std::string> script_;
  std::vector<std::string> transcript_;
  std::string failure_;
  std::size_t commands_ = 0;
  bool closed_ = false;
};

}  // namespace vesk::route
