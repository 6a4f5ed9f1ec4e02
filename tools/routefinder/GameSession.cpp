/*
 * Runs the game form on a headless platform and drives it with text commands. Execute is the
 * common path: it records the line, runs the action and turns exceptions into failure_, where the
 * first failure stays. When a box finds no queued answer, the platform calls back into Answer,
 * which asks the answerer about the box the spy noted in openBox_. Follow replays a finished
 * recording through the same path, queueing its answers ahead of the commands that need them.
 */
#include "tools/routefinder/GameSession.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <variant>

#include "script/ObjectLines.h"
#include "script/ReplayScript.h"

namespace vesk::route {
namespace {

// Throws on an unknown name. Key and Tap call this before Execute, so a bad name leaves the script
// and the command count untouched.
int KeyCode(const std::string& name) {
  static const std::map<std::string, int> keys{
      {"Left", VK_LEFT}, {"Right", VK_RIGHT}, {"Up", VK_UP}, {"Down", VK_DOWN}};
  auto it = keys.find(name);
  if (it == keys.end()) throw std::invalid_argument("no arrow key named " + name);
  return it->second;
}

}  // namespace

// The spy only stores the reference here; openBox_, which it writes later, is not constructed yet.
GameSession::GameSession(std::int64_t seed) : spy_(*this) {
  // The set-up of vesk-sim: seed, printing, box answers; then the window,
  // whose timers and activation the backend takes over.
  platform_.SetSeed(seed);
  platform_.Print = [this](const std::string& text) { Print(text); };
  platform_.FetchAnswer = [this] { return Answer(); };
  platform_.Install();
  // The same backend behind every service; only the boxes pass the spy first.
  Services().Install(&spy_, &platform_, &platform_, &platform_, &platform_);

  std::optional<LoadError> error;
  form_ = TForm1::Create(Resources::Embedded(), error);
  if (!form_) throw std::runtime_error("the level description does not load: " + error->ToString());
  platform_.Attach(*form_);
}

// The form goes while platform_ and spy_ still exist, and deletions still pending are released
// last.
GameSession::~GameSession() {
  platform_.Detach();
  form_.reset();
  DeletionScope::ReleasePending();
}

void GameSession::Record(const std::string& line) { script_.push_back(line); }

void GameSession::Print(const std::string& line) { transcript_.push_back(line); }

// Matches transcript lines, so the prefix "Final Score of " finds "message: Final Score of 120".
// An empty prefix matches any message.
bool GameSession::SawMessageStarting(const std::string& prefix) const {
  const std::string wanted = "message: " + prefix;
  for (const std::string& line : transcript_)
    if (line.compare(0, wanted.size(), wanted) == 0) return true;
  return false;
}

bool GameSession::Answer() {
  // The box is open and nothing is queued: the finder decides, and the
  // answer is written where vesk-sim will read on for it.
  const std::string line = answerer_ ? answerer_(openBox_) : std::string();
  // No answer means nothing is recorded or queued.
  if (line.empty()) return false;
  Record(line);
  using Kind = HeadlessPlatform::AnswerKind;
  // The script keeps the spikes' name while the queue gets their number, looked up now.
  // "reply-secret " is 13 characters long, hence the substr.
  if (line.rfind("reply-secret ", 0) == 0) {
    auto* spikes = dynamic_cast<TVeskSpikes*>(form_->FindComponent(line.substr(13)));
    if (!spikes) throw std::logic_error("no spikes named in \"" + line + "\"");
    platform_.QueueAnswer({Kind::Ok, std::to_string(spikes->Correct())});
  } else if (line.rfind("reply ", 0) == 0) {
    platform_.QueueAnswer({Kind::Ok, line.substr(6)});
  } else if (line == "cancel") {
    platform_.QueueAnswer({Kind::Cancel, ""});
  } else if (line == "yes") {
    platform_.QueueAnswer({Kind::Yes, ""});
  } else if (line == "no") {
    platform_.QueueAnswer({Kind::No, ""});
  } else {
    throw std::logic_error("not an answer: " + line);
  }
  return true;
}

// The line is recorded before the action runs, so answers given during the action land right after
// it in the script.
template <class Action>
void GameSession::Execute(const std::string& line, Action action) {
  Record(line);
  ++commands_;
  // After the game has closed, commands are still recorded and counted but no longer run.
  if (closed_) return;
  try {
    DeletionScope scope;
    action();
  } catch (const NoAnswerError& e) {
    if (failure_.empty()) failure_ = e.what();
  } catch (const std::exception& e) {
    Print(std::string("error: ") + HeadlessPlatform::OneLine(e.what()));
    if (failure_.empty()) failure_ = std::string("the game raised: ") + e.what();
  }
  // Runs after the scope has ended, and also after an exception.
  DeletionScope::ReleasePending();
  if (!closed_ && platform_.CloseRequested()) {
    closed_ = true;
    Print("closed");
  }
}

void GameSession::Key(const std::string& key) {
  auto code = static_cast<std::uint16_t>(KeyCode(key));
  Execute("key " + key, [&] { form_->OnKeyDown(form_.get(), code, 0); });
}

void GameSession::Tap(const std::string& key) {
  const int code = KeyCode(key);
  Execute("tap " + key, [&] { platform_.Tap(code); });
}

void GameSession::Wait(std::int64_t milliseconds) {
  Execute("wait " + std::to_string(milliseconds), [&] { platform_.Advance(milliseconds); });
}

// A label that names no control does nothing, yet the line is still recorded and counted.
void GameSession::Click(const std::string& label) {
  Execute("click " + label, [&] {
    auto* control = dynamic_cast<TControl*>(form_->FindComponent(label));
    if (control) control->OnClick(control);
  });
}

void GameSession::Status() {
  Execute("status", [&] {
    for (const std::string& text : StatusLines(*form_)) Print(text);
  });
}

// The whole text is parsed first, so a line that cannot be read stops the recording before any
// command runs.
bool GameSession::Follow(std::string_view lines) {
  auto read = ReadReplayScript(lines);
  if (const auto* error = std::get_if<ReplayScriptError>(&read)) {
    if (failure_.empty()) failure_ = "the recording's line cannot be read: " + error->reason;
    return false;
  }
  std::vector<std::string> text;
  for (std::size_t start = 0; start < lines.size();) {
    const std::size_t end = std::min(lines.find('\n', start), lines.size());
    text.emplace_back(lines.substr(start, end - start));
    start = end + 1;
  }
  using Kind = HeadlessPlatform::AnswerKind;
  for (const ReplayCommand& c : std::get<ReplayScript>(read).commands) {
    const std::string& name = c.command;
    const std::string& line = text[static_cast<std::size_t>(c.line - 1)];
    if (name == "reply") {
      Record(line);
      platform_.QueueAnswer({Kind::Ok, c.rest});
    } else if (name == "cancel" || name == "yes" || name == "no") {
      Record(line);
      platform_.QueueAnswer({name == "cancel" ? Kind::Cancel : name == "yes" ? Kind::Yes : Kind::No, ""});
    } else if (name == "boxwait") {
      Record(line);
      platform_.QueueAnswer({Kind::Wait, "", c.milliseconds});
    } else if (name == "key") {
      Execute(line, [&] {
        auto key = static_cast<std::uint16_t>(c.keys[0]);
        form_->OnKeyDown(form_.get(), key, 0);
      });
    } else if (name == "hold" || name == "tap" || name == "release") {
      Execute(line, [&] {
        // Depends on the key list alone; the loop below then has nothing to do.
        if (c.keys.empty()) platform_.ReleaseAll();
        for (int key : c.keys) {
          if (name == "hold")
            platform_.Hold(key);
          else if (name == "tap")
            platform_.Tap(key);
          else
            platform_.Release(key);
        }
      });
    } else if (name == "wait") {
      Execute(line, [&] { platform_.Advance(c.milliseconds); });
    } else if (name == "click") {
      // Click does its own Execute; wrapping it in another would record the line twice.
      Click(c.words[0]);
    } else if (name == "activate" || name == "deactivate") {
      Execute(line, [&] {
        if (auto* events = dynamic_cast<TApplicationEvents*>(form_->FindComponent("ApplicationEvents1"))) {
          if (name == "activate")
            events->OnActivate(events);
          else
            events->OnDeactivate(events);
        }
      });
    } else {
      // Commands before this line have already run. A "status" line, for one, has no branch above
      // and ends here.
      if (failure_.empty()) failure_ = "a recording holds no line \"" + line + "\"";
      return false;
    }
  }
  // Also false when the session had failed before this call; a failing command does not stop the
  // loop.
  return failure_.empty();
}

// The route finder uses this count as an index into the journey's trades: with "no" and "yes"
// planned, counts 0 and 1 pick those, and 2 falls back to "no".
int GameSession::ConfirmsAnswered() const {
  return static_cast<int>(std::count_if(transcript_.begin(), transcript_.end(),
                                        [](const std::string& line) { return line.rfind("confirm: ", 0) == 0; }));
}

// Bypasses Execute, so comments do not add to the command count.
void GameSession::Comment(const std::string& text) { Record(text.empty() ? "#" : "# " + text); }

void GameSession::BoxSpy::ShowMessage(const std::string& text) { session_.platform_.ShowMessage(text); }

// The box must be noted before the call is forwarded, since Answer may read openBox_ while the
// platform is still inside it.
bool GameSession::BoxSpy::InputQuery(const std::string& caption, const std::string& prompt, std::string& value) {
  session_.openBox_ = Box{Box::Kind::Input, caption, prompt};
  return session_.platform_.InputQuery(caption, prompt, value);
}

bool GameSession::BoxSpy::Confirm(const std::string& question) {
  session_.openBox_ = Box{Box::Kind::Confirm, question, ""};
  return session_.platform_.Confirm(question);
}

void GameSession::BoxSpy::ShowException(const std::string& message) { session_.platform_.ShowException(message); }

}  // namespace vesk::route
