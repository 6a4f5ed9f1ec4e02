/*
 * Checks the options and script of a replay, then plays the script against the page's backend.
 * ReadWebOptions and CheckWebReplay fill one WebReplayOptions in turn, and PlayWebReplay reads the
 * finished result, so they run in that order. During play a single host object stands between two
 * callers: message, input and question boxes from the backend go in to the driver, while the
 * driver's clock readings, pauses and printed lines go out to the page.
 */
#include "web/WebReplay.h"

#include <cmath>
#include <cstdlib>

#include "platform/web/Bridge.h"
#include "platform/web/WebBackend.h"
#include "script/Provenance.h"
#include "script/ReplayDriver.h"
#include "script/ScriptText.h"

namespace vesk {

std::optional<std::string> ReadWebOptions(bool replaying, const std::optional<std::string>& seed,
                                          const std::optional<std::string>& speed,
                                          const std::optional<std::string>& anyVersion, WebReplayOptions& options) {
  // The checks run in order and the first refusal wins. Fields set before it keep their new
  // values, so options is only meant for use when nothing is returned.
  if (seed) {
    options.seed = ScriptInteger(*seed);
    if (!options.seed) return "seed takes an integer, not '" + Shown(*seed) + "'";
  }
  if (speed) {
    if (!replaying) return "speed goes with replay";
    const std::optional<double> factor = ReplayPace::ReadSpeed(*speed);
    if (!factor) return "speed takes a number from 0.01 to 1000, not '" + Shown(*speed) + "'";
    options.speed = *factor;
  }
  if (anyVersion) {
    if (!replaying) return "any-version goes with replay";
    // Only the exact text "1" is accepted: "0" or "true" is refused, and leaving the option out is
    // the way to keep the check on.
    if (*anyVersion != "1") return "any-version takes 1, not '" + Shown(*anyVersion) + "'";
    options.anyVersion = true;
  }
  return std::nullopt;
}

std::optional<std::string> CheckWebReplay(const std::string& name, const std::string& text, WebReplayOptions& options) {
  TextSource in(text);
  const ReplayCheck check = CheckReplay(in, name, EmbeddedDescriptionNames(), DescriptionDigest(), options.anyVersion,
                                        "any-version=1", options.seed);
  if (check.refusal) return check.refusal;
  // Stored only after the refusal test, so a refused script leaves the caller's seed as it was.
  options.seed = check.seed;
  return std::nullopt;
}

namespace {

// The page under the driver: its clock, its backend, its dialogs.
class PageHost final : public IWebScriptedPlay, public BackendReplayHost<WebBackend> {
 public:
  PageHost(const WebReplayOptions& options, const std::string& name, const std::string& text, WebBackend& backend,
           TForm1& form, const std::function<void(const std::string&)>& print,
           const std::function<void(const std::string&)>& refuse)
      : BackendReplayHost(backend),
        in_(text),
        print_(print),
        refuse_(refuse),
        driver_(in_, name, options.speed, form, *this) {}

  int Run() {
    backend_.BeginScript(*this);
    const int code = driver_.Run();
    backend_.EndScript();
    return code;
  }

  // IWebScriptedPlay
  void Message(const std::string& text) override { driver_.Message(text); }
  std::optional<std::string> Input(const std::string& caption, const std::string& prompt,
                                   const std::string& value) override {
    return driver_.Input(caption, prompt, value);
  }
  bool Confirm(const std::string& question) override { return driver_.Confirm(question); }
  void Exception(const std::string& message) override { driver_.Exception(message); }

  // IReplayHost
  std::int64_t RealNow() override { return static_cast<std::int64_t>(std::floor(page::Now())); }
  void RealPause(std::int64_t milliseconds) override { page::Sleep(static_cast<double>(milliseconds)); }
  void ShowAnswer(const std::string& text, bool ok) override { page::ShowBoxAnswer(text, ok); }
  void Print(const std::string& line) override { print_(line); }
  void Refuse(const std::string& line) override { refuse_(line); }
  // Asked before every command: the page gets its turn at least every
  // kTurnEvery milliseconds, so a long script leaves the tab responsive.
  bool Gone() override {
    // With the last turn at 1000, a call at 1039 goes straight on and one at 1040 yields.
    if (page::Now() - lastTurn_ >= kTurnEvery) {
      page::Sleep(0);
      // Read again after the sleep, so time the page spent on its turn does not count towards the
      // next 40 ms.
      lastTurn_ = page::Now();
    }
    return false;
  }

 private:
  static constexpr double kTurnEvery = 40;
  double lastTurn_ = page::Now();
  TextSource in_;
  // These are references, not copies: the caller's functions must outlive the host.
  const std::function<void(const std::string&)>& print_;
  const std::function<void(const std::string&)>& refuse_;
  // Declared last because members are built in this order: the driver's constructor receives in_
  // and the host itself, whose other members are then ready.
  ReplayDriver driver_;
};

}  // namespace

int PlayWebReplay(const WebReplayOptions& options, const std::string& name, const std::string& text,
                  WebBackend& backend, TForm1& form, const std::function<void(const std::string&)>& print,
                  const std::function<void(const std::string&)>& refuse) {
  PageHost host(options, name, text, backend, form, print, refuse);
  return host.Run();
}

}  // namespace vesk
