// The desktop program around the game: the command line, read before any
// display is opened, and the icon built into the program.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QSize>
#include <algorithm>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/AppIcon.h"
#include "app/CommandLine.h"

namespace vesk {
namespace {

struct CommandLineCase {
  std::vector<std::string> arguments;  // after the program's name
  std::optional<int> status;           // nothing: the game starts
  std::string out;                     // the whole standard output, or its start with help
  std::string err;
};

const std::string kTryHelp = "Try 'veskgame --help' for more information.\n";

const CommandLineCase kCommandLineCases[] = {
    {{}, std::nullopt, "", ""},
    {{"--version"}, 0, "VeskGame 0.9\n", ""},
    {{"-v"}, 0, "VeskGame 0.9\n", ""},
    {{"--help"}, 0, "Usage: veskgame [options]\n", ""},
    {{"-h"}, 0, "Usage: veskgame [options]\n", ""},
    {{"--help", "--bogus"}, 2, "", "veskgame: Unknown option 'bogus'.\n" + kTryHelp},
    {{"--bogus"}, 2, "", "veskgame: Unknown option 'bogus'.\n" + kTryHelp},
    {{"-x"}, 2, "", "veskgame: Unknown option 'x'.\n" + kTryHelp},
    {{"-hv"}, 2, "", "veskgame: Unknown option 'hv'.\n" + kTryHelp},
    {{"level3"}, 2, "", "veskgame: unexpected argument 'level3'.\n" + kTryHelp},
    // Qt's own options are left for QApplication, with or without a value.
    {{"-platform", "offscreen"}, std::nullopt, "", ""},
    {{"--platform", "offscreen", "-reverse"}, std::nullopt, "", ""},
    {{"-style=fusion", "-qwindowtitle", "Vesk"}, std::nullopt, "", ""},
    {{"-platform"}, 2, "", "veskgame: Missing value after '-platform'.\n" + kTryHelp},
    // The recording options take their values here; what the values mean is checked later.
    {{"--seed", "7", "--record=game.vsim"}, std::nullopt, "", ""},
    {{"--replay", "game.vsim", "--speed", "10"}, std::nullopt, "", ""},
    {{"--seed"}, 2, "", "veskgame: Missing value after '--seed'.\n" + kTryHelp},
};

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTest, StatusAndOutput) {
  const CommandLineCase& c = GetParam();
  QStringList arguments{QStringLiteral("/usr/games/veskgame")};
  for (const std::string& argument : c.arguments) arguments << QString::fromStdString(argument);
  std::ostringstream out;
  std::ostringstream err;
  CommandLine commandLine;
  EXPECT_EQ(commandLine.Parse(arguments, out, err), c.status);
  if (c.out.rfind("Usage:", 0) == 0) {
    // Help: the usage line, then every option of the game, none of Qt's.
    EXPECT_EQ(out.str().rfind(c.out, 0), 0u) << out.str();
    EXPECT_NE(out.str().find("-v, --version"), std::string::npos) << out.str();
    EXPECT_EQ(out.str().find("platform"), std::string::npos) << out.str();
  } else {
    EXPECT_EQ(out.str(), c.out);
  }
  EXPECT_EQ(err.str(), c.err);
}

INSTANTIATE_TEST_SUITE_P(Arguments, CommandLineTest, ::testing::ValuesIn(kCommandLineCases));

TEST(CommandLineTest, QtOptionValuesAreNotTakenForArguments) {
  // "-qwindowtitle Vesk" must not leave "Vesk" as a stray argument, and the
  // game sees the value it would hand on.
  CommandLine commandLine;
  std::ostringstream out;
  std::ostringstream err;
  ASSERT_EQ(commandLine.Parse({"veskgame", "-qwindowtitle", "Vesk"}, out, err), std::nullopt);
  EXPECT_TRUE(commandLine.Parser().positionalArguments().isEmpty());
  EXPECT_EQ(commandLine.Parser().value(QStringLiteral("qwindowtitle")), QStringLiteral("Vesk"));
}

TEST(GameIconTest, HoldsEverySizeOfTheThemeAtItsOwnSize) {
  int argc = 1;
  char name[] = "desktop_test";
  char* argv[] = {name, nullptr};
  QGuiApplication app(argc, argv);
  const QIcon icon = GameIcon();
  ASSERT_FALSE(icon.isNull());
  std::vector<int> sizes;
  for (const QSize& size : icon.availableSizes()) {
    EXPECT_EQ(size.width(), size.height());
    sizes.push_back(size.width());
  }
  std::sort(sizes.begin(), sizes.end());
  EXPECT_EQ(sizes, (std::vector<int>{16, 24, 32, 48, 64, 128, 256}));
  // Nearest-neighbour scaling by whole factors: the 16-pixel picture blown
  // up 16 times is the 256-pixel one, pixel for pixel.
  const QImage small = icon.pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
  const QImage large = icon.pixmap(QSize(256, 256)).toImage().convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(small.size(), QSize(16, 16));
  ASSERT_EQ(large.size(), QSize(256, 256));
  EXPECT_EQ(small.scaled(256, 256, Qt::IgnoreAspectRatio, Qt::FastTransformation), large);
  // Transparent around the head, opaque in the middle of the face.
  EXPECT_EQ(qAlpha(small.pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(small.pixel(8, 8)), 255);
}

}  // namespace
}  // namespace vesk
