/*
 * Turns keys, clicks, activation changes and boxes into calls on the form, in step with the
 * timers' clock. A player's input first goes through CatchUp, so that timers already due fire
 * ahead of it, and then reaches its handler through RunEntry. Timer code may remove the form or a
 * label, so the target is looked up again when the handler is about to run.
 */
#include "platform/BackendCore.h"

#include "platform/Timer.h"

namespace vesk {

void BackendCore::AdoptTimers(TForm& form) {
  // A fresh scheduler drops any earlier timers along with the hooks, so both hooks are set again
  // before the new timers join.
  scheduler_ = Scheduler();
  scheduler_.Halted = [this] { return closing_; };
  scheduler_.BeforeFire = [this](TTimer&) {
    if (recorder_) recorder_->TimerFires(scheduler_.Now(), down_, pressed_);
  };
  scheduler_.Adopt(form);
}

std::int16_t BackendCore::PollKey(int virtualKey) {
  std::uint16_t state = 0;
  if (down_.count(virtualKey)) state |= 0x8000;
  // Asking uses up the press: a key still held gives 0x8001 on the first poll and 0x8000 on the
  // next, while one tapped and let go before the poll gives 0x0001, then 0.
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
  // Due timers fire here, while the box still counts as open and the form is still deactivated;
  // below FormActivation they would run with the form active again.
  if (!scripted && !closing_) scheduler_.AdvanceTo(realNow);
  if (recorder_) recorder_->BoxClosed(scheduler_.Now(), answer, text);
  --boxes_;
  FormActivation(true);
}

void BackendCore::ErrorBoxCloses() {
  // With no entry running, no EntryEnds is due to let the keys go, so it happens at once.
  if (entries_ == 0)
    down_.clear();
  else
    releaseKeysAfterEntry_ = true;
}

bool BackendCore::EntryEnds() {
  if (--entries_ != 0) return false;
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

void BackendCore::CatchUp() {
  if (scripted_ || closing_ || !form_) return;
  // With a timer due at 1000, a clock moved to 900 opens no entry; moved to 1000, it fires the
  // timer inside one.
  MoveClockTo(Elapsed(), [this](const std::function<void()>& entry) { RunEntry(entry); });
}

void BackendCore::KeyGoesDown(std::uint16_t key, bool autoRepeat) {
  // The timers due before the key came fire first, with the keys as they were.
  CatchUp();
  PressKey(key, autoRepeat);
  if (closing_ || !form_) return;
  if (recorder_) recorder_->KeyDown(scheduler_.Now(), key);
  RunEntry([this, key] {
    TForm* form = form_.get();
    if (!form) return;
    std::uint16_t code = key;
    form->OnKeyDown(form, code, 0);
  });
}

void BackendCore::KeyGoesUp(std::uint16_t key, bool released) {
  CatchUp();
  if (key != 0 && released) down_.erase(key);
  if (closing_) return;
  RunEntry([this, key] {
    TForm* form = form_.get();
    if (!form) return;
    std::uint16_t code = key;
    form->OnKeyUp(form, code, 0);
  });
}

bool BackendCore::LabelClickGoes(TLabel& label) {
  // Timers fired by CatchUp may destroy the label, so it is held by a Ref that can be tested
  // afterwards.
  Ref<TLabel> target(&label);
  CatchUp();
  if (!target) return false;
  if (recorder_) recorder_->Click(scheduler_.Now(), target->Name());
  RunEntry([target] {
    if (TLabel* clicked = target.get()) clicked->OnClick(clicked);
  });
  return true;
}

void BackendCore::ActivationGoes(bool active, bool application) {
  // Releases that happen while another window is active never reach us.
  if (!active) down_.clear();
  if (closing_ || !form_) return;
  CatchUp();
  if (recorder_) recorder_->Activation(scheduler_.Now(), active);
  RunEntry([this, active, application] {
    if (application)
      ApplicationActivation(active);
    else
      FormActivation(active);
  });
}

void BackendCore::ScriptBegins(bool catchUp) {
  // CatchUp does nothing once scripted_ is set, so it has to come first.
  if (catchUp) CatchUp();
  scripted_ = true;
  ForgetKeys();
  ArmClock();
}

bool BackendCore::ScriptEnds() {
  if (!scripted_) return false;
  scripted_ = false;
  ForgetKeys();
  // Real time runs on from where the script left the clock.
  RealTimeFrom(scheduler_.Now());
  if (form_ && !closing_) {
    // The form is told the window's real state, whatever activation the script left it with.
    if (const std::optional<bool> active = MainWindowActive())
      RunEntry([this, active = *active] { FormActivation(active); });
  }
  ArmClock();
  return true;
}

void BackendCore::AdvanceTo(Scheduler::Time target) {
  if (closing_) return;
  // Unlike CatchUp, this opens an entry even when no timer comes due.
  RunEntry([this, target] { scheduler_.AdvanceTo(target); });
}

}  // namespace vesk
