// The entry point: the application object, the main window, the loop.
#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/AppIcon.h"
#include "app/CommandLine.h"
#include "app/KeptFile.h"
#include "app/LaunchHooks.h"
#include "app/Replay.h"
#include "app/SavedGame.h"
#include "app/Scores.h"
#include "app/Settings.h"
#include "game/Unit1.h"
#include "levels/Resources.h"
#include "platform/Services.h"
#include "platform/qt/Gamepad.h"
#include "platform/qt/QtBackend.h"
#include "platform/qt/SceneWidget.h"
#include "platform/qt/Startup.h"
#include "platform/qt/WindowControls.h"
#include "shell/Keeper.h"

namespace {

const QString kTitle = QStringLiteral("VeskGame");

void ShowError(const std::string& message) {
  // The backend's box; it is installed before anything can throw.
  vesk::Services().Dialogs().ShowException(message);
}

// An exception that a handler lets out reaches the event loop here: the
// player sees it in the standard error box and the game goes on.
class GameApplication final : public QApplication {
 public:
  using QApplication::QApplication;

  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
      ShowError(error.what());
    } catch (...) {
      ShowError(std::string());
    }
    return false;
  }
};

QStringList QtStrings(const std::vector<std::string>& strings) {
  QStringList list;
  for (const std::string& each : strings) list << QString::fromStdString(each);
  return list;
}

// A game left during play is kept; one that ended is nothing to go on
// with, so a continued one's save goes. A game on the start panel, or a
// replay, leaves the save as it was.
void KeepOrDropTheGame(const std::optional<QString>& path, const std::optional<std::string>& played, bool onStartPanel,
                       bool ended, bool continued) {
  if (!path) return;
  std::string why;
  if (ended) {
    if (continued && !vesk::DropSavedGame(*path, why)) std::cerr << "veskgame: " << why << "\n";
    return;
  }
  if (!played || onStartPanel) return;
  if (vesk::KeepSavedGame(*path, *played, why)) return;
  const std::string message = "The game could not be kept: " + why + ".";
  std::cerr << "veskgame: " << message << "\n";
  QMessageBox::warning(nullptr, kTitle, QString::fromStdString(message));
}

// Asks before a game under way is left; the game's clocks stand meanwhile.
bool LeaveForANewGame(QWidget& window, vesk::QtBackend& backend) {
  const bool pause = !backend.Scripted() && !backend.Paused();
  if (pause) backend.SetPaused(true);
  const QMessageBox::StandardButton answer =
      QMessageBox::question(&window, kTitle, QStringLiteral("Leave this game and start a new one?"),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
  if (pause) backend.SetPaused(false);
  return answer == QMessageBox::Yes;
}

// The program starts again as a player starts it, with another seed than
// this game's. Returns only when it cannot.
void StartAfresh(const std::vector<std::string>& launch, std::int64_t seed) {
  std::int64_t next = static_cast<std::int64_t>(std::time(nullptr));
  if (next == seed) ++next;
  std::vector<std::string> arguments = vesk::FreshStartArguments(launch);
  arguments.push_back("--seed");
  arguments.push_back(std::to_string(next));
  std::vector<char*> pointers;
  for (std::string& each : arguments) pointers.push_back(each.data());
  pointers.push_back(nullptr);
  std::fflush(nullptr);
  execv("/proc/self/exe", pointers.data());
  std::fprintf(stderr, "veskgame: cannot start a new game: %s\n", std::strerror(errno));
}

}  // namespace

