// How a script answers the boxes the game opens, and what each box prints:
// one set of rules for every host that plays a script (vesk-sim, the
// window's replay, the page's).
//
// Answers are queued by the script's answer commands; a box that finds
// none queued reads on for one. A boxwait is no answer: the next box that
// opens while it is the oldest entry stays open for its milliseconds, the
// clock running meanwhile, then takes its answer (a message box just closes).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

namespace vesk {

// A box opened and found no fitting answer: the play ends there.
class NoAnswerError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Escapes a text for one line: line breaks as \n, backslashes as \\.
std::string OneLine(const std::string& text);

// The lines a box prints as it opens (and an exception that reaches the
// message loop), before any answer.
std::string MessageLine(const std::string& text);
std::string InputLine(const std::string& caption, const std::string& prompt, const std::string& value);
std::string ConfirmLine(const std::string& question);
std::string ErrorLine(const std::string& message);

class BoxAnswers {
 public:
  enum class Kind { Ok, Cancel, Yes, No, Wait };
  struct Answer {
    Kind kind = Kind::Ok;
    std::string text;
    std::int64_t milliseconds = 0;
  };
  // What a box that takes an answer got: the answer, or why it closes
  // unanswered. Neither: the play stopped while the box stayed open.
  struct Taken {
    std::optional<Answer> answer;
    std::optional<std::string> refusal;
  };

  // Asked when a box opens with no answer queued: reads the script on and
  // queues what it finds; false when there is none to be had.
  std::function<bool()> Fetch;
  // Runs the clock on while a box stays open for a boxwait.
  std::function<void(std::int64_t milliseconds)> Stay;
  // True once the play has stopped: no box takes an answer any more.
  std::function<bool()> Stopped;

  void Queue(Answer answer) { queued_.push_back(std::move(answer)); }
  std::size_t Pending() const { return queued_.size(); }

  // A message box: stays open while a boxwait is the oldest entry.
  void StayOpen();
  // The answer of an input box (`input`) or a confirmation box, `line`
  // being what it printed as it opened.
  Taken Take(bool input, const std::string& line);
  // The line a box prints as it closes with `answer`.
  static std::string Answered(const std::string& line, const Answer& answer);

 private:
  bool IsStopped() const { return Stopped && Stopped(); }
  std::optional<Answer> Next();

  std::deque<Answer> queued_;
};

}  // namespace vesk
