#include "app/Replay.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QInputDialog>
#include <QMessageBox>
#include <QTimer>
#include <cmath>
#include <iostream>

#include "app/KeptFile.h"
#include "app/SavedGame.h"
#include "platform/qt/QtBackend.h"
#include "platform/qt/SceneWidget.h"
#include "script/Provenance.h"
#include "script/Recorder.h"
#include "script/ReplayDriver.h"
#include "script/ReplayPace.h"
#include "script/ScriptText.h"

namespace vesk {
namespace {

int Fail(const std::string& message, int code) {
  std::cerr << "veskgame: " << message << "\n";
  return code;
}

}  // namespace

std::optional<int> ReadReplayOptions(const QCommandLineParser& parser, const std::optional<QString>& savedGame,
                                     ReplayOptions& options) {
  const auto value = [&](const char* name) -> std::optional<std::string> {
    const QString option = QString::fromLatin1(name);
    if (!parser.isSet(option)) return std::nullopt;
    return parser.value(option).toStdString();
  };
  if (auto seed = value("seed")) {
    options.seed = ScriptInteger(*seed);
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
    const std::optional<double> factor = ReplayPace::ReadSpeed(*speed);
    if (!factor) return Fail("--speed takes a number from 0.01 to 1000, not '" + Shown(*speed) + "'", 2);
    options.speed = *factor;
  }

  if (parser.isSet(QStringLiteral("continue"))) {
    for (const char* other : {"seed", "replay", "speed"})
      if (parser.isSet(QString::fromLatin1(other)))
        return Fail(std::string("--continue and --") + other + " do not go together", 2);
    if (!savedGame) return Fail("no folder to keep a game in: neither XDG_DATA_HOME nor HOME is an absolute path", 2);
    KeptRead saved = ReadKept(*savedGame, kMostSavedBytes);
    if (saved.kind == KeptRead::Kind::Missing) return Fail("there is no saved game in " + savedGame->toStdString(), 2);
    if (saved.kind != KeptRead::Kind::Read) return Fail(saved.why, 2);
    options.continuing = true;
    options.replayPath = savedGame->toStdString();
    options.savedText = std::move(saved.bytes);
    // At once: nothing is drawn or waited for until the game is the player's again.
    options.speed = ReplayPace::kFastest;
  }

  options.anyVersion = parser.isSet(QStringLiteral("any-version"));
  if (options.anyVersion && options.replayPath.empty())
    return Fail("--any-version goes with --replay or --continue", 2);

  if (!options.recordPath.empty()) {
    auto opened = RecordFile::Open(options.recordPath);
    if (auto* problem = std::get_if<std::string>(&opened))
      return Fail("cannot record into " + options.recordPath + ": " + *problem, 1);
    options.recordFile = std::move(std::get<std::unique_ptr<RecordFile>>(opened));
  }

  return std::nullopt;
}

bool CheckReplayScript(ReplayOptions& options) {
  if (options.replayPath.empty()) return true;
  const std::string& path = options.replayPath;
  auto opened = ScriptFile::Open(path);
  if (auto* problem = std::get_if<std::string>(&opened)) {
    Fail("cannot read " + path + ": " + *problem, 2);
    return false;
  }
  ScriptFile& file = *std::get<std::unique_ptr<ScriptFile>>(opened);
  const ReplayCheck check = CheckReplay(file, path, EmbeddedDescriptionNames(), DescriptionDigest(), options.anyVersion,
                                        "--any-version", options.seed);
  if (check.refusal) {
    Fail(*check.refusal, 2);
    return false;
  }
  // What was checked is what plays: the same open file, to the same length.
  file.Rewind();
  options.replayFile = std::move(std::get<std::unique_ptr<ScriptFile>>(opened));
  options.seed = check.seed;
  return true;
}

// ---- The replay ------------------------------------------------------------------------
//
// The shared driver plays the script over the window: a wait runs the
// timers' clock in a nested event loop, so the window draws and the boxes
// open and close as they would in play.

class ReplaySession::Player final : public IScriptedPlay, public BackendReplayHost<QtBackend> {
 public:
  Player(const ReplayOptions& options, QtBackend& backend, TForm1& form)
      : BackendReplayHost(backend),
        file_(options.replayFile),
        driver_(*file_, options.replayPath, options.speed, form, *this),
        instant_(options.continuing) {
    real_.start();
    closed_ = QObject::connect(qApp, &QGuiApplication::lastWindowClosed, [this] { gone_ = true; });
  }
  ~Player() override { QObject::disconnect(closed_); }
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // Returns the exit code: 0, 2 for a malformed command, 3 for a box without answer.
  int Run() {
    const int code = driver_.Run();
    // Ends what Start began with BeginScript, and only once the driver has returned, so that play
    // then goes on from the user's input.
    backend_.EndScript();
    return code;
  }

