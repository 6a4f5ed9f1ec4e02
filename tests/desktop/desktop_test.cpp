// The desktop program around the game: the command line, read before any
// display is opened, and the icon built into the program.
#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QMessageBox>
#include <QSize>
#include <QWidget>
#include <QWindow>
#include <QtEndian>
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

INSTANTIATE_TEST_SUITE_P(Arguments, CommandLineTest, ::testing::ValuesIn(kCommandLineCases),
                         [](const ::testing::TestParamInfo<CommandLineCase>& info) {
                           return "Case" + std::to_string(info.index);
                         });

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

class GameIconTest : public ::testing::Test {
 protected:
  int argc_ = 1;
  char name_[13] = "desktop_test";
  char* argv_[2] = {name_, nullptr};
  QApplication app_{argc_, argv_};
};

TEST_F(GameIconTest, HoldsTheWindowsTwoSizesAtTheirOwnSize) {
  const QIcon icon = GameIcon();
  ASSERT_FALSE(icon.isNull());
  std::vector<int> sizes;
  for (const QSize& size : icon.availableSizes()) {
    EXPECT_EQ(size.width(), size.height());
    sizes.push_back(size.width());
  }
  std::sort(sizes.begin(), sizes.end());
  EXPECT_EQ(sizes, (std::vector<int>{32, 64}));
  // Nearest-neighbour scaling by whole factors: the 32-pixel picture blown
  // up twice is the 64-pixel one, pixel for pixel.
  const QImage small = icon.pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32);
  const QImage large = icon.pixmap(QSize(64, 64)).toImage().convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(small.size(), QSize(32, 32));
  ASSERT_EQ(large.size(), QSize(64, 64));
  EXPECT_EQ(small.scaled(64, 64, Qt::IgnoreAspectRatio, Qt::FastTransformation), large);
  // Transparent around the head, opaque in the middle of the face.
  EXPECT_EQ(qAlpha(small.pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(small.pixel(16, 16)), 255);
}

QByteArray IconFile(int size) {
  QFile file(QStringLiteral(":/veskgame/hicolor/%1x%1/apps/io.github.veskgame.veskgame.png").arg(size));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(GameIconTest, ItsFilesReadAsQtReadsThem) {
  for (const int size : {32, 64}) {
    const QByteArray bytes = IconFile(size);
    ASSERT_FALSE(bytes.isEmpty()) << size;
    const std::optional<QImage> read = ReadRgbaPng(bytes);
    ASSERT_TRUE(read) << size;
    const QImage qt = QImage::fromData(bytes, "PNG");
    EXPECT_EQ(read->format(), qt.format()) << size;
    EXPECT_EQ(*read, qt) << size;
  }
}

TEST_F(GameIconTest, AFileWhoseBytesDoNotHoldWhatItsChunksSayIsLeftToQt) {
  const QByteArray whole = IconFile(32);
  ASSERT_GT(whole.size(), 60);
  const qsizetype idat = whole.indexOf("IDAT");
  ASSERT_GT(idat, 0);
  struct Damage {
    const char* what;
    QByteArray bytes;
  };
  QByteArray flipped = whole;
  flipped[idat + 10] = static_cast<char>(flipped[idat + 10] ^ 0x40);
  // The pixels whole, their chunk's checksum wrong.
  const auto length = static_cast<qsizetype>(qFromBigEndian<quint32>(whole.constData() + idat - 4));
  QByteArray checksum = whole;
  checksum[idat + 4 + length] = static_cast<char>(checksum[idat + 4 + length] ^ 1);
  QByteArray wider = whole;
  wider[19] = 33;  // the header's width, its checksum left as it was
  const Damage damages[] = {
      {"the signature alone", whole.left(8)},           {"cut inside the header", whole.left(20)},
      {"cut inside the pixels", whole.left(idat + 20)}, {"without its end", whole.left(whole.size() - 12)},
      {"a byte of the pixels changed", flipped},        {"the width changed", wider},
      {"the pixels' checksum changed", checksum},       {"not a PNG file", QByteArray("BM") + whole.mid(2)},
  };
  for (const Damage& damage : damages) EXPECT_FALSE(ReadRgbaPng(damage.bytes)) << damage.what;
}

TEST_F(GameIconTest, GoesToTheWindowBeforeItIsShownAndToNoBoxOnIt) {
  QWidget window;
  GiveGameIcon(window);
  EXPECT_FALSE(window.isVisible());
  ASSERT_NE(window.windowHandle(), nullptr);
  EXPECT_EQ(window.windowHandle()->icon().availableSizes().size(), 2);
  // A box made on the window gets a native window of its own, without it.
  QMessageBox box(QMessageBox::Information, QStringLiteral("Box"), QStringLiteral("Text"), QMessageBox::Ok, &window);
  box.winId();
  ASSERT_NE(box.windowHandle(), nullptr);
  EXPECT_TRUE(box.windowHandle()->icon().isNull());
}

}  // namespace
}  // namespace vesk
