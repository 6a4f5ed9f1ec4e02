#include "app/Replay.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QInputDialog>
#include <QMessageBox>
#include <QTimer>
#include <cmath>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>

#include "game/Unit1.h"
#include "kit/VeskSpikes.h"
#include "levels/Resources.h"
#include "platform/headless/Headless.h"
#include "platform/qt/QtBackend.h"
#include "platform/qt/SceneWidget.h"
#include "script/ObjectLines.h"
#include "script/Provenance.h"
#include "script/Recorder.h"
#include "script/ReplayPace.h"
#include "script/ReplayScript.h"
#include "script/ScriptText.h"

namespace vesk {
namespace {

int Fail(const std::string& message, int code) {
  std::cerr << "veskgame: " << message << "\n";
  return code;
}

std::optional<std::int64_t> Integer(const std::string& text) {
  if (text.empty()) return std::nullopt;
  std::size_t used = 0;
  try {
    const long long value = std::stoll(text, &used, 10);
    if (used != text.size() || std::isspace(static_cast<unsigned char>(text[0]))) return std::nullopt;
    return value;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

std::optional<int> ReadReplayOptions(const QCommandLineParser& parser, ReplayOptions& options) {
  const auto value = [&](const char* name) -> std::optional<std::string> {
    const QString option = QString::fromLatin1(name);
    if (!parser.isSet(option)) return std::nullopt;
    return parser.value(option).toStdString();
  };
  if (auto seed = value("seed")) {
    options.seed = Integer(*seed);
    if (!options.seed) return Fail("--seed takes an integer, not '" + Shown(*seed) + "'", 2);
  }
  if (auto path = value("record")) {
    if (path->empty()) return Fail("--record takes a file", 2);
    options.recordPath = *path;
  }
  if (auto path = value("replay")) {
    if (path->empty()) return Fail("--replay takes a file", 2);
    options.replayPath = *path;
  }
  const std::optional<std::string> speed = value("speed");
  if (!options.recordPath.empty() && !options.replayPath.empty())
    return Fail("--record and --replay do not go together", 2);
  if (speed) {
    if (options.replayPath.empty()) return Fail("--speed goes with --replay", 2);
    char* end = nullptr;
    const double factor = std::strtod(speed->c_str(), &end);
    if (speed->empty() || *end != '\0' || !std::isfinite(factor) || factor < ReplayPace::kSlowest ||
        factor > ReplayPace::kFastest)
      return Fail("--speed takes a number from 0.01 to 1000, not '" + Shown(*speed) + "'", 2);
    options.speed = factor;
  }

  options.anyVersion = parser.isSet(QStringLiteral("any-version"));
  if (options.anyVersion && options.replayPath.empty()) return Fail("--any-version goes with --replay", 2);

  if (!options.recordPath.empty()) {
    auto opened = RecordFile::Open(options.recordPath);
    if (auto* problem = std::get_if<std::string>(&opened))
      return Fail("cannot record into " + options.recordPath + ": " + *problem, 1);
    options.recordFile = std::move(std::get<std::unique_ptr<RecordFile>>(opened));
  }

  return std::nullopt;
}

namespace {

// Opens the script to replay; says why it cannot be read.
std::string OpenReplay(const std::string& path, std::ifstream& file) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return "no such file, or not a plain file";
  errno = 0;
  file.open(path, std::ios::binary);
  if (!file) return errno ? std::strerror(errno) : "cannot be opened";
  return "";
}

}  // namespace

bool CheckReplayScript(ReplayOptions& options) {
  if (options.replayPath.empty()) return true;
  const std::string& path = options.replayPath;
  std::ifstream file;
  if (const std::string problem = OpenReplay(path, file); !problem.empty()) {
    Fail("cannot read " + path + ": " + problem, 2);
    return false;
  }
  // The description's names, read by the game's own loader, off the screen.
  std::set<std::string> names;
  {
    HeadlessPlatform platform;
    platform.SetSeed(0);
    platform.Install();
    std::optional<LoadError> error;
    Form1Ptr form = TForm1::Create(Resources::Embedded(), error);
    if (form) {
      names.insert(form->Name());
      for (int i = 0; i < form->ComponentCount(); ++i) names.insert(form->Components(i)->Name());
    }
  }
  ReplayReader reader(file);
  for (;;) {
    auto next = reader.Next();
    if (const auto* error = std::get_if<ReplayScriptError>(&next)) {
      Fail(path + ": line " + std::to_string(error->line) + ": " + error->reason, 2);
      return false;
    }
    const std::optional<ReplayCommand>& c = std::get<std::optional<ReplayCommand>>(next);
    if (!c) break;
    if (names.empty() || (c->command != "click" && c->command != "print" && c->command != "reply-secret")) continue;
    for (const std::string& name : c->words) {
      if (!names.count(name)) {
        Fail(path + ": line " + std::to_string(c->line) + ": no object named " + Shown(name) + " in the description",
             2);
        return false;
      }
    }
  }
  if (const auto& maker = reader.Maker(); maker && maker->digest != DescriptionDigest() && !options.anyVersion) {
    Fail(path + ": made by veskgame " + Shown(maker->version) + " with another description (" + Shown(maker->digest) +
             ", this game's is " + DescriptionDigest() + "); --any-version replays it anyway",
         2);
    return false;
  }
  // The script's own seed, unless one is given.
  if (!options.seed) options.seed = reader.Seed();
  return true;
}

// ---- The replay ------------------------------------------------------------------------
//
// Plays the commands in order, straight through: a wait runs the timers'
// clock at the replay's speed in a nested event loop, so the window draws
// and the boxes open and close as they would in play. The answers follow
// vesk-sim's rules exactly: queued, or read on when a box finds none.

class ReplaySession::Player final : public IScriptedPlay {
 public:
  Player(const ReplayOptions& options, QtBackend& backend, TForm1& form)
      : path_(options.replayPath),
        file_(options.replayPath, std::ios::binary),
        reader_(file_),
        backend_(backend),
        form_(&form),
        pace_(options.speed) {
    closed_ = QObject::connect(qApp, &QGuiApplication::lastWindowClosed, [this] { stopped_ = true; });
  }
  ~Player() override { QObject::disconnect(closed_); }
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // Returns the exit code: 0, 2 for a malformed command, 3 for a box without answer.
  int Run() {
    real_.start();
    Repace();
    while (!stopped_) {
      const std::optional<ReplayCommand> command = NextCommand();
      if (!command) break;
      try {
        Execute(*command);
      } catch (const Stop&) {
        break;
      } catch (const std::exception& error) {
        Print(std::string("error: ") + HeadlessPlatform::OneLine(error.what()));
      }
      if (backend_.Closing()) {
        Print("closed");
        stopped_ = true;
      }
    }
    backend_.EndScript();
    return exitCode_;
  }

  void Message(QMessageBox& box) override {
    Print("message: " + HeadlessPlatform::OneLine(box.text().toStdString()));
    const QElapsedTimer shown = Shown();
    StayOpen();
    ShowFor(shown);
  }

  std::optional<std::string> Input(QInputDialog& box) override {
    const std::string line = "input: " + HeadlessPlatform::OneLine(box.windowTitle().toStdString()) + " | " +
                             HeadlessPlatform::OneLine(box.labelText().toStdString()) + " | " +
                             HeadlessPlatform::OneLine(box.textValue().toStdString());
    const QElapsedTimer shown = Shown();
    const std::optional<Answer> answer = AnswerAfterWait(line, true);
    if (!answer) return std::nullopt;
    if (answer->kind == Kind::Cancel) {
      Print(line + " -> cancel");
      ShowFor(shown);
      return std::nullopt;
    }
    Print(line + " -> ok " + HeadlessPlatform::OneLine(answer->text));
    box.setTextValue(QString::fromStdString(answer->text));
    ShowFor(shown);
    return answer->text;
  }

  bool Confirm(QMessageBox& box) override {
    const std::string line = "confirm: " + HeadlessPlatform::OneLine(box.text().toStdString());
    const QElapsedTimer shown = Shown();
    const std::optional<Answer> answer = AnswerAfterWait(line, false);
    const bool yes = answer && answer->kind == Kind::Yes;
    if (answer) Print(line + (yes ? " -> yes" : " -> no"));
    ShowFor(shown);
    return yes;
  }

  void Exception(const std::string& message) override {
    Print(std::string("error: ") + HeadlessPlatform::OneLine(message));
  }

 private:
  enum class Kind { Ok, Cancel, Yes, No, Wait };
  struct Answer {
    Kind kind;
    std::string text;
    std::int64_t milliseconds = 0;
  };
  struct Stop {};

  static QElapsedTimer Shown() {
    QElapsedTimer timer;
    timer.start();
    return timer;
  }

  void Print(const std::string& text) { std::cout << text << "\n" << std::flush; }

  [[noreturn]] void Refuse(int code, const std::string& reason) {
    std::cerr << "veskgame: " << path_ << ": line " << line_ << ": " << reason << "\n";
    exitCode_ = code;
    stopped_ = true;
    throw Stop{};
  }

  // Lets the event loop run for `milliseconds` of real time, or until the
  // window closes.
  void RealPause(std::int64_t milliseconds) {
    if (stopped_ || milliseconds <= 0) return;
    QEventLoop loop;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    auto quit = QObject::connect(qApp, &QGuiApplication::lastWindowClosed, &loop, &QEventLoop::quit);
    timer.start(static_cast<int>(std::min<std::int64_t>(milliseconds, INT32_MAX)));
    loop.exec();
    QObject::disconnect(quit);
  }

  void ShowFor(const QElapsedTimer& shown) {
    RealPause(pace_.LeastShowing() - shown.elapsed());
    Repace();
  }

  // Runs the timers' clock on by `milliseconds` at the replay's pace.
  void RunClock(std::int64_t milliseconds) {
    const Scheduler& timers = backend_.TimerScheduler();
    const Scheduler::Time target = Scheduler::After(timers.Now(), milliseconds);
    while (!stopped_ && !backend_.Closing() && timers.Now() < target) {
      const ReplayPace::Step step = pace_.Next(real_.elapsed(), timers.Now(), target, timers.NextDue());
      if (step.advanceTo > timers.Now()) backend_.AdvanceTo(step.advanceTo);
      if (timers.Now() >= target) break;
      RealPause(step.sleep);
    }
    // Ahead of the pace or behind it, the window gets to draw what happened.
    if (!stopped_) QCoreApplication::processEvents();
  }

  void Repace() { pace_.Restart(real_.elapsed(), backend_.TimerScheduler().Now()); }

  TComponent* Named(const std::string& name) {
    if (name == form_->Name()) return form_;
    return form_->FindComponent(name);
  }

  bool Queue(const ReplayCommand& c) {
    if (c.command == "reply") {
      answers_.push_back({Kind::Ok, c.rest});
    } else if (c.command == "reply-secret") {
      auto* spikes = dynamic_cast<TVeskSpikes*>(Named(c.words[0]));
      if (!spikes) Refuse(2, c.words[0] + " is no spikes object");
      answers_.push_back({Kind::Ok, std::to_string(spikes->Correct())});
    } else if (c.command == "cancel") {
      answers_.push_back({Kind::Cancel, ""});
    } else if (c.command == "yes") {
      answers_.push_back({Kind::Yes, ""});
    } else if (c.command == "no") {
      answers_.push_back({Kind::No, ""});
    } else if (c.command == "boxwait") {
      answers_.push_back({Kind::Wait, "", c.milliseconds});
    } else {
      return false;
    }
    return true;
  }

  // The oldest queued answer; with none queued, the script is read on for one.
  // The next command of the script, read as it is played; none at its end,
  // or when it cannot be read on (it was checked whole before the start).
  std::optional<ReplayCommand> NextCommand() {
    auto next = reader_.Next();
    if (const auto* error = std::get_if<ReplayScriptError>(&next)) {
      line_ = error->line;
      std::cerr << "veskgame: " << path_ << ": line " << line_ << ": " << error->reason << "\n";
      exitCode_ = 2;
      stopped_ = true;
      return std::nullopt;
    }
    std::optional<ReplayCommand> command = std::get<std::optional<ReplayCommand>>(std::move(next));
    if (command) line_ = command->line;
    return command;
  }

  std::optional<Answer> NextAnswer() {
    if (stopped_) return std::nullopt;
    if (answers_.empty()) {
      if (const std::optional<ReplayCommand> c = NextCommand()) Queue(*c);
    }
    if (answers_.empty()) return std::nullopt;
    Answer answer = answers_.front();
    answers_.pop_front();
    return answer;
  }

  void StayOpen() {
    if (answers_.empty() || answers_.front().kind != Kind::Wait) return;
    const std::int64_t milliseconds = answers_.front().milliseconds;
    answers_.pop_front();
    RunClock(milliseconds);
  }

  std::optional<Answer> AnswerAfterWait(const std::string& box, bool input) {
    std::optional<Answer> answer = NextAnswer();
    if (answer && answer->kind == Kind::Wait) {
      answers_.push_front(*answer);
      StayOpen();
      if (stopped_) return std::nullopt;
      answer = NextAnswer();
    }
    if (!answer) {
      NoAnswer("no answer for the box \"" + box + "\"");
      return std::nullopt;
    }
    const bool fits = input ? answer->kind == Kind::Ok || answer->kind == Kind::Cancel
                            : answer->kind == Kind::Yes || answer->kind == Kind::No;
    if (!fits) {
      const char* kind = answer->kind == Kind::Wait                              ? "second boxwait"
                         : answer->kind == Kind::Yes || answer->kind == Kind::No ? "yes or no"
                                                                                 : "reply or cancel";
      NoAnswer(std::string("a ") + kind + " cannot answer the " + (input ? "input" : "confirmation") + " box \"" + box +
               "\"");
      return std::nullopt;
    }
    return answer;
  }

  // The box closes unanswered (Cancel, No) and the replay ends there.
  void NoAnswer(const std::string& reason) {
    std::cerr << "veskgame: " << path_ << ": line " << line_ << ": " << reason << "\n";
    exitCode_ = 3;
    stopped_ = true;
  }

  void Execute(const ReplayCommand& c) {
    if (Queue(c)) return;
    const std::string& name = c.command;
    if (name == "key") {
      const auto code = static_cast<std::uint16_t>(c.keys[0]);
      backend_.Enter([this, code] {
        std::uint16_t key = code;
        form_->OnKeyDown(form_, key, 0);
      });
    } else if (name == "hold") {
      for (int key : c.keys) backend_.HoldKey(key);
    } else if (name == "tap") {
      for (int key : c.keys) backend_.TapKey(key);
    } else if (name == "release") {
      if (c.keys.empty()) backend_.ReleaseAllKeys();
      for (int key : c.keys) backend_.ReleaseKey(key);
    } else if (name == "wait") {
      RunClock(c.milliseconds);
    } else if (name == "click") {
      TComponent* component = Named(c.words[0]);
      if (!component) return;
      auto* control = dynamic_cast<TControl*>(component);
      if (!control) Refuse(2, c.words[0] + " cannot be clicked");
      Ref<TControl> target(control);
      backend_.Enter([target] {
        if (TControl* clicked = target.get()) clicked->OnClick(clicked);
      });
    } else if (name == "deactivate" || name == "activate") {
      const bool active = name == "activate";
      backend_.Enter([this, active] {
        if (auto* events = dynamic_cast<TApplicationEvents*>(form_->FindComponent("ApplicationEvents1"))) {
          if (active)
            events->OnActivate(events);
          else
            events->OnDeactivate(events);
        }
      });
    } else if (name == "print") {
      std::vector<std::string> lines;
      for (const std::string& object : c.words) {
        TComponent* component = Named(object);
        lines.push_back(component ? ObjectLine(*component) : object + " gone");
      }
      for (const std::string& text : lines) Print(text);
    } else if (name == "status") {
      for (const std::string& text : StatusLines(*form_)) Print(text);
    } else if (name == "dump") {
      for (const std::string& text : DumpLines(*form_)) Print(text);
    } else if (name == "echo") {
      Print(c.rest);
    }
  }

  const std::string path_;
  std::ifstream file_;
  ReplayReader reader_;
  QtBackend& backend_;
  TForm1* form_;
  int line_ = 0;
  std::deque<Answer> answers_;
  QElapsedTimer real_;  // real time since the replay began
  ReplayPace pace_;
  bool stopped_ = false;
  int exitCode_ = 0;
  QMetaObject::Connection closed_;
};

// ---- The session -------------------------------------------------------------------------

ReplaySession::ReplaySession(ReplayOptions options, QtBackend& backend, TForm1& form)
    : options_(std::move(options)), backend_(backend), form_(form) {}

ReplaySession::~ReplaySession() {
  backend_.SetRecorder(nullptr);
  recorder_.reset();
  recordStream_.reset();
}

void ReplaySession::Start() {
  if (options_.recordFile) {
    recordStream_ = std::make_unique<std::ostream>(options_.recordFile.get());
    recorder_ = std::make_unique<Recorder>(*recordStream_, backend_.SeedSeconds(),
                                           MakerLine(GameVersion(), DescriptionDigest()));
    recorder_->OnFailure = [this] { RecordingFailed(); };
    if (recorder_->Good())
      backend_.SetRecorder(recorder_.get());
    else
      RecordingFailed();
  }
  if (!options_.replayPath.empty()) {
    player_ = std::make_unique<Player>(options_, backend_, form_);
    // The script's time 0 is the window's: nothing the window system does
    // before the first command (activation, the first ticks) reaches the game.
    backend_.BeginScript(*player_, true);
    QTimer::singleShot(0, qApp, [this] { exitCode_ = player_->Run(); });
  }
}

int ReplaySession::ExitCode() {
  if (recorder_ && recorder_->Good()) recorder_->Flush();
  return exitCode_;
}

void ReplaySession::RecordingFailed() {
  if (exitCode_ == 1) return;
  exitCode_ = 1;
  // Called from inside the recorder: it writes nothing more, and is let go here.
  backend_.SetRecorder(nullptr);
  const std::string message = "The recording into " + options_.recordPath +
                              " stopped: " + options_.recordFile->Error() + ". The file holds the game up to there.";
  std::cerr << "veskgame: " << message << "\n";
  // Shown from the event loop, not from inside the game's entry that wrote;
  // not modal, so the game goes on and its window can be closed.
  QWidget* window = backend_.Window();
  QTimer::singleShot(0, window ? static_cast<QObject*>(window) : qApp, [window, message] {
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("VeskGame"), QString::fromStdString(message),
                                QMessageBox::Ok, window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
  });
}

}  // namespace vesk