  // IScriptedPlay
  void Message(QMessageBox& box) override { driver_.Message(box.text().toStdString()); }
  std::optional<std::string> Input(QInputDialog& box) override {
    // Set only while the driver works out its answer, so that ShowAnswer can write into the open
    // box, and cleared afterwards because the box does not belong to the player.
    input_ = &box;
    std::optional<std::string> answer =
        driver_.Input(box.windowTitle().toStdString(), box.labelText().toStdString(), box.textValue().toStdString());
    input_ = nullptr;
    return answer;
  }
  bool Confirm(QMessageBox& box) override { return driver_.Confirm(box.text().toStdString()); }
  void Exception(const std::string& message) override { driver_.Exception(message); }

  // IReplayHost
  std::int64_t RealNow() override { return instant_ ? passed_ : real_.elapsed(); }
  // Lets the event loop run for `milliseconds` of real time, or until the
  // window closes. A replay at once only counts the time as passed.
  void RealPause(std::int64_t milliseconds) override {
    if (instant_) {
      passed_ += std::max<std::int64_t>(milliseconds, 1);
      return;
    }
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
  void Drawn() override {
    if (!instant_) QCoreApplication::processEvents();
  }
  bool Gone() override { return gone_; }
  void ShowAnswer(const std::string& text, bool ok) override {
    if (input_ && ok) input_->setTextValue(QString::fromStdString(text));
  }
  void Print(const std::string& line) override { std::cout << line << "\n" << std::flush; }
  void Refuse(const std::string& line) override { std::cerr << "veskgame: " << line << "\n"; }

 private:
  std::shared_ptr<ScriptFile> file_;  // the file CheckReplayScript read through
  QElapsedTimer real_;                // real time since the replay was made
  ReplayDriver driver_;
  QInputDialog* input_ = nullptr;  // the box being answered
  const bool instant_;             // no real time: the clock below stands for it
  std::int64_t passed_ = 0;
  bool gone_ = false;
  QMetaObject::Connection closed_;
};

// ---- The session -------------------------------------------------------------------------

// The file's recorder and the memory's hear the same game.
class ReplaySession::Both final : public IRecordingSink {
 public:
  Both(IRecordingSink& first, IRecordingSink& second) : first_(first), second_(second) {}
  void KeyDown(Time now, int key) override {
    first_.KeyDown(now, key);
    second_.KeyDown(now, key);
  }
  void Click(Time now, const std::string& name) override {
    first_.Click(now, name);
    second_.Click(now, name);
  }
  void Activation(Time now, bool active) override {
    first_.Activation(now, active);
    second_.Activation(now, active);
  }
  void TimerFires(Time now, const std::set<int>& down, const std::set<int>& pressed) override {
    first_.TimerFires(now, down, pressed);
    second_.TimerFires(now, down, pressed);
  }
  void KeyPolled(int key) override {
    first_.KeyPolled(key);
    second_.KeyPolled(key);
  }
  void BoxOpened(Time now) override {
    first_.BoxOpened(now);
    second_.BoxOpened(now);
  }
  void BoxClosed(Time now, Answer answer, const std::string& text) override {
    first_.BoxClosed(now, answer, text);
    second_.BoxClosed(now, answer, text);
  }
  void Flush() override {
    first_.Flush();
    second_.Flush();
  }

