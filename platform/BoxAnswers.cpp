/*
 * Turns box texts into single printed lines and matches queued script answers to the boxes that
 * ask. Take gets entries through Next, which fetches only when the queue is empty, and leaves a
 * leading Wait to StayOpen. An entry once taken is gone, even when it does not fit the box.
 */
#include "platform/BoxAnswers.h"

namespace vesk {

// Backslashes are doubled so that a real line break (\n) stays distinct from a typed backslash and
// n (\\n).
std::string OneLine(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n')
      out += "\\n";
    else if (c == '\\')
      out += "\\\\";
    else
      out += c;
  }
  return out;
}

std::string MessageLine(const std::string& text) { return "message: " + OneLine(text); }

std::string InputLine(const std::string& caption, const std::string& prompt, const std::string& value) {
  return "input: " + OneLine(caption) + " | " + OneLine(prompt) + " | " + OneLine(value);
}

std::string ConfirmLine(const std::string& question) { return "confirm: " + OneLine(question); }

std::string ErrorLine(const std::string& message) { return "error: " + OneLine(message); }

std::optional<BoxAnswers::Answer> BoxAnswers::Next() {
  if (IsStopped()) return std::nullopt;
  // Fetch's result is ignored: the second look at the queue decides.
  if (queued_.empty() && Fetch) Fetch();
  if (queued_.empty()) return std::nullopt;
  Answer answer = std::move(queued_.front());
  queued_.pop_front();
  return answer;
}

void BoxAnswers::StayOpen() {
  if (queued_.empty() || queued_.front().kind != Kind::Wait) return;
  // Copied first, since popping destroys the entry; popped before Stay, so code run meanwhile
  // cannot meet the same wait again.
  const std::int64_t milliseconds = queued_.front().milliseconds;
  queued_.pop_front();
  if (Stay) Stay(milliseconds);
}

BoxAnswers::Taken BoxAnswers::Take(bool input, const std::string& line) {
  std::optional<Answer> answer = Next();
  if (answer && answer->kind == Kind::Wait) {
    // StayOpen looks only at the front, so the wait taken off goes back there.
    queued_.push_front(std::move(*answer));
    StayOpen();
    if (IsStopped()) return {};
    answer = Next();
  }
  if (!answer) return {std::nullopt, "no answer for the box \"" + line + "\""};
  // Only one wait is played per box: with Wait, Wait, Ok queued, the second Wait is refused here
  // and Ok stays queued.
  const bool fits = input ? answer->kind == Kind::Ok || answer->kind == Kind::Cancel
                          : answer->kind == Kind::Yes || answer->kind == Kind::No;
  if (!fits) {
    const char* kind = answer->kind == Kind::Wait                              ? "second boxwait"
                       : answer->kind == Kind::Yes || answer->kind == Kind::No ? "yes or no"
                                                                               : "reply or cancel";
    return {std::nullopt, std::string("a ") + kind + " cannot answer the " + (input ? "input" : "confirmation") +
                              " box \"" + line + "\""};
  }
  return {std::move(answer), std::nullopt};
}

std::string BoxAnswers::Answered(const std::string& line, const Answer& answer) {
  switch (answer.kind) {
    case Kind::Ok:
      return line + " -> ok " + OneLine(answer.text);
    case Kind::Cancel:
      return line + " -> cancel";
    case Kind::Yes:
      return line + " -> yes";
    case Kind::No:
    case Kind::Wait:
      break;
  }
  return line + " -> no";
}

}  // namespace vesk
