#include "platform/headless/Headless.h"

#include <algorithm>
#include <ctime>

#include "platform/Controls.h"

namespace vesk {

HeadlessPlatform::HeadlessPlatform() = default;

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

void HeadlessPlatform::ShowMessage(const std::string& text) {
  Activate(false);
  Say("message: " + OneLine(text));
  Activate(true);
}

bool HeadlessPlatform::InputQuery(const std::string& caption, const std::string& prompt, std::string& value) {
  const std::string box = "input: " + OneLine(caption) + " | " + OneLine(prompt) + " | " + OneLine(value);
  Activate(false);
  std::optional<Answer> answer = NextAnswer();
  if (!answer) throw NoAnswerError("no answer for the box \"" + box + "\"");
  if (answer->kind != AnswerKind::Ok && answer->kind != AnswerKind::Cancel)
    throw NoAnswerError("a yes or no cannot answer the input box \"" + box + "\"");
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
  std::optional<Answer> answer = NextAnswer();
  if (!answer) throw NoAnswerError("no answer for the box \"" + box + "\"");
  if (answer->kind != AnswerKind::Yes && answer->kind != AnswerKind::No)
    throw NoAnswerError("a reply or cancel cannot answer the confirmation box \"" + box + "\"");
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

std::int64_t HeadlessPlatform::SeedSeconds() { return seed_ ? *seed_ : static_cast<std::int64_t>(std::time(nullptr)); }

void HeadlessPlatform::AdoptTimers(TForm& form) {
  timers_.clear();
  for (int i = 0; i < form.ComponentCount(); ++i) {
    if (auto* timer = dynamic_cast<TTimer*>(form.Components(i)))
      timers_.push_back(Scheduled{timer, now_ + timer->Interval()});
  }
}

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
  timers_.clear();
}

HeadlessPlatform::Scheduled* HeadlessPlatform::Find(TTimer& timer) {
  for (Scheduled& s : timers_)
    if (s.timer == &timer) return &s;
  return nullptr;
}

void HeadlessPlatform::TimerChanged(TTimer& timer) {
  if (Scheduled* s = Find(timer))
    s->due = now_ + timer.Interval();
  else
    timers_.push_back(Scheduled{&timer, now_ + timer.Interval()});
}

void HeadlessPlatform::TimerDestroyed(TTimer& timer) {
  timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [&](const Scheduled& s) { return s.timer == &timer; }),
                timers_.end());
}

void HeadlessPlatform::Advance(std::int64_t milliseconds) {
  const std::int64_t target = now_ + std::max<std::int64_t>(0, milliseconds);
  while (!closeRequested_) {
    // The earliest due timer; at the same instant, the one created first.
    Scheduled* next = nullptr;
    for (Scheduled& s : timers_) {
      if (!s.timer->Enabled() || s.timer->Interval() <= 0 || s.due > target) continue;
      if (!next || s.due < next->due) next = &s;
    }
    if (!next) break;
    now_ = next->due;
    TTimer* timer = next->timer;
    next->due += timer->Interval();  // a handler that changes the timer reschedules it from now
    timer->Fire();
  }
  if (!closeRequested_) now_ = target;
}

}  // namespace vesk
