#include "platform/web/WebBackend.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/Recording.h"
#include "platform/web/Bridge.h"

namespace vesk {
namespace {

const char* const kTitle = "VeskGame";

// The backend the page's entries reach (one page, one game).
WebBackend* current = nullptr;

}  // namespace

// One box's time on the page. As in the window, a box takes the activation
// from the main window as it opens and gives it back as it closes, at those
// very instants of the timers' clock.
class WebBackend::Box {
 public:
  Box(WebBackend& backend, page::BoxKind kind, const std::string& caption, const std::string& prompt,
      const std::string& value)
      : backend_(backend) {
    backend_.PaintDue();
    page::OpenBox(kind, caption, prompt, value);
    backend_.BoxOpens(backend_.Scripted());
  }
  ~Box() { Close(IRecordingSink::Answer::Closed); }
  Box(const Box&) = delete;
  Box& operator=(const Box&) = delete;

  void Close(IRecordingSink::Answer answer, const std::string& text = std::string()) {
    if (closed_) return;
    closed_ = true;
    page::CloseBox();
    backend_.BoxCloses(backend_.Scripted(), backend_.Elapsed(), answer, text);
    backend_.ArmClock();
  }

 private:
  WebBackend& backend_;
  bool closed_ = false;
};

WebBackend::WebBackend() { current = this; }

WebBackend::~WebBackend() {
  PlatformServices& services = Services();
  if (&services.Dialogs() == this) services.Install(nullptr, nullptr, nullptr, nullptr, nullptr);
  Detach();
  if (current == this) current = nullptr;
}

void WebBackend::Install() { Services().Install(this, this, this, this, this); }

void WebBackend::Attach(TForm& form) {
  Detach();
  form_.Reset(&form);
  closing_ = false;
  scene_ = std::make_unique<WebScene>(form);
  AdoptTimers(form);
  started_ = page::Now();
  offset_ = 0;
  ArmClock();
  Invalidate();
}

void WebBackend::Detach() {
  page::ArmClock(-1);
  scheduler_.Clear();
  scene_.reset();
  form_.Reset(nullptr);
  down_.clear();
  pressed_.clear();
}

void WebBackend::Invalidate() {
  changedSinceLook_ = true;
  if (paintRequested_ || !scene_) return;
  paintRequested_ = true;
  page::RequestPaint();
}

void WebBackend::PaintDue() {
  // Nothing changed since the last paint (which may have come before the
  // frame that asked for it, as the first one does): nothing to look for.
  if (!paintRequested_) return;
  paintRequested_ = false;
  if (scene_ && form_) scene_->Paint();
}

void WebBackend::EntryDone() {
  // What the game changed is found now, once; the page's next frame only draws it.
  if (EntryEnds() && changedSinceLook_ && scene_ && form_) {
    changedSinceLook_ = false;
    scene_->Refresh();
  }
}

// ---- Boxes ----------------------------------------------------------------------

void WebBackend::WaitForAnswer() {
  // The page's own loop runs while this waits; the game's timers fire from
  // here, so a timer's handler may open a box of its own on top.
  while (true) {
    const std::optional<Scheduler::Time> due = closing_ ? std::nullopt : scheduler_.NextDue();
    const double timeout = due ? static_cast<double>(std::max<std::int64_t>(0, *due - Elapsed())) : -1.0;
    if (page::WaitBox(timeout)) return;
    CatchUp();
    if (paintRequested_) PaintDue();
  }
}

void WebBackend::ShowMessage(const std::string& text) {
  Box open(*this, page::BoxKind::Message, kTitle, text, std::string());
  if (script_)
    script_->Message(text);
  else
    WaitForAnswer();
  open.Close(IRecordingSink::Answer::Closed);
}

bool WebBackend::InputQuery(const std::string& caption, const std::string& prompt, std::string& value) {
  Box open(*this, page::BoxKind::Input, caption, prompt, value);
  std::optional<std::string> answer;
  if (script_) {
    answer = script_->Input(caption, prompt, value);
  } else {
    WaitForAnswer();
    if (page::BoxAccepted()) answer = page::BoxText();
  }
  if (answer) {
    value = *answer;
    open.Close(IRecordingSink::Answer::Reply, *answer);
  } else {
    open.Close(IRecordingSink::Answer::Cancel);
  }
  return answer.has_value();
}

bool WebBackend::Confirm(const std::string& question) {
  Box open(*this, page::BoxKind::Confirm, "Confirm", question, std::string());
  bool yes = false;
  if (script_) {
    yes = script_->Confirm(question);
  } else {
    WaitForAnswer();
    yes = page::BoxAccepted();
  }
  open.Close(yes ? IRecordingSink::Answer::Yes : IRecordingSink::Answer::No);
  return yes;
}

void WebBackend::ShowException(const std::string& message) {
  if (script_) {
    script_->Exception(message);
    return;
  }
  // Like vesk-sim's "error:" line, this box leaves the activation alone.
  ++boxes_;
  page::OpenBox(page::BoxKind::Error, kTitle, message, std::string());
  WaitForAnswer();
  page::CloseBox();
  --boxes_;
  ErrorBoxCloses();
}

// ---- Keys -------------------------------------------------------------------------

std::int16_t WebBackend::GetAsyncKeyState(int virtualKey) { return PollKey(virtualKey); }

void WebBackend::KeyDown(std::uint16_t key, bool autoRepeat) {
  if (Scripted() || Busy()) return;
  KeyGoesDown(key, autoRepeat);
}

void WebBackend::KeyUp(std::uint16_t key) {
  if (Scripted()) return;
  if (Busy()) {
    down_.erase(key);
    return;
  }
  KeyGoesUp(key, true);
}

// ---- Mouse and activation --------------------------------------------------------

void WebBackend::MouseDown(int x, int y) {
  if (!scene_ || Busy()) return;
  pressedLabel_.Reset(scene_->ClickableLabelAt(x, y));
}

void WebBackend::MouseUp(int x, int y) {
  if (!scene_ || Busy()) return;
  TLabel* pressed = pressedLabel_.get();
  pressedLabel_.Reset(nullptr);
  // A click is a press and a release on the same label.
  if (!pressed || scene_->ClickableLabelAt(x, y) != pressed) return;
  if (Scripted() || closing_) return;
  if (LabelClickGoes(*pressed)) MouseMove(x, y);
}

void WebBackend::MouseMove(int x, int y) {
  if (!scene_) return;
  const TControl* control = scene_->ControlAt(x, y);
  page::SetHandCursor(control && control->Cursor == TCursor::crHandPoint);
}

void WebBackend::ActivationChanged(bool active) {
  if (active == active_) return;
  active_ = active;
  // A box's own activation changes are the box's; a script has its own.
  if (Scripted() || Busy()) return;
  ActivationGoes(active, true);
}

// ---- Clock and timers -------------------------------------------------------------

std::int64_t WebBackend::SeedSeconds() {
  if (!seed_) seed_ = page::WallSeconds();
  return *seed_;
}

std::int64_t WebBackend::Elapsed() const {
  return std::max<std::int64_t>(0, offset_ + static_cast<std::int64_t>(std::floor(page::Now() - started_)));
}

void WebBackend::ClockDue() {
  // A box's own loop runs the timers while it is open.
  if (Busy()) return;
  CatchUp();
  ArmClock();
}

void WebBackend::RunEntry(const std::function<void()>& entry) { Enter(entry); }

void WebBackend::RealTimeFrom(Scheduler::Time now) {
  offset_ = now;
  started_ = page::Now();
}

void WebBackend::ArmClock() {
  const std::optional<Scheduler::Time> due = scheduler_.NextDue();
  if (Scripted() || closing_ || !form_ || !due) {
    page::ArmClock(-1);
    return;
  }
  page::ArmClock(static_cast<double>(std::max<std::int64_t>(0, *due - Elapsed())));
}

void WebBackend::TimerChanged(TTimer& timer) {
  scheduler_.Changed(timer);
  if (!Busy()) ArmClock();
}

void WebBackend::TimerDestroyed(TTimer& timer) {
  scheduler_.Removed(timer);
  if (!Busy()) ArmClock();
}

// ---- Scripted play -----------------------------------------------------------------

void WebBackend::BeginScript(IWebScriptedPlay& play) {
  ScriptBegins(true);
  script_ = &play;
}

void WebBackend::EndScript() {
  // A box the activation's handler opens is the player's.
  script_ = nullptr;
  ScriptEnds();
}

// ---- Window -----------------------------------------------------------------------

void WebBackend::CloseMainWindow() {
  // Nothing more reaches the game once it asked to close; the page shows the last frame.
  closing_ = true;
  page::ArmClock(-1);
  Invalidate();
}

}  // namespace vesk