 private:
  IRecordingSink& first_;
  IRecordingSink& second_;
};

ReplaySession::ReplaySession(ReplayOptions options, QtBackend& backend, TForm1& form)
    : options_(std::move(options)), backend_(backend), form_(form) {}

ReplaySession::~ReplaySession() {
  backend_.SetRecorder(nullptr);
  both_.reset();
  memory_.reset();
  playedSink_.reset();
  recorder_.reset();
  recordStream_.reset();
}

void ReplaySession::Listen() {
  Recorder* file = recorder_ && recorder_->Good() ? recorder_.get() : nullptr;
  both_.reset();
  if (file && memory_) {
    both_ = std::make_unique<Both>(*file, *memory_);
    backend_.SetRecorder(both_.get());
  } else {
    backend_.SetRecorder(file ? static_cast<IRecordingSink*>(file) : memory_.get());
  }
}

void ReplaySession::Start() {
  playedSink_ = std::make_unique<TextSink>(played_);
  if (options_.continuing) {
    player_ = std::make_unique<Player>(options_, backend_, form_);
    backend_.BeginScript(*player_, true);
    QTimer::singleShot(0, qApp, [this] {
      exitCode_ = player_->Run();
      if (exitCode_ != 0 || player_->Gone()) return;
      // The saved game goes on from where its script left vesk-sim, every
      // key up; a recording holds the whole game too.
      played_ = options_.savedText;
      if (!played_.empty() && played_.back() != '\n') played_ += '\n';
      played_ += "release all\n";
      const Recorder::After after{backend_.TimerScheduler().Now()};
      memory_ = std::make_unique<Recorder>(*playedSink_, after);
      if (options_.recordFile) {
        recordStream_ = std::make_unique<std::ostream>(options_.recordFile.get());
        *recordStream_ << played_ << std::flush;
        recorder_ = std::make_unique<Recorder>(*recordStream_, after);
        recorder_->OnFailure = [this] { RecordingFailed(); };
        if (!recordStream_->good() || !recorder_->Good()) RecordingFailed();
      }
      Listen();
    });
    return;
  }
  if (options_.recordFile) {
    recordStream_ = std::make_unique<std::ostream>(options_.recordFile.get());
    recorder_ = std::make_unique<Recorder>(*recordStream_, backend_.SeedSeconds(),
                                           MakerLine(GameVersion(), DescriptionDigest()));
    recorder_->OnFailure = [this] { RecordingFailed(); };
    if (!recorder_->Good()) RecordingFailed();
  }
  if (!options_.replayFile) {
    memory_ =
        std::make_unique<Recorder>(*playedSink_, backend_.SeedSeconds(), MakerLine(GameVersion(), DescriptionDigest()));
    Listen();
  }
  if (options_.replayFile) {
    player_ = std::make_unique<Player>(options_, backend_, form_);
    // The script's time 0 is the window's: nothing the window system does
    // before the first command (activation, the first ticks) reaches the game.
    backend_.BeginScript(*player_, true);
    QTimer::singleShot(0, qApp, [this] { exitCode_ = player_->Run(); });
  }
}

int ReplaySession::ExitCode() {
  // Flushed before the status is read, so that a failure reported through OnFailure at this last
  // moment still counts.
  if (recorder_ && recorder_->Good()) recorder_->Flush();
  return exitCode_;
}

std::optional<std::string> ReplaySession::PlayedGame() {
  if (!memory_) return std::nullopt;
  memory_->Flush();
  return played_;
}

void ReplaySession::RecordingFailed() {
  if (exitCode_ == 1) return;
  exitCode_ = 1;
  // Called from inside the recorder: it writes nothing more. Alone, it is
  // let go here; beside the memory's, it is left to hear the game, inert.
  if (!memory_) backend_.SetRecorder(nullptr);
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
