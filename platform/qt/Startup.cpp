/*
 * Decides from the command line and the environment whether a display can be opened, reports a
 * failed start in one line, and computes where a window's frame goes. MissingDisplay takes the
 * candidates from Platforms and asks CanOpen about them until one passes. The guard puts its own
 * handler in place of Qt's message handler and collects messages in file-level variables, which
 * its destructor replays. Those variables are shared and not locked, so two guards must not be
 * alive at once.
 */
#include "platform/qt/Startup.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <utility>

namespace vesk {
namespace {

// Empty parts are kept: "a;;b" gives "a", "" and "b", and an empty text gives one empty part.
// Platforms drops them.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1)
    parts.push_back(text.substr(start, at - start));
  parts.push_back(text.substr(start));
  return parts;
}

bool IsSet(const EnvironmentReader& environment, const char* name) {
  const char* value = environment(name);
  return value && *value;
}

// The platforms Qt tries, first to last ("xcb", "wayland", "offscreen", ...).
std::vector<std::string> Platforms(const std::vector<std::string>& args, const EnvironmentReader& environment) {
  std::string names = "xcb";
  if (const char* session = environment("XDG_SESSION_TYPE"); session && std::string(session) == "wayland")
    names = "wayland;xcb";
  if (IsSet(environment, "QT_QPA_PLATFORM")) names = environment("QT_QPA_PLATFORM");
  // Each later source overwrites the earlier ones, so the last option on the command line wins.
  // The bound i + 1 keeps an option without a value from reading past the end.
  for (std::size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == "-platform" || args[i] == "--platform") names = args[i + 1];
  std::vector<std::string> platforms;
  for (std::string name : Split(names, ';')) {
    name = name.substr(0, name.find(':'));  // "xcb:option=value"
    if (!name.empty()) platforms.push_back(name);
  }
  return platforms;
}

bool CanOpen(const std::string& platform, const EnvironmentReader& environment) {
  if (platform == "xcb") return IsSet(environment, "DISPLAY");
  if (platform.rfind("wayland", 0) == 0) {
    if (IsSet(environment, "WAYLAND_DISPLAY")) return true;
    // Without the variable the client library tries wayland-0.
    const char* runtime = environment("XDG_RUNTIME_DIR");
    // With an error code, exists returns false when the path cannot be examined, instead of
    // throwing.
    std::error_code error;
    return runtime && *runtime && std::filesystem::exists(std::filesystem::path(runtime) / "wayland-0", error);
  }
  return true;  // draws into memory or onto a device of its own; Qt checks the rest
}

std::string program;
QtMessageHandler previous = nullptr;
std::vector<std::pair<QtMsgType, QString>> held;

}  // namespace

std::string MissingDisplay(const std::vector<std::string>& args, const EnvironmentReader& environment) {
  const std::vector<std::string> platforms = Platforms(args, environment);
  if (platforms.empty()) return "cannot open a display (no platform named)";
  for (const std::string& platform : platforms)
    if (CanOpen(platform, environment)) return "";
  const bool wayland = std::any_of(platforms.begin(), platforms.end(),
                                   [](const std::string& name) { return name.rfind("wayland", 0) == 0; });
  const bool xcb = std::find(platforms.begin(), platforms.end(), "xcb") != platforms.end();
  if (wayland && xcb) return "cannot open a display (is DISPLAY or WAYLAND_DISPLAY set?)";
  if (wayland) return "cannot open a display (is WAYLAND_DISPLAY set?)";
  // Just xcb can be left here, since CanOpen passes every name outside the wayland family except
  // that one.
  return "cannot open a display (is DISPLAY set?)";
}

DisplayStartGuard::DisplayStartGuard(std::string name) {
  program = std::move(name);
  held.clear();
  previous = qInstallMessageHandler(&DisplayStartGuard::Handle);
}

DisplayStartGuard::~DisplayStartGuard() {
  // The old handler goes back first, so a message logged during the replay cannot be added to held
  // while the loop walks it.
  qInstallMessageHandler(previous);
  const QMessageLogContext context;
  for (const auto& [type, message] : held) {
    if (previous)
      previous(type, context, message);
    else
      std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
  }
  held.clear();
}

// Static because Qt takes a plain function pointer, so what it collects has to live at file level.
void DisplayStartGuard::Handle(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type != QtFatalMsg) {
    held.emplace_back(type, message);
    return;
  }
  // Qt would abort here; the held messages say which display it could not open.
  std::string display;
  // 28 is the length of the phrase searched for: "could not connect to display :7" leaves ":7". A
  // later match replaces an earlier one.
  for (const auto& [heldType, text] : held)
    if (const auto at = text.indexOf(QStringLiteral("could not connect to display")); at >= 0)
      display = text.mid(at + 28).trimmed().toStdString();
  std::fprintf(stderr, "%s: cannot open %s\n", program.c_str(),
               display.empty() ? "a display" : ("the display " + display).c_str());
  // _Exit runs no destructors and need not flush streams, so the line is pushed out first.
  std::fflush(stderr);
  std::_Exit(1);
}

QPoint WindowPosition(QSize frame, QRect available) {
  // A frame 1000 wide on an area 1920 wide starting at 0 gets left = 460. One 800 high on 768 gets
  // top = -16, which the max below lifts to 0.
  const int left = available.left() + (available.width() - frame.width()) / 2;
  const int top = available.top() + (available.height() - frame.height()) / 2;
  return {std::max(left, available.left()), std::max(top, available.top())};
}

}  // namespace vesk
