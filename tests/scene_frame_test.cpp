// The window's kept frame, drawn again only where something changed, held
// against a whole drawing of the same scene; and the levels as the snapshot
// tool draws them, held against their committed pictures.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QRegion>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "BitmapBytes.h"
#include "FontField.h"
#include "OffscreenApplication.h"
#include "app/ExtraWalls.h"
#include "game/Unit1.h"
#include "kit/VeskSpikes.h"
#include "kit/VeskWall.h"
#include "levels/Resources.h"
#include "platform/Properties.h"
#include "platform/Services.h"
#include "platform/qt/QtBackend.h"
#include "platform/qt/SceneWidget.h"
#include "tools/sim/Simulator.h"

namespace vesk {
namespace {

class NoInput final : public ISceneInput {
 public:
  void KeyDown(std::uint16_t, bool) override {}
  void KeyUp(std::uint16_t, bool) override {}
  void LabelClicked(TLabel&) override {}
  void WindowActivationChanged(bool) override {}
};

// Pixel for pixel; on a difference, how many pixels differ and where the first is.
::testing::AssertionResult SamePixels(const QImage& actual, const QImage& expected) {
  if (actual.size() != expected.size())
    return ::testing::AssertionFailure() << "size " << actual.width() << "x" << actual.height() << " is not "
                                         << expected.width() << "x" << expected.height();
  const QImage a = actual.convertToFormat(QImage::Format_RGB32);
  const QImage b = expected.convertToFormat(QImage::Format_RGB32);
  int differing = 0;
  QPoint first;
  for (int y = 0; y < a.height(); ++y) {
    const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const auto* rowB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x) {
      if ((rowA[x] & 0xFFFFFF) == (rowB[x] & 0xFFFFFF)) continue;
      if (differing++ == 0) first = QPoint(x, y);
    }
  }
  if (differing == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << differing << " pixels differ, the first at " << first.x() << "," << first.y();
}

// ---- The levels --------------------------------------------------------------------

const std::filesystem::path kSource = VESK_SOURCE_DIR;

std::vector<std::filesystem::path> LevelScripts() {
  std::vector<std::filesystem::path> scripts;
  for (const auto& entry : std::filesystem::directory_iterator(kSource / "tools/snapshot/levels"))
    if (entry.path().extension() == ".vsim") scripts.push_back(entry.path());
  std::sort(scripts.begin(), scripts.end());
  return scripts;
}

std::filesystem::path ReferenceOf(const std::filesystem::path& script) {
  return kSource / "docs/levels" / (script.stem().string() + ".png");
}

TEST(LevelPictures, EveryLevelHasAScriptAndAReference) {
  const auto scripts = LevelScripts();
  EXPECT_EQ(scripts.size(), 6u);
  for (const auto& script : scripts) EXPECT_TRUE(std::filesystem::exists(ReferenceOf(script))) << script;
  std::size_t pictures = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kSource / "docs/levels"))
    if (entry.path().extension() == ".png") ++pictures;
  EXPECT_EQ(pictures, scripts.size()) << "a picture in docs/levels with no script to draw it";
}

// As vesk-snapshot draws them: the script played headless, then the window
// drawn whole, and once more through the kept frame.
TEST(LevelPictures, AreDrawnExactlyAsTheirReferences) {
  for (const auto& script : LevelScripts()) {
    SCOPED_TRACE(script.filename().string());
    const QImage reference(QString::fromStdString(ReferenceOf(script).string()));
    ASSERT_FALSE(reference.isNull());
    std::ifstream in(script);
    std::ostringstream transcript, errors;
    Simulator simulator(in, transcript, errors, std::nullopt);
    ASSERT_EQ(simulator.Run(), Simulator::Ok) << errors.str();
    ASSERT_TRUE(simulator.Form());
    NoInput input;
    SceneWidget widget(const_cast<TForm1&>(*simulator.Form()), input);
    const QImage whole = widget.RenderScene();
    const bool same = SamePixels(whole, reference);
    EXPECT_TRUE(SamePixels(whole, reference));
    if (!same) whole.save(QString::fromStdString(script.stem().string() + ".actual.png"));
    EXPECT_TRUE(SamePixels(widget.Frame(), reference));
  }
}

// What the window is shown: the first frame whole, then after every step only
// the region the kept frame reports as changed. On every level, after a walk
// that meets walls, items and enemies, those pieces add up to the whole frame.

