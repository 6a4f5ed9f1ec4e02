#include "platform/headless/Headless.h"

#include <ctime>

#include "platform/Controls.h"

namespace vesk {

namespace {

// How a wrong answer is named when it cannot answer a box.
std::string Kind(const HeadlessPlatform::Answer& answer) {
  switch (answer.kind) {
    case HeadlessPlatform::AnswerKind::Yes:
    case HeadlessPlatform::AnswerKind::No:
      return "yes or no";
    case HeadlessPlatform::AnswerKind::Ok:
    case HeadlessPlatform::AnswerKind::Cancel:
      return "reply or cancel";
    case HeadlessPlatform::AnswerKind::Wait:
      break;
  }
  return "second boxwait";
}

}  // namespace

HeadlessPlatform::HeadlessPlatform() {
  scheduler_.Halted = [this] { return closeRequested_; };
}

HeadlessPlatform::~HeadlessPlatform() { Services().Install(nullptr, nullptr, nullptr, nullptr, nullptr); }

void HeadlessPlatform::Install() { Services().Install(this, this, this, this, this); }

std::string HeadlessPlatform::OneLine(const std::string& text) {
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

void HeadlessPlatform::Say(const std::string& line) const {
  if (Print) Print(line);
}

void HeadlessPlatform::Activate(bool active) const {
  if (Activation) Activation(active);
}

std::optional<HeadlessPlatform::Answer> HeadlessPlatform::NextAnswer() {
  if (answers_.empty() && FetchAnswer) FetchAnswer();
  if (answers_.empty()) return std::nullopt;
  Answer answer = answers_.front();
  answers_.pop_front();
  return answer;
}

void HeadlessPlatform::StayOpen() {
  if (answers_.empty() || answers_.front().kind != AnswerKind::Wait) return;
  const std::int64_t milliseconds = answers_.front().milliseconds;
  answers_.pop_front();
  scheduler_.Advance(milliseconds);
}

std::optional<HeadlessPlatform::Answer> HeadlessPlatform::NextAnswerAfterWait() {
  std::optional<Answer> answer = NextAnswer();
  if (answer && answer->kind == AnswerKind::Wait) {
    answers_.push_front(*answer);
    StayOpen();
    answer = NextAnswer();
  }
  return answer;
}

void HeadlessPlatform::ShowMessage(const std::string& text) {
  Activate(false);
  Say("message: " + OneLine(text));
  StayOpen();
  Activate(true);
}

bool HeadlessPlatform::InputQuery(const std::string& caption, const std::string& prompt, std::string& value) {
  const std::string box = "input: " + OneLine(caption) + " | " + OneLine(prompt) + " | " + OneLine(value);
  Activate(false);
  std::optional<Answer> answer = NextAnswerAfterWait();
  if (!answer) throw NoAnswerError("no answer for the box \"" + box + "\"");
  if (answer->kind != AnswerKind::Ok && answer->kind != AnswerKind::Cancel)
    throw NoAnswerError("a " + Kind(*answer) + " cannot answer the input box \"" + box + "\"");
  if (answer->kind == AnswerKind::Ok) {
    Say(box + " -> ok " + OneLine(answer->text));
    value = answer->text;
  } else {
    Say(box + " -> cancel");
  }
  Activate(true);
  return answer->kind == AnswerKind::Ok;
}

bool HeadlessPlatform::Confirm(const std::string& question) {
  const std::string box = "confirm: " + OneLine(question);
  Activate(false);
  std::optional<Answer> answer = NextAnswerAfterWait();
  if (!answer) throw NoAnswerError("no answer for the box \"" + box + "\"");
  if (answer->kind != AnswerKind::Yes && answer->kind != AnswerKind::No)
    throw NoAnswerError("a " + Kind(*answer) + " cannot answer the confirmation box \"" + box + "\"");
  const bool yes = answer->kind == AnswerKind::Yes;
  Say(box + (yes ? " -> yes" : " -> no"));
  Activate(true);
  return yes;
}

void HeadlessPlatform::ShowException(const std::string& message) { Say("error: " + OneLine(message)); }

std::int16_t HeadlessPlatform::GetAsyncKeyState(int virtualKey) {
  const bool tapped = tapped_.erase(virtualKey) > 0;
  if (held_.count(virtualKey) || tapped) return static_cast<std::int16_t>(0x8001);
  return 0;
}

std::size_t HeadlessPlatform::NextKeyDown(std::span<const int> keys, std::size_t from) {
  // The first asked key that is held or tapped: only its tap is taken, as
  // asking the keys before it (none of them down) would take nothing.
  std::size_t first = keys.size();
  auto nearer = [&](int key) {
    for (std::size_t at = from; at < first; ++at)
      if (keys[at] == key) {
        first = at;
        break;
      }
  };
  for (const int key : held_.keys()) nearer(key);
  for (const int key : tapped_.keys()) nearer(key);
  if (first < keys.size()) tapped_.erase(keys[first]);
  return first;
}

std::int64_t HeadlessPlatform::SeedSeconds() { return seed_ ? *seed_ : static_cast<std::int64_t>(std::time(nullptr)); }

void HeadlessPlatform::AdoptTimers(TForm& form) { scheduler_.Adopt(form); }

void HeadlessPlatform::Attach(TForm& form) {
  AdoptTimers(form);
  Activation = [&form](bool active) {
    if (active)
      form.OnActivate(&form);
    else
      form.OnDeactivate(&form);
  };
}

void HeadlessPlatform::Detach() {
  Activation = nullptr;
  scheduler_.Clear();
}

void HeadlessPlatform::TimerChanged(TTimer& timer) { scheduler_.Changed(timer); }

void HeadlessPlatform::TimerDestroyed(TTimer& timer) { scheduler_.Removed(timer); }

void HeadlessPlatform::Advance(std::int64_t milliseconds) { scheduler_.Advance(milliseconds); }

}  // namespace vesk
