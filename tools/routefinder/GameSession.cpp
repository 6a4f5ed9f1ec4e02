#include "tools/routefinder/GameSession.h"

#include <map>
#include <stdexcept>

#include "tools/sim/ObjectLines.h"

namespace vesk::route {
namespace {

int KeyCode(const std::string& name) {
  static const std::map<std::string, int> keys{
      {"Left", VK_LEFT}, {"Right", VK_RIGHT}, {"Up", VK_UP}, {"Down", VK_DOWN}};
  auto it = keys.find(name);
  if (it == keys.end()) throw std::invalid_argument("no arrow key named " + name);
  return it->second;
}

}  // namespace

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

GameSession::~GameSession() {
  platform_.Detach();
  form_.reset();
  DeletionScope::ReleasePending();
}

void GameSession::Record(const std::string& line) { script_.push_back(line); }

void GameSession::Print(const std::string& line) { transcript_.push_back(line); }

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
  if (line.empty()) return false;
  Record(line);
  using Kind = HeadlessPlatform::AnswerKind;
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

template <class Action>
void GameSession::Execute(const std::string& line, Action action) {
  Record(line);
  ++commands_;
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
  DeletionScope::ReleasePending();
  if (!closed_ && platform_.CloseRequested()) {
    closed_ = true;
    Print("closed");
  }
}

void GameSession::Tap(const std::string& key) {
  const int code = KeyCode(key);
  Execute("tap " + key, [&] { platform_.Tap(code); });
}

void GameSession::Wait(std::int64_t milliseconds) {
  Execute("wait " + std::to_string(milliseconds), [&] { platform_.Advance(milliseconds); });
}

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

void GameSession::Comment(const std::string& text) { Record(text.empty() ? "#" : "# " + text); }

void GameSession::BoxSpy::ShowMessage(const std::string& text) { session_.platform_.ShowMessage(text); }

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