// Every box closed at once, every question cancelled: the walk goes on.
class CancellingDialogs final : public IDialogs {
 public:
  void ShowMessage(const std::string&) override {}
  bool InputQuery(const std::string&, const std::string&, std::string&) override { return false; }
  bool Confirm(const std::string&) override { return false; }
  void ShowException(const std::string&) override {}
};

// The hero's four steps.
const std::function<void(TVeskPerson&)> kSteps[] = {
    [](TVeskPerson& hero) { hero.MoveRight(); }, [](TVeskPerson& hero) { hero.MoveDown(); },
    [](TVeskPerson& hero) { hero.MoveLeft(); }, [](TVeskPerson& hero) { hero.MoveUp(); }};

// Refreshes the kept frame and copies onto `screen` only what it reports as
// changed, as the window is shown it; true when anything changed.
bool ShowChanges(SceneWidget& widget, QImage& screen) {
  const QRegion changed = widget.Refresh();
  QPainter painter(&screen);
  for (const QRect& rect : changed) painter.drawImage(rect, widget.Frame(), rect);
  return !changed.isEmpty();
}

TEST(LevelPictures, PiecesShownByChangedRegionsAddUpToTheWholeFrame) {
  std::vector<std::filesystem::path> scripts = LevelScripts();
  scripts.insert(scripts.begin(), std::filesystem::path());  // the start panel: no script at all
  for (const auto& script : scripts) {
    SCOPED_TRACE(script.empty() ? std::string("start panel") : script.filename().string());
    std::ifstream file(script);
    std::istringstream nothing;
    std::istream& in = script.empty() ? static_cast<std::istream&>(nothing) : file;
    std::ostringstream transcript, errors;
    Simulator simulator(in, transcript, errors, 7);
    ASSERT_EQ(simulator.Run(), Simulator::Ok) << errors.str();
    auto& form = const_cast<TForm1&>(*simulator.Form());
    ASSERT_TRUE(form.Vesk);
    PlatformServices& services = Services();
    CancellingDialogs dialogs;
    IDialogs& scripted = services.Dialogs();
    services.Install(&dialogs, &services.Keyboard(), &services.Clock(), &services.Timers(), &services.Window());
    NoInput input;
    SceneWidget widget(form, input);
    QImage screen = widget.Frame().copy();
    // Out and back along each axis, further each time.
    int shown = 0;
    for (int leg = 0; leg < 12 && form.Vesk; ++leg) {
      for (int step = 0; step < 2 + leg && form.Vesk; ++step) {
        {
          DeletionScope scope;
          kSteps[leg % 4](*form.Vesk);
        }
        shown += ShowChanges(widget, screen) ? 1 : 0;
        ASSERT_TRUE(SamePixels(screen, widget.RenderScene())) << "leg " << leg << ", step " << step;
      }
    }
    EXPECT_GT(shown, 0) << "no step changed anything, so the walk proves nothing";
    services.Install(&scripted, &services.Keyboard(), &services.Clock(), &services.Timers(), &services.Window());
  }
}

// ---- Pictures ----------------------------------------------------------------------------

QImage QtReading(const std::vector<unsigned char>& bytes) {
  return QImage::fromData(bytes.data(), static_cast<int>(bytes.size()), "BMP");
}

std::vector<unsigned char> FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The window reads the description's bitmaps itself; each must come out
// as Qt's own reader reads it.
TEST(Pictures, EveryBitmapOfTheLevelsReadsAsQtReadsIt) {
  std::set<int> depths;
  int read = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kSource / "levels/pictures")) {
    if (entry.path().extension() != ".bmp") continue;
    SCOPED_TRACE(entry.path().filename().string());
    const std::vector<unsigned char> bytes = FileBytes(entry.path());
    TPicture picture;
    ASSERT_TRUE(ReadBitmapHeader(bytes.data(), bytes.size(), picture));
    depths.insert(picture.BitsPerPixel);
    const QImage expected = QtReading(bytes);
    ASSERT_FALSE(expected.isNull());
    EXPECT_TRUE(SamePixels(SceneWidget::DecodePicture(picture), expected));
    ++read;
  }
  EXPECT_EQ(read, 50);
  EXPECT_EQ(depths, (std::set<int>{4, 8, 24}));
}

