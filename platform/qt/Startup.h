// What the window needs of the desktop before it starts: a display to open,
// and a place on the screen where the player can reach its title bar.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <string>
#include <vector>

namespace vesk {

// Reads an environment variable; null when it is not set.
using EnvironmentReader = std::function<const char*(const char*)>;

// Why Qt could open no display for the command line `args` (argv without the
// program's name) in this environment, or an empty text when one of the
// platforms it would try has what it needs. Decided as Qt decides: the
// `-platform` option, else QT_QPA_PLATFORM, else the session's platform; a
// platform that draws into memory (offscreen, minimal, ...) needs nothing.
std::string MissingDisplay(const std::vector<std::string>& args, const EnvironmentReader& environment);

// Held while the application object is constructed. Qt ends the process when
// it cannot open a display after all (a DISPLAY that names no running
// server); then this prints one line on stderr instead and exits with 1.
// Qt's other start-up messages are held back and shown once it has started.
class DisplayStartGuard {
 public:
  explicit DisplayStartGuard(std::string program);
  ~DisplayStartGuard();
  DisplayStartGuard(const DisplayStartGuard&) = delete;
  DisplayStartGuard& operator=(const DisplayStartGuard&) = delete;

 private:
  static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& message);
};

// Where the window's frame goes: centred on the screen's available area, but
// never with its top left off it, so the title bar stays in reach on a screen
// smaller than the window.
QPoint WindowPosition(QSize frame, QRect available);

}  // namespace vesk
