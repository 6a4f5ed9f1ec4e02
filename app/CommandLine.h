// The game's command line, read before the application object exists, so
// that --help, --version and a mistyped option need no display.
#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace vesk {

class CommandLine {
 public:
  // Declares every option the game takes; a new option is added here.
  CommandLine();

  // Reads the arguments (the program's name first). Help, the version and
  // errors are written out here; the result is the status to exit with, or
  // nothing when the game is to start.
  std::optional<int> Parse(const QStringList& arguments, std::ostream& out, std::ostream& err);

  // The values of the options, once Parse has let the game start.
  const QCommandLineParser& Parser() const { return parser_; }

  static constexpr int kUsageError = 2;

 private:
  QCommandLineParser parser_;
  QCommandLineOption help_;
  QCommandLineOption version_;
};

// The arguments as the operating system gave them.
QStringList ArgumentList(int argc, char* argv[]);

// The arguments of a fresh start after `arguments` (the program's name
// first): the options that make or steer one game (--seed, --record,
// --replay, --speed, --any-version, --continue) left out, with their
// values; every other one kept as it was.
std::vector<std::string> FreshStartArguments(const std::vector<std::string>& arguments);

}  // namespace vesk