// A bitmap whose bytes do not hold what its header says is no picture; an
// unusual but whole one reads as Qt reads it.
TEST(Pictures, DamagedOrUnusualBitmaps) {
  const std::vector<unsigned char> whole = FileBytes(kSource / "levels/pictures/PicHero.bmp");
  ASSERT_GT(whole.size(), 200u);
  struct Case {
    const char* what;
    std::function<void(std::vector<unsigned char>&)> change;
    bool damaged;
  };
  const Case cases[] = {
      {"no pixels", [](std::vector<unsigned char>& b) { b.resize(54); }, true},
      {"half the pixels", [](std::vector<unsigned char>& b) { b.resize(b.size() / 2); }, true},
      {"one byte short", [](std::vector<unsigned char>& b) { b.pop_back(); }, true},
      {"pixels said to start past the end", [](std::vector<unsigned char>& b) { b[13] = 0x7F; }, true},
      {"a huge width", [](std::vector<unsigned char>& b) { b[21] = 0x7F; }, true},
      {"drawn top-down",
       [](std::vector<unsigned char>& b) {
         std::int32_t height = 0;
         std::memcpy(&height, &b[22], 4);
         height = -height;
         std::memcpy(&b[22], &height, 4);
       },
       false},
      {"not a bitmap", [](std::vector<unsigned char>& b) { b[0] = 'X'; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<unsigned char> bytes = whole;
    c.change(bytes);
    TPicture picture;
    picture.Data = bytes.data();
    picture.Size = bytes.size();
    const QImage actual = SceneWidget::DecodePicture(picture);
    if (c.damaged) {
      EXPECT_TRUE(actual.isNull());
      continue;
    }
    const QImage expected = QtReading(bytes);
    EXPECT_EQ(actual.isNull(), expected.isNull());
    if (!expected.isNull()) {
      EXPECT_TRUE(SamePixels(actual, expected));
    }
  }
}

// ---- The real game: from the start panel to a level and back ---------------------------

// Types the password and closes every message, as the player would.
class PasswordDialogs final : public IDialogs {
 public:
  explicit PasswordDialogs(std::string password) : password_(std::move(password)) {}
  void ShowMessage(const std::string&) override {}
  bool InputQuery(const std::string&, const std::string&, std::string& value) override {
    value = password_;
    return true;
  }
  bool Confirm(const std::string&) override { return false; }
  void ShowException(const std::string&) override {}

 private:
  std::string password_;
};

// The game as it starts, off the screen.
Form1Ptr StartedGame() {
  std::optional<LoadError> error;
  return TForm1::Create(Resources::Embedded(), error);
}

// Level 4, through the password its reference was drawn after.
void ToLevel4(QtBackend& backend, TForm1& form) {
  PasswordDialogs dialogs("NearlyHadIt");
  Services().Install(&dialogs, &backend, &backend, &backend, &backend);
  backend.LabelClicked(*form.PasswordLabel.get());
  backend.Install();
}

// The started game in a window of the Qt backend, for each test below.
class KeptFrameOfTheGame : public ::testing::Test {
 protected:
  void SetUp() override {
    backend.Install();
    form = StartedGame();
    ASSERT_TRUE(form);
    window_ = &backend.Attach(*form);
  }
  // The backend's own services again, whatever dialogs a test installed.
  void TearDown() override {
    if (!form) return;
    backend.Install();
    backend.Detach();
    form.reset();
  }

  QtBackend backend;
  Form1Ptr form;
  SceneWidget* window_ = nullptr;
};

TEST_F(KeptFrameOfTheGame, FollowsTheWholeWindowFromPanelToPanel) {
  SceneWidget& window = *window_;
  const QImage start = window.Frame();
  EXPECT_TRUE(SamePixels(start, window.RenderScene()));

  ToLevel4(backend, *form);
  const QImage reference(QString::fromStdString((kSource / "docs/levels/level4.png").string()));
  EXPECT_TRUE(SamePixels(window.Frame(), reference));

  // A few steps: the hero, the status bars and whatever he walks into.
  for (int i = 0; i < 6; ++i) {
    backend.Enter([&] { form->Vesk->MoveUp(); });
    EXPECT_TRUE(SamePixels(window.Frame(), window.RenderScene())) << "after step " << i;
  }
}

// Answers no box; the steps below open none.
class NoBoxes final : public IScriptedPlay {
 public:
  void Message(QMessageBox&) override { ADD_FAILURE() << "a message box opened"; }
  std::optional<std::string> Input(QInputDialog&) override {
    ADD_FAILURE() << "an input box opened";
    return std::nullopt;
  }
  bool Confirm(QMessageBox&) override {
    ADD_FAILURE() << "a confirmation opened";
    return false;
  }
  void Exception(const std::string& message) override { ADD_FAILURE() << message; }
};

// A script's frames may wait for the screen's next refresh and go out
// merged; whatever waited is on the screen once the script ends.
TEST_F(KeptFrameOfTheGame, ScriptedStepsAreAllShownWhenTheScriptEnds) {
  SceneWidget& window = *window_;
  ToLevel4(backend, *form);
  window.show();
  window.Refresh();

  NoBoxes play;
  backend.BeginScript(play);
  QRegion shown;
  for (int i = 0; i < 6; ++i) {
    backend.Enter([&] { form->Vesk->MoveUp(); });
    shown += window.Presented();
  }
  backend.EndScript();
  shown += window.Presented();
  EXPECT_FALSE(shown.isEmpty());
  EXPECT_TRUE(window.Refresh().isEmpty()) << "a change was left unshown";
  EXPECT_TRUE(SamePixels(window.Frame(), window.RenderScene()));
}

// Level 4 grown by a few thousand walls: the hero walks at random, now and
// then a wall near him moves or changes colour, and after every entry the
// frame shown in pieces, only where the kept frame found a change, is the
// whole drawing. A step in the open is followed from the hero alone.
TEST_F(KeptFrameOfTheGame, PiecesAddUpToTheWholeFrameOnAGrownLevel) {
  SceneWidget& window = *window_;
  ToLevel4(backend, *form);
  CancellingDialogs dialogs;
  Services().Install(&dialogs, &backend, &backend, &backend, &backend);
  TPanel& panel = *form->PnlBlueWorld;
  const std::size_t before = panel.ControlList().size();
  ASSERT_TRUE(AddExtraWalls(*form, panel, form->Vesk->BoundsRect(), 3000));
  std::vector<Ref<TShape>> walls;
  for (std::size_t i = before; i < panel.ControlList().size(); ++i)
    if (auto* wall = dynamic_cast<TShape*>(panel.ControlList()[i])) walls.emplace_back(wall);
  ASSERT_EQ(walls.size(), 3000u);

  QImage screen = window.Frame().copy();
  ASSERT_TRUE(SamePixels(screen, window.RenderScene()));
  const std::uint64_t described = window.WholeDescriptions();
  backend.Enter([&] { form->Vesk->MoveDown(); });
  window.Refresh();
  EXPECT_EQ(window.WholeDescriptions(), described) << "a step in the open described the whole scene";
  screen = window.Frame().copy();

  std::mt19937 random(18);
  auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  int shown = 0;
  for (int leg = 0; leg < 60 && form->Vesk; ++leg) {
    const int way = below(4), steps = 1 + below(8);
    for (int step = 0; step < steps && form->Vesk; ++step) {
      backend.Enter([&] {
        kSteps[way](*form->Vesk);
        TShape* wall = walls[static_cast<std::size_t>(below(static_cast<int>(walls.size())))].get();
        const TRect& hero = form->Vesk->BoundsRect();
        if (wall && below(4) == 0) wall->SetBounds(hero.Left + below(80) - 40, hero.Top + below(100) - 50, 3, 3);
        if (wall && below(4) == 0) wall->SetBrushColor(below(2) ? clRed : clLime);
      });
      shown += ShowChanges(window, screen) ? 1 : 0;
      ASSERT_TRUE(SamePixels(screen, window.RenderScene())) << "leg " << leg << ", step " << step;
    }
  }
  EXPECT_GT(shown, 100) << "too few entries changed anything for the walk to prove much";
}

// ---- Small scenes: one change at a time ------------------------------------------------

// A bottom-up 24-bit bitmap of 4 x 2 pixels, every pixel `colour` but the
// bottom-left one, which is `key` (the colour a transparent picture leaves out).
std::vector<unsigned char> Bitmap(QRgb colour, QRgb key) {
  const std::uint32_t c = colour & 0xFFFFFFu, k = key & 0xFFFFFFu;
  return Bitmap24(4, {k, c, c, c, c, c, c, c});
}

// A 240 x 140 window: a field panel with a wall, hatched spikes, labels, a
// picture and an inner panel; a status bar and an item list below it.
struct Scene {
  Scene() : redBytes(Bitmap(qRgb(200, 0, 0), qRgb(255, 0, 255))), blueBytes(Bitmap(qRgb(0, 0, 200), qRgb(0, 255, 0))) {
    ReadBitmapHeader(redBytes.data(), redBytes.size(), red);
    red.Id = "Red";
    ReadBitmapHeader(blueBytes.data(), blueBytes.size(), blue);
    blue.Id = "Blue";

    form = new TForm(nullptr);
    form->SetClientSize(240, 140);
    form->SetColor(clWhite);
    field = Add<TPanel>(form, 0, 0, 240, 100);
    field->SetBevelOuter(TBevelCut::bvNone);
    field->SetColor(RGBColor(10, 200, 30));
    wall = Add<TVeskWall>(field, 10, 10, 30, 20);
    wall->SetBrushColor(clMaroon);
    spikes = Add<TVeskSpikes>(field, 30, 20, 40, 30);  // over the wall
    hidden = Add<TVeskWall>(field, 10, 70, 20, 10);
    hidden->SetVisible(false);
    caption = Add<TLabel>(field, 20, 2, 100, 16);  // over the wall
    caption->SetCaption("Score 100");
    caption->SetTransparent(false);
    SetFontField(*caption, &TFont::Color, clBlack);
    wrapped = Add<TLabel>(field, 80, 40, 60, 13);
    wrapped->SetCaption("one two three four");
    wrapped->SetTransparent(true);
    wrapped->SetWordWrap(true);
    SetFontField(*wrapped, &TFont::Color, clBlue);
    picture = Add<TImage>(field, 190, 10, 4, 2);
    picture->SetPicture(&red);
    picture->SetAutoSize(false);
    picture->SetBounds(190, 10, 16, 8);
    inner = Add<TPanel>(field, 150, 30, 80, 50);
    inner->SetColor(clYellow);
    inner->SetBevelOuter(TBevelCut::bvLowered);
    innerLabel = Add<TLabel>(inner, 5, 5, 60, 16);
    innerLabel->SetCaption("Inside");
    innerLabel->SetTransparent(false);
    status = Add<TStatusBar>(form, 0, 100, 240, 20);
    status->SetPanels({{"Life: 5", 80}, {"Cash: 0", 80}, {"", 50}});
    list = Add<TListBox>(form, 0, 120, 200, 20);  // the window's colour beside it
    list->SetItems({"Stick"});
    widget = std::make_unique<SceneWidget>(*form, input);
  }
  ~Scene() {
    widget.reset();
    form->Destroy();
  }

  template <class T>
  T* Add(TWinControl* parent, int left, int top, int width, int height) {
    auto* control = new T(form);
    control->SetParent(parent);
    control->SetBounds(left, top, width, height);
    return control;
  }

  std::vector<unsigned char> redBytes, blueBytes;
  TPicture red, blue;
  NoInput input;
  TForm* form = nullptr;
  TPanel *field = nullptr, *inner = nullptr;
  TShape *wall = nullptr, *spikes = nullptr, *hidden = nullptr;
  TLabel *caption = nullptr, *wrapped = nullptr, *innerLabel = nullptr;
  TImage* picture = nullptr;
  TStatusBar* status = nullptr;
  TListBox* list = nullptr;
  std::unique_ptr<SceneWidget> widget;
};

struct Change {
  const char* what;
  std::function<void(Scene&)> apply;
  // Told by the changed controls alone: the kept frame follows them without
  // describing the whole scene again.
  bool alone = false;
};

const std::vector<Change>& Changes() {
  static const std::vector<Change> changes = {
      {"a shape moves", [](Scene& s) { s.wall->SetLeft(17); }, true},
      {"a shape moves under another", [](Scene& s) { s.wall->SetTop(25); }, true},
      {"a shape grows", [](Scene& s) { s.wall->SetWidth(60); }, true},
      // Below the label's bounds, under the lines its layout adds.
      {"a shape moves under a wrapped label's lower lines", [](Scene& s) { s.wall->SetBounds(82, 56, 50, 12); }, true},
      {"a shape is hidden", [](Scene& s) { s.spikes->SetVisible(false); }},
      {"a hidden shape is shown", [](Scene& s) { s.hidden->SetVisible(true); }},
      {"a brush colour", [](Scene& s) { s.wall->SetBrushColor(clRed); }, true},
      {"a brush turns to a hatch", [](Scene& s) { s.wall->SetBrushStyle(TBrushStyle::bsCross); }, true},
      {"a hatch turns solid", [](Scene& s) { s.spikes->SetBrushStyle(TBrushStyle::bsSolid); }, true},
      {"a pen colour", [](Scene& s) { s.wall->SetPenColor(clRed); }, true},
      {"a pen width", [](Scene& s) { s.spikes->SetPenWidth(3); }, true},
      {"a pen style", [](Scene& s) { s.spikes->SetPenStyle(TPenStyle::psClear); }, true},
      {"a figure", [](Scene& s) { s.wall->SetShape(TShapeType::stEllipse); }, true},
      {"a caption", [](Scene& s) { s.caption->SetCaption("Score 200"); }, true},
      {"a caption's colour", [](Scene& s) { SetFontField(*s.caption, &TFont::Color, clRed); }, true},
      {"a caption's size", [](Scene& s) { SetFontField(*s.caption, &TFont::Height, 16); }, true},
      {"a caption's weight", [](Scene& s) { SetFontField(*s.caption, &TFont::Bold, true); }, true},
      {"a caption's face", [](Scene& s) { SetFontField(*s.caption, &TFont::Name, "Tahoma"); }, true},
      {"a label turns transparent", [](Scene& s) { s.caption->SetTransparent(true); }, true},
      {"a label stops wrapping", [](Scene& s) { s.wrapped->SetWordWrap(false); }, true},
      {"a wrapped label narrows",
       [](Scene& s) {
         s.wrapped->SetWordWrap(true);
         s.wrapped->SetWidth(30);
       },
       true},
      {"a picture", [](Scene& s) { s.picture->SetPicture(&s.blue); }, true},
      {"a picture turns transparent", [](Scene& s) { s.picture->SetTransparent(true); }, true},
      {"a picture stretches", [](Scene& s) { s.picture->SetStretch(true); }, true},
      {"a picture is centred", [](Scene& s) { s.picture->SetCenter(true); }, true},
      {"the lower shape comes on top",
       [](Scene& s) {
         s.wall->SetParent(s.inner);
         s.wall->SetParent(s.field);
       }},
      {"a shape goes into the inner panel", [](Scene& s) { s.wall->SetParent(s.inner); }},
      {"a panel's colour shows under its opaque label", [](Scene& s) { s.inner->SetColor(clAqua); }},
      {"a panel moves with what it holds", [](Scene& s) { s.inner->SetLeft(140); }},
      {"a panel is hidden", [](Scene& s) { s.inner->SetVisible(false); }},
      {"a panel gets a border", [](Scene& s) { s.inner->SetBorderStyle(TBorderStyle::bsSingle); }},
      {"a panel's bevel", [](Scene& s) { s.inner->SetBevelOuter(TBevelCut::bvRaised); }},
      {"a child moves out of its panel's client area", [](Scene& s) { s.innerLabel->SetLeft(60); }, true},
      {"a status text", [](Scene& s) { s.status->SetPanelText(1, "Cash: 50"); }, true},
      {"the status bar's colour", [](Scene& s) { s.status->SetColor(clSkyBlue); }, true},
      {"the window's font, as the status bar shows it", [](Scene& s) { SetFontField(*s.form, &TFont::Color, clRed); }},
      {"the list's items", [](Scene& s) { s.list->SetItems({"Knife"}); }, true},
      {"the list's colour", [](Scene& s) { s.list->SetColor(clYellow); }, true},
      {"the list's font", [](Scene& s) { SetFontField(*s.list, &TFont::Color, clRed); }, true},
      {"a shape moves away and back while a caption changes",
       [](Scene& s) {
         s.wall->SetLeft(100);
         s.caption->SetCaption("Score 300");
         s.wall->SetLeft(10);
       },
       true},
      {"the list's rows", [](Scene& s) { s.list->SetItemHeight(18); }, true},
      {"the list's bevel", [](Scene& s) { s.list->SetBevelKind(TBevelKind::bkFlat); }, true},
      {"the status bar's panels",
       [](Scene& s) {
         s.status->SetPanels({{"Life: 4", 60}});
       },
       true},
      {"a wrapped label stops sizing itself", [](Scene& s) { s.wrapped->SetAutoSize(false); }, true},
      {"a shape appears", [](Scene& s) { s.Add<TVeskWall>(s.field, 100, 70, 10, 10); }},
      // Whatever a case destroys, no later case touches.
      {"a label is destroyed", [](Scene& s) { s.caption->Destroy(); }},
      {"a shape appears where one went",
       [](Scene& s) {
         s.wall->Destroy();
         s.Add<TVeskWall>(s.field, 12, 12, 30, 20);
       }},
      {"a shape is destroyed", [](Scene& s) { s.spikes->Destroy(); }},
      {"a picture changes and is destroyed",
       [](Scene& s) {
         s.picture->SetPicture(&s.blue);
         s.picture->Destroy();
       }},
      {"the window's colour", [](Scene& s) { s.form->SetColor(clBlack); }},
      {"the window's size", [](Scene& s) { s.form->SetClientSize(250, 150); }},
  };
  return changes;
}

// Makes one change to a kept frame and holds the frame then against a whole
// drawing; `alone`: followed without describing the whole scene again.
void CheckChange(Scene& scene, const std::function<void()>& apply, bool alone) {
  const QImage before = scene.widget->Frame().copy();
  ASSERT_TRUE(SamePixels(before, scene.widget->RenderScene()));
  const std::uint64_t described = scene.widget->WholeDescriptions();
  apply();
  const QImage whole = scene.widget->RenderScene();
  if (SamePixels(before, whole)) {
    ADD_FAILURE() << "the change does not show, so the case proves nothing";
    return;
  }
  EXPECT_TRUE(SamePixels(scene.widget->Frame(), whole));
  if (alone) {
    EXPECT_EQ(scene.widget->WholeDescriptions(), described) << "the whole scene was described";
  }
}

TEST(KeptFrame, EqualsAWholeDrawingAfterEachKindOfChange) {
  for (const Change& change : Changes()) {
    SCOPED_TRACE(change.what);
    Scene scene;
    CheckChange(
        scene, [&] { change.apply(scene); }, change.alone);
  }
}

// Every property the drawing reads, written by name as the loader writes it,
// reaches the kept frame; those of a control holding nothing, through that
// control alone.
struct NamedChange {
  const char* property;
  std::function<TObject&(Scene&)> of;
  std::function<PropValue(Scene&)> value;
  bool alone;
};

PropValue Number(std::int64_t value) {
  PropValue v;
  v.integer = value;
  return v;
}
PropValue Truth(bool value) {
  PropValue v;
  v.boolean = value;
  return v;
}
template <class E>
PropValue Choice(E value) {
  return Number(static_cast<std::int64_t>(value));
}

TEST(KeptFrame, EqualsAWholeDrawingAfterEachDrawnPropertyWrittenByName) {
  const auto wall = [](Scene& s) -> TObject& { return *s.wall; };
  const auto spikes = [](Scene& s) -> TObject& { return *s.spikes; };
  const auto picture = [](Scene& s) -> TObject& { return *s.picture; };
  const auto caption = [](Scene& s) -> TObject& { return *s.caption; };
  const auto wrapped = [](Scene& s) -> TObject& { return *s.wrapped; };
  const auto inner = [](Scene& s) -> TObject& { return *s.inner; };
  const auto status = [](Scene& s) -> TObject& { return *s.status; };
  const auto list = [](Scene& s) -> TObject& { return *s.list; };
  const auto form = [](Scene& s) -> TObject& { return *s.form; };
  const auto is = [](PropValue value) { return [value](Scene&) { return value; }; };
  PropValue rect, text, bold, panels;
  rect.numbers = {12, 30, 40, 10};
  text.text = "Tahoma";
  bold.list = {"fsBold"};
  panels.panels = {{"Life: 3", 70}};
  const std::vector<NamedChange> changes = {
      {"Left", wall, is(Number(60)), true},
      {"Top", wall, is(Number(40)), true},
      {"Width", wall, is(Number(50)), true},
      {"Height", wall, is(Number(5)), true},
      {"rect", wall, is(rect), true},
      {"Brush.Color", wall, is(Number(clRed)), true},
      {"Brush.Style", wall, is(Choice(TBrushStyle::bsCross)), true},
      {"Pen.Color", wall, is(Number(clRed)), true},
      {"Pen.Style", spikes, is(Choice(TPenStyle::psClear)), true},
      {"Pen.Width", spikes, is(Number(3)), true},
      {"Shape", wall, is(Choice(TShapeType::stEllipse)), true},
      {"Visible", wall, is(Truth(false)), false},
      {"Picture", picture,
       [](Scene& s) {
         PropValue v;
         v.picture = &s.blue;
         return v;
       },
       true},
      {"Transparent", picture, is(Truth(true)), true},
      {"Stretch", picture, is(Truth(true)), true},
      {"Center", picture, is(Truth(true)), true},
      {"Caption", caption,
       [](Scene&) {
         PropValue v;
         v.text = "Score 900";
         return v;
       },
       true},
      {"Transparent", caption, is(Truth(true)), true},
      {"Font.Name", caption, is(text), true},
      {"Font.Height", caption, is(Number(16)), true},
      {"Font.Color", caption, is(Number(clRed)), true},
      {"Font.Style", caption, is(bold), true},
      {"WordWrap", wrapped, is(Truth(false)), true},
      {"AutoSize", wrapped, is(Truth(false)), true},
      {"Color", inner, is(Number(clAqua)), false},
      {"BorderStyle", inner, is(Choice(TBorderStyle::bsSingle)), false},
      {"BevelOuter", inner, is(Choice(TBevelCut::bvRaised)), false},
      {"Color", status, is(Number(clSkyBlue)), true},
      {"Panels", status, is(panels), true},
      {"Color", list, is(Number(clYellow)), true},
      {"ItemHeight", list, is(Number(18)), true},
      {"BorderStyle", list, is(Choice(TBorderStyle::bsNone)), true},
      {"BevelKind", list, is(Choice(TBevelKind::bkFlat)), true},
      {"Font.Color", list, is(Number(clRed)), true},
      {"Color", form, is(Number(clBlack)), false},
      {"Font.Color", form, is(Number(clRed)), false},
  };
  for (const NamedChange& change : changes) {
    Scene scene;
    TObject& object = change.of(scene);
    SCOPED_TRACE(std::string(object.ClassName()) + "." + change.property);
    const PropertyInfo* property = object.Properties().Find(change.property);
    ASSERT_TRUE(property);
    CheckChange(
        scene, [&] { property->write(object, change.value(scene)); }, change.alone);
  }
}

TEST(KeptFrame, FollowsOneChangeAfterAnother) {
  Scene scene;
  for (const Change& change : Changes()) {
    SCOPED_TRACE(change.what);
    change.apply(scene);
    EXPECT_TRUE(SamePixels(scene.widget->Frame(), scene.widget->RenderScene()));
  }
}

TEST(KeptFrame, StaysAsItIsWhenNothingChanged) {
  Scene scene;
  const QImage first = scene.widget->Frame().copy();
  const QImage& again = scene.widget->Frame();
  EXPECT_TRUE(SamePixels(again, first));
  EXPECT_TRUE(SamePixels(again, scene.widget->RenderScene()));
}

// Small rectangles are written straight into an image; on any other paint
// device the painter fills them. Both must give the same pixels, inside
// panels, at their edges and after every kind of change.
::testing::AssertionResult SameAsPaintedOnAPixmap(SceneWidget& widget) {
  const QImage direct = widget.RenderScene();
  QPixmap pixmap(direct.size());
  {
    QPainter painter(&pixmap);
    widget.PaintScene(painter);
  }
  return SamePixels(pixmap.toImage(), direct);
}

TEST(DirectFill, DrawsWhatThePainterDraws) {
  Scene scene;
  EXPECT_TRUE(SameAsPaintedOnAPixmap(*scene.widget));
  // Walls cut by the edges of the panel they lie in.
  scene.Add<TVeskWall>(scene.inner, 70, 40, 30, 30);
  scene.Add<TVeskWall>(scene.inner, -5, -5, 12, 12);
  scene.Add<TVeskWall>(scene.field, 230, 90, 40, 40);
  EXPECT_TRUE(SameAsPaintedOnAPixmap(*scene.widget));
  for (const Change& change : Changes()) {
    SCOPED_TRACE(change.what);
    change.apply(scene);
    EXPECT_TRUE(SameAsPaintedOnAPixmap(*scene.widget));
  }
  for (const auto& script : LevelScripts()) {
    SCOPED_TRACE(script.filename().string());
    std::ifstream in(script);
    std::ostringstream transcript, errors;
    Simulator simulator(in, transcript, errors, std::nullopt);
    ASSERT_EQ(simulator.Run(), Simulator::Ok) << errors.str();
    NoInput input;
    SceneWidget widget(const_cast<TForm1&>(*simulator.Form()), input);
    EXPECT_TRUE(SameAsPaintedOnAPixmap(widget));
  }
}

}  // namespace
}  // namespace vesk