int main(int argc, char* argv[]) {
  const std::unique_ptr<vesk::LaunchHooks> hooks = vesk::MakeLaunchHooks();  // first: a clock may start here
  // Before the application object: --help and --version need no display.
  vesk::CommandLine commandLine;
  if (const std::optional<int> status = commandLine.Parse(vesk::ArgumentList(argc, argv), std::cout, std::cerr)) {
    return *status;
  }
  const std::optional<QString> settingsPath = vesk::Settings::DefaultPath();
  const std::optional<QString> scoresPath = vesk::ScoreTable::DefaultPath();
  const std::optional<QString> savedPath = vesk::SavedGamePath();
  if (commandLine.Parser().isSet(QStringLiteral("passwords"))) {
    vesk::SayWhatIsNotKept(std::cerr, settingsPath.has_value(), true);
    vesk::Settings settings(std::cerr, settingsPath);
    for (const QString& password : settings.Passwords()) std::cout << password.toStdString() << '\n';
    return 0;
  }
  if (commandLine.Parser().isSet(QStringLiteral("scores"))) {
    vesk::SayWhatIsNotKept(std::cerr, true, scoresPath.has_value());
    std::cout << vesk::ScoreTable::Load(std::cerr, scoresPath).Text();
    return 0;
  }
  const bool replayEntersScores = commandLine.Parser().isSet(QStringLiteral("replay-enters-scores"));
  // --seed, --record, --replay and --speed: read, and their files opened
  // and checked, before anything is shown.
  vesk::ReplayOptions replay;
  if (const std::optional<int> exit = vesk::ReadReplayOptions(commandLine.Parser(), savedPath, replay)) return *exit;
  if (!vesk::CheckReplayScript(replay)) return 2;

  // Whole scale factors only, so the scene's pixels stay square blocks.
  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::RoundPreferFloor);
  if (const std::string problem = vesk::MissingDisplay({argv + 1, argv + argc}, std::getenv); !problem.empty()) {
    std::fprintf(stderr, "veskgame: %s\n", problem.c_str());
    return 1;
  }
  vesk::Gamepad::PrepareEnvironment();
  std::optional<vesk::DisplayStartGuard> starting(std::in_place, "veskgame");
  const std::vector<std::string> launch(argv, argv + argc);  // before Qt takes its options out
  GameApplication app(argc, argv);
  starting.reset();
  hooks->ApplicationCreated();
  QApplication::setApplicationName(kTitle);
  QGuiApplication::setDesktopFileName(QStringLiteral("io.github.veskgame.veskgame"));

  vesk::QtBackend backend;
  backend.Install();
  backend.SetSeed(replay.seed);

  vesk::Form1Ptr form;
  try {
    std::optional<vesk::LoadError> error;
    form = vesk::TForm1::Create(vesk::Resources::Embedded(), error);
    if (!form) {
      QMessageBox::critical(
          nullptr, kTitle,
          QString::fromStdString(error ? error->ToString() : std::string("The level description does not load.")));
      return 1;
    }
  } catch (const std::exception& error) {
    // The game cannot start without its window: shown, and a failure.
    ShowError(error.what());
    return 1;
  } catch (...) {
    ShowError(std::string());
    return 1;
  }

  vesk::SceneWidget& window = backend.Attach(*form);
  vesk::SayWhatIsNotKept(std::cerr, settingsPath.has_value(), scoresPath.has_value());
  vesk::Settings settings(std::cerr, settingsPath);
  vesk::ScoreTable scores = vesk::ScoreTable::Load(std::cerr, scoresPath);
  vesk::KeptPasswords keptPasswords(settings);
  vesk::shell::BookScores keptScores(scores.Book(), std::cerr);
  const vesk::SystemCalendar calendar;
  vesk::shell::Keeper keeper(keptPasswords, keptScores, calendar,
                             {[&backend] { return backend.Scripted(); }, ShowError}, replayEntersScores);
  backend.SetCompletions([&keeper](const std::string& caption) { return QtStrings(keeper.Completions(caption)); });
  // The backend asks the keeper no more once it is gone, whichever way main ends.
  const struct Unhook {
    vesk::QtBackend& backend;
    ~Unhook() { backend.SetCompletions(nullptr); }
  } unhook{backend};
  vesk::GameEndWatch gameEnd(keeper);
  form->Events = &gameEnd;
  vesk::WindowControls& controls = *backend.Controls();
  controls.Restore(settings.Placement());
  controls.SetScoreText([&scores] { return QString::fromStdString(scores.Text()); });
  // A new game leaves this one: nothing of it is kept, and the program starts again.
  bool newGame = false;
  controls.SetNewGame([&] {
    const bool underWay = backend.Scripted() || keeper.Level() != "Start";
    if (underWay && !LeaveForANewGame(window, backend)) return;
    newGame = true;
    window.close();
  });
  // Looking for gamepads can wait until the first frame is shown.
  std::optional<vesk::Gamepad> gamepad;
  window.AfterFirstPaint([&gamepad] { gamepad.emplace(); });
  if (!hooks->WindowBuilt(backend, *form, window)) return 2;
  int exitCode = 0;
  const bool continuing = replay.continuing;
  const std::string recordPath = replay.recordPath;
  std::optional<std::string> played;
  {
    vesk::ReplaySession session(std::move(replay), backend, *form);
    // The icon goes to the main window alone, before it is mapped: a box is
    // its transient and shows under it, and an application-wide icon would
    // be sent to the window system again for each box.
    vesk::GiveGameIcon(window);
    window.show();
    hooks->WindowShown();
    window.activateWindow();
    session.Start();
    app.exec();
    exitCode = session.ExitCode();
    played = session.PlayedGame();
  }
  if (!newGame) KeepOrDropTheGame(savedPath, played, keeper.Level() == "Start", gameEnd.Ended(), continuing);
  settings.SetPlacement(controls.Placement());
  settings.Save();
  form->Events = nullptr;

  // The window goes first, then the game's objects, then the backend.
  backend.Detach();
  form.reset();
  if (newGame) {
    if (!recordPath.empty())
      std::cerr << "veskgame: the recording into " << recordPath << " ends here: a new game begins\n";
    StartAfresh(launch, backend.SeedSeconds());
  }
  return exitCode;
}
