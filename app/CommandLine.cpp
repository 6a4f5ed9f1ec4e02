/*
 * Declares the game's options, reads the arguments against them and filters them for a restart.
 * The constructor fills the parser; Parse then answers help, version and mistakes on the streams
 * it is given and returns an exit status, or nothing when play should go on and the values can be
 * read through Parser(). FreshStartArguments works on the plain strings without the parser, so an
 * option that belongs to one game must be named there as well as declared in the constructor.
 */
#include "app/CommandLine.h"

#include <QFileInfo>

namespace vesk {

namespace {

const char kVersionLine[] = "VeskGame 0.9";

// Options that QApplication takes out of the arguments itself. They are
// declared (hidden) only so that the parser lets them through untouched.
struct QtOption {
  const char* name;
  // Decides whether the parser takes the next argument as the value. Were it false for "style",
  // the "fusion" of "-style fusion" would count as a positional argument and Parse would refuse
  // it.
  bool takesValue;
};
constexpr QtOption kQtOptions[] = {
    {"platform", true},      {"platformpluginpath", true},
    {"platformtheme", true}, {"plugin", true},
    {"qmljsdebugger", true}, {"qwindowgeometry", true},
    {"qwindowicon", true},   {"qwindowtitle", true},
    {"session", true},       {"display", true},
    {"geometry", true},      {"style", true},
    {"stylesheet", true},    {"dialogs", true},
    {"fontengine", true},    {"reverse", false},
    {"widgetcount", false},  {"nograb", false},
    {"dograb", false},       {"sync", false},
};

std::string Utf8(const QString& text) { return text.toStdString(); }

}  // namespace

CommandLine::CommandLine()
    : help_(QStringList{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help and exit.")),
      version_(QStringList{QStringLiteral("v"), QStringLiteral("version")},
               QStringLiteral("Show the version and exit.")) {
  // Qt's own options start with a single dash and are whole words.
  parser_.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  parser_.setApplicationDescription(
      QStringLiteral("A top-down adventure game: steer Vesk with the arrow keys through a beginner's\n"
                     "level and five levels of walls, portals, spikes, shops and enemies."));
  // Help and version are ordinary options held as members, so that Parse can ask for them and
  // write to its own streams.
  parser_.addOption(help_);
  parser_.addOption(version_);
  // The third argument names the value, and naming one is what makes the option take it. The
  // parser keeps the value as text and does not check that it is a number.
  parser_.addOption(QCommandLineOption(QStringLiteral("seed"),
                                       QStringLiteral("Seed the game's random numbers with N instead of the clock."),
                                       QStringLiteral("N")));
  parser_.addOption(QCommandLineOption(QStringLiteral("record"),
                                       QStringLiteral("Write the game as it is played to FILE, as a vesk-sim script."),
                                       QStringLiteral("FILE")));
  parser_.addOption(QCommandLineOption(
      QStringLiteral("replay"), QStringLiteral("Play the vesk-sim script FILE in the window, then go on playing."),
      QStringLiteral("FILE")));
  parser_.addOption(QCommandLineOption(
      QStringLiteral("speed"), QStringLiteral("Replay at X times real time (default 1)."), QStringLiteral("X")));
  parser_.addOption(QCommandLineOption(QStringLiteral("passwords"),
                                       QStringLiteral("List the passwords the game has told you, and exit.")));
  parser_.addOption(QCommandLineOption(QStringLiteral("scores"), QStringLiteral("Print the high scores, and exit.")));
  // A test switch, not a player's, so hidden from --help: a replayed game
  // that ends enters the score table too, for tests of the table.
  QCommandLineOption testSwitchReplayEntersScores(QStringLiteral("replay-enters-scores"));
  testSwitchReplayEntersScores.setFlags(QCommandLineOption::HiddenFromHelp);
  parser_.addOption(testSwitchReplayEntersScores);
  parser_.addOption(QCommandLineOption(
      QStringLiteral("any-version"),
      QStringLiteral("Replay a recording even when another version of the game, with another description, made it.")));
  parser_.addOption(QCommandLineOption(
      QStringLiteral("continue"),
      QStringLiteral("Go on with the game left last time (kept when the window is closed during play).")));
  for (const QtOption& option : kQtOptions) {
    // An empty value name declares a plain switch.
    QCommandLineOption qtOption(QString::fromLatin1(option.name), QString(),
                                option.takesValue ? QStringLiteral("value") : QString());
    qtOption.setFlags(QCommandLineOption::HiddenFromHelp);
    parser_.addOption(qtOption);
  }
}

// The order settles which answer wins. An unknown option is an error even beside --help, help
// comes before the version, and stray arguments are looked at last, so "--help level" still shows
// the help.
std::optional<int> CommandLine::Parse(const QStringList& arguments, std::ostream& out, std::ostream& err) {
  // Only the last part of the path is shown: "/usr/games/veskgame" becomes "veskgame".
  const QString program = arguments.isEmpty() ? QStringLiteral("veskgame") : QFileInfo(arguments.first()).fileName();
  const auto usageError = [&](const QString& message) {
    err << Utf8(program) << ": " << Utf8(message) << '\n'
        << "Try '" << Utf8(program) << " --help' for more information.\n";
    return kUsageError;
  };
  // parse() only records an error, where process() would print it and end the program itself.
  if (!parser_.parse(arguments)) return usageError(parser_.errorText());
  if (parser_.isSet(help_)) {
    // Without an application object the parser cannot know the program's name.
    QString text = parser_.helpText();
    text.replace(QStringLiteral("<executable_name>"), program);
    out << Utf8(text);
    return 0;
  }
  if (parser_.isSet(version_)) {
    out << kVersionLine << '\n';
    return 0;
  }
  const QStringList positional = parser_.positionalArguments();
  if (!positional.isEmpty()) return usageError(QStringLiteral("unexpected argument '%1'.").arg(positional.first()));
  return std::nullopt;
}

// For example, "veskgame --seed 7 -style fusion" becomes "veskgame -style fusion": "--seed" goes
// together with its "7", and "-style" and "fusion" are kept one by one.
std::vector<std::string> FreshStartArguments(const std::vector<std::string>& arguments) {
  std::vector<std::string> kept;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // The program's name, words without a dash, a lone "-" and "--" are no options to leave out.
    if (i == 0 || argument.size() < 2 || argument[0] != '-' || argument == "--") {
      kept.push_back(argument);
      continue;
    }
    // Long options take one dash or two, and their value after '=' or as the next argument.
    const std::string option = argument.substr(argument[1] == '-' ? 2 : 1);
    const std::size_t equals = option.find('=');
    // Without '=' the position is npos and substr takes the whole option, so "--seed=7" and
    // "--seed" both give "seed".
    const std::string name = option.substr(0, equals);
    if (name == "seed" || name == "record" || name == "replay" || name == "speed") {
      // The value is the next argument, so that is passed over as well; after a last argument this
      // merely ends the loop.
      if (equals == std::string::npos) ++i;
      continue;
    }
    // These two are switches, so the argument after them is looked at in its own right.
    if (name == "any-version" || name == "continue") continue;
    kept.push_back(argument);
  }
  return kept;
}

// The program's name stays first, where Parse expects it.
QStringList ArgumentList(int argc, char* argv[]) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  return arguments;
}

}  // namespace vesk
