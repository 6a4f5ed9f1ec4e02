// Starting the window: whether a display can be opened, decided before Qt
// would abort, and where the window goes on screens of every size.
#include "platform/qt/Startup.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace vesk {
namespace {

// One row of the table: `args` and `environment` go into MissingDisplay, and `problem` must equal
// its answer to the letter.
struct DisplayCase {
  const char* what;
  std::vector<std::string> args;
  std::map<std::string, std::string> environment;
  std::string problem;  // empty when a display can be opened
};

TEST(Startup, MissingDisplayIsFoundAsQtWouldLookForIt) {
  // The messages are compared whole, so a change of wording in MissingDisplay has to be made here
  // too. Which variable a message names depends on the platforms that were tried.
  const std::string noX = "cannot open a display (is DISPLAY set?)";
  const std::string noWayland = "cannot open a display (is WAYLAND_DISPLAY set?)";
  const std::string neither = "cannot open a display (is DISPLAY or WAYLAND_DISPLAY set?)";
  const DisplayCase cases[] = {
      {"nothing set", {}, {}, noX},
      {"an empty DISPLAY", {}, {{"DISPLAY", ""}}, noX},
      {"an X display", {}, {{"DISPLAY", ":0"}}, ""},
      {"only a Wayland display, outside a Wayland session", {}, {{"WAYLAND_DISPLAY", "wayland-0"}}, noX},
      {"a Wayland session with its display", {}, {{"XDG_SESSION_TYPE", "wayland"}, {"WAYLAND_DISPLAY", "w"}}, ""},
      {"a Wayland session falling back to X", {}, {{"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", ":1"}}, ""},
      {"a Wayland session with neither", {}, {{"XDG_SESSION_TYPE", "wayland"}}, neither},
      {"offscreen by the environment", {}, {{"QT_QPA_PLATFORM", "offscreen"}}, ""},
      {"offscreen with options", {}, {{"QT_QPA_PLATFORM", "offscreen:fontengine=freetype"}}, ""},
      {"xcb named, no DISPLAY", {}, {{"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", "w"}}, noX},
      {"wayland named, no WAYLAND_DISPLAY", {}, {{"QT_QPA_PLATFORM", "wayland"}, {"DISPLAY", ":0"}}, noWayland},
      {"a list of platforms, the second one open", {}, {{"QT_QPA_PLATFORM", "wayland;xcb"}, {"DISPLAY", ":0"}}, ""},
      {"a list ending in offscreen", {}, {{"QT_QPA_PLATFORM", "xcb;offscreen"}}, ""},
      {"-platform offscreen over the environment", {"-platform", "offscreen"}, {{"QT_QPA_PLATFORM", "xcb"}}, ""},
      {"--platform minimal", {"--platform", "minimal"}, {}, ""},
      {"-platform xcb over an offscreen environment", {"-platform", "xcb"}, {{"QT_QPA_PLATFORM", "offscreen"}}, noX},
      {"-platform without a name is no choice", {"-platform"}, {{"QT_QPA_PLATFORM", "offscreen"}}, ""},
      {"an empty list of platforms", {}, {{"QT_QPA_PLATFORM", ";"}}, "cannot open a display (no platform named)"},
  };
  for (const DisplayCase& c : cases) {
    // Stands in for the process's environment, so the test neither reads nor changes the real one.
    // An unset variable gives nullptr, while one set to nothing gives a pointer to "": the first
    // two rows hold both to the same answer. The pointer leads into the case's own map, which
    // outlives the call.
    const auto environment = [&c](const char* name) -> const char* {
      const auto it = c.environment.find(name);
      return it == c.environment.end() ? nullptr : it->second.c_str();
    };
    EXPECT_EQ(MissingDisplay(c.args, environment), c.problem) << c.what;
  }
}

// `available` is the part of a screen that is free for windows, in desktop coordinates, so its
// corner need not be 0, 0 and can be negative.
struct PlacementCase {
  const char* what;
  QRect available;
  QPoint expected;
};

TEST(Startup, TheWindowIsCentredWithItsTopLeftOnTheScreen) {
  // On 1920 x 1080 the spare room is 1227 x 380, and half of it, rounded down, gives 613, 190. To
  // the left of the main screen it is -1280 + (1280 - 693) / 2 = -987. Where the window is larger
  // than the area in one direction, that direction starts at the area's edge instead of before it.
  const QSize window(693, 700);
  const PlacementCase cases[] = {
      {"a large screen", QRect(0, 0, 1920, 1080), QPoint(613, 190)},
      {"a screen exactly the window's size", QRect(0, 0, 693, 700), QPoint(0, 0)},
      {"a 640 x 480 screen", QRect(0, 0, 640, 480), QPoint(0, 0)},
      {"narrower only", QRect(0, 0, 600, 1000), QPoint(0, 150)},
      {"lower only", QRect(0, 0, 1000, 600), QPoint(153, 0)},
      {"a panel above and beside the area", QRect(64, 32, 576, 448), QPoint(64, 32)},
      {"a second screen to the left", QRect(-1280, 0, 1280, 1024), QPoint(-987, 162)},
      {"a second small screen above", QRect(0, -480, 640, 480), QPoint(0, -480)},
  };
  for (const PlacementCase& c : cases) {
    const QPoint position = WindowPosition(window, c.available);
    EXPECT_EQ(position, c.expected) << c.what << ": " << position.x() << "," << position.y();
    // Holds for windows too large for the screen as well: their top left corner must still be
    // within reach.
    EXPECT_TRUE(c.available.contains(position)) << c.what;
  }
}

}  // namespace
}  // namespace vesk