// ---- The page's entries --------------------------------------------------------------

extern "C" {

EMSCRIPTEN_KEEPALIVE void vesk_key_down(int key, int repeat) {
  if (vesk::current) vesk::current->KeyDown(static_cast<std::uint16_t>(key), repeat != 0);
}
EMSCRIPTEN_KEEPALIVE void vesk_key_up(int key) {
  if (vesk::current) vesk::current->KeyUp(static_cast<std::uint16_t>(key));
}
EMSCRIPTEN_KEEPALIVE void vesk_mouse(int kind, int x, int y) {
  if (!vesk::current) return;
  if (kind == 0) vesk::current->MouseDown(x, y);
  if (kind == 1) vesk::current->MouseUp(x, y);
  if (kind == 2) vesk::current->MouseMove(x, y);
}
EMSCRIPTEN_KEEPALIVE void vesk_activation(int active) {
  if (vesk::current) vesk::current->ActivationChanged(active != 0);
}
EMSCRIPTEN_KEEPALIVE void vesk_clock() {
  if (vesk::current) vesk::current->ClockDue();
}
EMSCRIPTEN_KEEPALIVE void vesk_paint() {
  if (vesk::current) vesk::current->PaintDue();
}
EMSCRIPTEN_KEEPALIVE int vesk_busy() { return vesk::current && vesk::current->Busy() ? 1 : 0; }
}
