/*
 * Ties the timers' clock, the polled keys and the form's activation to the boxes and entries that
 * open and close. Boxes and entries are counted, so nested ones work, and key releases missed
 * during a box are made up for when the outermost entry ends. A recorder, if set, is told of these
 * events at the scheduler's time.
 */
#include "platform/BackendCore.h"

#include "platform/Timer.h"

namespace vesk {

void BackendCore::AdoptTimers(TForm& form) {
  // Assigning a fresh scheduler also drops its hooks, so they are set again before the form's
  // timers are adopted.
  scheduler_ = Scheduler();
  scheduler_.Halted = [this] { return closing_; };
  scheduler_.BeforeFire = [this](TTimer&) {
    if (recorder_) recorder_->TimerFires(scheduler_.Now(), down_, pressed_);
  };
  scheduler_.Adopt(form);
}

// Asking uses up the press but not the hold: a key held down gives 0x8001 first, then 0x8000, and
// one tapped between two polls gives 1.
std::int16_t BackendCore::PollKey(int virtualKey) {
  std::uint16_t state = 0;
  if (down_.count(virtualKey)) state |= 0x8000;
  if (pressed_.erase(virtualKey)) state |= 0x0001;
  if (recorder_) recorder_->KeyPolled(virtualKey);
  return static_cast<std::int16_t>(state);
}

void BackendCore::PressKey(int key, bool autoRepeat) {
  if (key == 0) return;
  // After a box took the activation, the first sign of a held key is its next repeat.
  down_.insert(key);
  if (!autoRepeat) pressed_.insert(key);
}

void BackendCore::BoxOpens(bool scripted) {
  ++boxes_;
  if (!scripted) releaseKeysAfterEntry_ = true;
  if (recorder_) recorder_->BoxOpened(scheduler_.Now());
  FormActivation(false);
}

void BackendCore::BoxCloses(bool scripted, Scheduler::Time realNow, IRecordingSink::Answer answer,
                            const std::string& text) {
  // Must precede the activation below: timers due by `realNow` still fire with the box counted as
  // open.
  if (!scripted && !closing_) scheduler_.AdvanceTo(realNow);
  if (recorder_) recorder_->BoxClosed(scheduler_.Now(), answer, text);
  --boxes_;
  FormActivation(true);
}

void BackendCore::ErrorBoxCloses() {
  // With no entry running, no EntryEnds would follow to let the keys go.
  if (entries_ == 0)
    down_.clear();
  else
    releaseKeysAfterEntry_ = true;
}

bool BackendCore::EntryEnds() {
  if (--entries_ != 0) return false;
  // pressed_ is kept, so a press not yet polled still counts.
  if (releaseKeysAfterEntry_) {
    // Releases that happened while the box was open never reached the game.
    down_.clear();
    releaseKeysAfterEntry_ = false;
  }
  if (recorder_) recorder_->Flush();
  return true;
}

void BackendCore::FormActivation(bool active) {
  TForm* form = form_.get();
  if (!form) return;
  if (active)
    form->OnActivate(form);
  else
    form->OnDeactivate(form);
}

void BackendCore::ApplicationActivation(bool active) {
  TForm* form = form_.get();
  if (!form) return;
  // The count is read anew each pass, since a handler may remove components.
  for (int i = 0; i < form->ComponentCount(); ++i) {
    // By kind: a cast for each of thousands of walls took milliseconds.
    auto* events = CastByKind<TApplicationEvents>(form->Components(i), TClassKind::ApplicationEvents);
    if (!events) continue;
    if (active)
      events->OnActivate(events);
    else
      events->OnDeactivate(events);
  }
}

}  // namespace vesk
