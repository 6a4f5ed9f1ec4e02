/*
 * Stands in for the window, keyboard, clock and boxes with scripted ones, so that a run needs no
 * screen and no real waiting. Each box takes the activation away, prints its line and gives the
 * activation back; those that ask something get their answer from answers_. Timers live in
 * scheduler_, and answers_ can move its clock too, so a timer may come due while a box is open.
 * Attach ties a form to both, and Detach must run before that form is destroyed.
 */
#include "platform/headless/Headless.h"

#include <ctime>

#include "platform/Controls.h"

namespace vesk {

HeadlessPlatform::HeadlessPlatform() {
  scheduler_.Halted = [this] { return closeRequested_; };
  // Looks FetchAnswer up at each call, so Connect may set or replace it later; unset counts as no
  // answer.
  answers_.Fetch = [this] { return FetchAnswer && FetchAnswer(); };
  answers_.Stay = [this](std::int64_t milliseconds) { scheduler_.Advance(milliseconds); };
}

HeadlessPlatform::~HeadlessPlatform() { Services().Install(nullptr, nullptr, nullptr, nullptr, nullptr); }

void HeadlessPlatform::Install() { Services().Install(this, this, this, this, this); }

void HeadlessPlatform::Say(const std::string& line) const {
  if (Print) Print(line);
}

void HeadlessPlatform::Activate(bool active) const {
  if (Activation) Activation(active);
}

HeadlessPlatform::Answer HeadlessPlatform::Take(bool input, const std::string& line) {
  BoxAnswers::Taken taken = answers_.Take(input, line);
  if (!taken.answer) throw NoAnswerError(taken.refusal.value_or("no answer for the box \"" + line + "\""));
  return std::move(*taken.answer);
}

void HeadlessPlatform::ShowMessage(const std::string& text) {
  Activate(false);
  Say(MessageLine(text));
  answers_.StayOpen();
  Activate(true);
}

bool HeadlessPlatform::InputQuery(const std::string& caption, const std::string& prompt, std::string& value) {
  const std::string box = InputLine(caption, prompt, value);
  Activate(false);
  const Answer answer = Take(true, box);
  Say(BoxAnswers::Answered(box, answer));
  // Anything but Ok leaves the caller's text untouched. The new text is stored before OnActivate
  // runs.
  if (answer.kind == AnswerKind::Ok) value = answer.text;
  Activate(true);
  return answer.kind == AnswerKind::Ok;
}

bool HeadlessPlatform::Confirm(const std::string& question) {
  const std::string box = ConfirmLine(question);
  Activate(false);
  const bool yes = Take(false, box).kind == AnswerKind::Yes;
  Say(BoxAnswers::Answered(box, {yes ? AnswerKind::Yes : AnswerKind::No, ""}));
  Activate(true);
  return yes;
}

void HeadlessPlatform::ShowException(const std::string& message) { Say(ErrorLine(message)); }

std::int16_t HeadlessPlatform::GetAsyncKeyState(int virtualKey) {
  // Erased before the held test, so a tap is used up even while its key is held; an unheld key
  // reads as down once, then 0.
  const bool tapped = tapped_.erase(virtualKey) > 0;
  if (held_.count(virtualKey) || tapped) return static_cast<std::int16_t>(0x8001);
  return 0;
}

std::size_t HeadlessPlatform::NextKeyDown(std::span<const int> keys, std::size_t from) {
  // The first asked key that is held or tapped: only its tap is taken, as
  // asking the keys before it (none of them down) would take nothing.
  std::size_t first = keys.size();
  // Searches only below the best index so far. With keys {37, 39, 32}, from 0, 32 held and 39
  // tapped, first goes 3, 2, 1. With none down it stays keys.size().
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

// Without a set seed this is the real time, not the virtual clock's.
std::int64_t HeadlessPlatform::SeedSeconds() { return seed_ ? *seed_ : static_cast<std::int64_t>(std::time(nullptr)); }

void HeadlessPlatform::AdoptTimers(TForm& form) { scheduler_.Adopt(form); }

void HeadlessPlatform::Attach(TForm& form) {
  AdoptTimers(form);
  // Holds the form by reference, hence Detach clears it.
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
