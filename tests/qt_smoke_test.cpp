// The Qt window on Qt's offscreen platform: what it draws, pixel by pixel,
// and how it turns keys, clicks, activation and timers into calls on the model.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QFocusEvent>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "BitmapBytes.h"
#include "FontField.h"
#include "OffscreenApplication.h"
#include "game/Unit1.h"
#include "kit/VeskSpikes.h"
#include "kit/VeskTrigger.h"
#include "kit/VeskWall.h"
#include "levels/Resources.h"
#include "platform/qt/QtBackend.h"
#include "platform/qt/SceneWidget.h"
#include "script/ObjectLines.h"
#include "script/Recorder.h"
#include "tools/sim/Simulator.h"

namespace vesk {
namespace {

// Widgets can't be made without a QApplication, and this only checks that one exists; it doesn't
// make one. ASSERT_ macros return from the function they stand in, so a helper that uses them has
// to return void.
void App() { ASSERT_NE(QApplication::instance(), nullptr); }

QColor Rgb(int r, int g, int b) { return QColor(r, g, b); }

// QColor's == compares the colour model as well as the components, so both sides of a comparison
// need to be RGB colours. A QColor built from a QRgb is opaque whatever alpha the pixel had.
QColor PixelAt(const QImage& image, int x, int y) { return QColor(image.pixel(x, y)).toRgb(); }

::testing::AssertionResult SameColor(const QColor& actual, const QColor& expected) {
  // rgb() packs eight bits per channel and reports alpha as opaque, so only red, green and blue
  // decide the match.
  if (actual.rgb() == expected.rgb()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "colour " << actual.red() << "," << actual.green() << "," << actual.blue()
                                       << " is not " << expected.red() << "," << expected.green() << ","
                                       << expected.blue();
}

// ---- The whole game window ---------------------------------------------------------

class GameWindow : public ::testing::Test {
 protected:
  // The order matters: the backend is installed before the form and its timers are created, and
  // Attach needs the finished form to make a window for it.
  void SetUp() override {
    App();
    backend.Install();
    std::optional<LoadError> error;
    form = TForm1::Create(Resources::Embedded(), error);
    // Create returns an empty pointer on failure and puts the reason in `error`; the test then
    // stops here with that reason as its message.
    ASSERT_TRUE(form) << (error ? error->ToString() : std::string());
    window = &backend.Attach(*form);
  }
  // Reverse of SetUp: the window and the timers refer to the form, so the backend lets go of it
  // before the form is destroyed.
  void TearDown() override {
    backend.Detach();
    form.reset();
  }

  // grab() renders the widget even if it was never shown, so most tests here need no show(). The
  // fixed 32-bit format gives pixel() the same plain RGB values in every test.
  QImage Shot() { return window->grab().toImage().convertToFormat(QImage::Format_RGB32); }

  // Client coordinates of a point given in the start panel's coordinates.
  QPoint OnStartPanel(int x, int y) const { return QPoint(form->PnlStart->Left() + x, form->PnlStart->Top() + y); }

  // True when nothing but the start panel itself lies at the client point.
  bool OnlyPanelAt(QPoint client) const {
    // ControlAt answers with a control pointer of the base type, hence the cast before comparing
    // addresses. A control lying over the panel at that point makes this false.
    return SceneWidget::ControlAt(*form, client) == static_cast<const TControl*>(form->PnlStart.get());
  }

  QtBackend backend;
  Form1Ptr form;
  // Borrowed from the backend, which hands it out in Attach; the fixture never deletes it, and it
  // isn't used after Detach.
  SceneWidget* window = nullptr;
};

const QColor kStartPanel = Rgb(255, 213, 170);
const QColor kSkyBlue = Rgb(166, 202, 240);

TEST_F(GameWindow, HasTheFormsClientSizeAndCaption) {
  EXPECT_EQ(window->width(), 693);
  EXPECT_EQ(window->height(), 700);
  EXPECT_EQ(window->windowTitle().toStdString(), form->Caption);
  EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("VeskGame 0.9 (5 levels)")));
}

TEST_F(GameWindow, StartPanelShowsItsColourWhereNothingLies) {
  const QImage shot = Shot();
  ASSERT_EQ(shot.size(), QSize(693, 700));
  const QPoint empty = OnStartPanel(300, 500);
  // Checked before the colour, so that a control moved over this point fails as a layout change
  // and not as a wrong colour.
  ASSERT_TRUE(OnlyPanelAt(empty));
  EXPECT_TRUE(SameColor(PixelAt(shot, empty.x(), empty.y()), kStartPanel));
}

// Decodes the picture's own bytes with Qt's BMP reader and compares them with the window, pixel
// for pixel. Where the bitmap has its transparent colour, the panel has to show through.
TEST_F(GameWindow, TitlePictureIsDrawnWithItsBackgroundTransparent) {
  const TImage* title = form->Image1;
  ASSERT_TRUE(title && title->Picture());
  const TPicture& picture = *title->Picture();
  const QImage bitmap =
      QImage::fromData(picture.Data, static_cast<int>(picture.Size), "BMP").convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(bitmap.isNull());
  // The bottom-left pixel names the transparent colour. QImage counts rows from the top, so that
  // pixel is in row height - 1.
  const QRgb transparent = bitmap.pixel(0, bitmap.height() - 1);
  const QImage shot = Shot();
  const QPoint origin = OnStartPanel(title->Left(), title->Top());

  // The two counts guard against an empty pass: if the title were covered or had no transparent
  // pixels, the loop would compare nothing and still succeed.
  int opaqueChecked = 0;
  int transparentChecked = 0;
  // Every third pixel in both directions, about one in nine, is enough to catch a shifted, flipped
  // or missing picture.
  for (int y = 0; y < bitmap.height(); y += 3) {
    for (int x = 0; x < bitmap.width(); x += 3) {
      const QPoint client = origin + QPoint(x, y);
      if (SceneWidget::ControlAt(*form, client) != static_cast<const TControl*>(title)) continue;  // covered
      const QColor seen = PixelAt(shot, client.x(), client.y());
      if (bitmap.pixel(x, y) == transparent) {
        EXPECT_TRUE(SameColor(seen, kStartPanel)) << "transparent pixel " << x << "," << y;
        ++transparentChecked;
      } else {
        EXPECT_TRUE(SameColor(seen, QColor(bitmap.pixel(x, y)))) << "picture pixel " << x << "," << y;
        // A picture pixel that happens to have the panel's colour would match even if nothing were
        // drawn, so it doesn't count as evidence.
        if (QColor(bitmap.pixel(x, y)) != kStartPanel) ++opaqueChecked;
      }
    }
  }
  EXPECT_GT(opaqueChecked, 100);
  EXPECT_GT(transparentChecked, 10);
}

TEST_F(GameWindow, StatusBarRowIsSkyBlue) {
  const QImage shot = Shot();
  // The row halfway down the bar, away from its upper and lower edges.
  const int row = form->StatusBar1->Top() + form->StatusBar1->Height() / 2;
  int blue = 0;
  for (int x = 0; x < shot.width(); ++x)
    if (PixelAt(shot, x, row) == kSkyBlue) ++blue;
  // Mostly blue, between the panels' frames and texts.
  EXPECT_GT(blue, shot.width() / 3);
}

// Takes a picture before and after a move and looks at the strip the hero has left. Each pixel
// there must have gone back to the panel's colour, so no trace of the old position stays behind.
TEST_F(GameWindow, AHeroThatMovesLeavesThePanelColourBehind) {
  TVesk* hero = form->Vesk;
  ASSERT_TRUE(hero);
  // Out from under the item list first.
  for (int i = 0; i < 10; ++i) backend.Enter([&] { hero->MoveLeft(); });
  const QRect before(OnStartPanel(hero->Left(), hero->Top()), QSize(hero->Width(), hero->Height()));
  // Pins the starting point: if the hero's start or step changes, the test stops here instead of
  // comparing some other stretch of the panel.
  ASSERT_EQ(hero->Left(), 502);
  const QImage first = Shot();

  for (int i = 0; i < 4; ++i) backend.Enter([&] { hero->MoveLeft(); });
  const QRect after(OnStartPanel(hero->Left(), hero->Top()), QSize(hero->Width(), hero->Height()));
  ASSERT_LT(after.left(), before.left());
  const QImage second = Shot();

  int left = 0;
  int heroPixelsThere = 0;
  for (int y = before.top(); y <= before.bottom(); ++y) {
    for (int x = before.left(); x <= before.right(); ++x) {
      const QPoint p(x, y);
      // Skips points the hero still covers after the short move and points where another control
      // lies. ControlAt sees the form as it is now, after the move, so the vacated strip counts as
      // bare panel.
      if (after.contains(p) || !OnlyPanelAt(p)) continue;
      ++left;
      if (PixelAt(first, x, y) != kStartPanel) ++heroPixelsThere;
      EXPECT_TRUE(SameColor(PixelAt(second, x, y), kStartPanel)) << "at " << x << "," << y;
    }
  }
  EXPECT_GT(left, 200);
  EXPECT_GT(heroPixelsThere, 20);  // the hero really was drawn there before
}

// Counts paint events around two entries into the model: one that leaves everything as it was and
// one that moves the hero. Only the second may cause a paint.
TEST_F(GameWindow, RepaintsAfterAnEntryThatChangedSomethingAndOnlyThen) {
  struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) ++paints;
      // False passes the event on, so the window still paints as usual while it is being counted.
      return false;
    }
  } counter;
  window->installEventFilter(&counter);
  window->show();
  QApplication::processEvents();
  // A second round handles events that were posted while the first was running, so the count has
  // settled before it is taken as the baseline.
  QApplication::processEvents();
  const int shown = counter.paints;
  EXPECT_GT(shown, 0);

  // A tick of the game clock with no key down changes nothing.
  backend.Enter([&] { form->ControlTimer->Fire(); });
  QApplication::processEvents();
  EXPECT_EQ(counter.paints, shown);

  backend.Enter([&] { form->Vesk->MoveLeft(); });
  QApplication::processEvents();
  EXPECT_GT(counter.paints, shown);
  // The counter is a local of this test, while the window lives on until TearDown.
  window->removeEventFilter(&counter);
}

TEST_F(GameWindow, GainingOrLosingTheFocusRepaintsNothing) {
  int paints = 0;
  // The observer's two arguments don't matter here; only the number of calls does.
  window->SetPaintObserver([&](auto, auto) { ++paints; });
  window->show();
  QApplication::processEvents();
  QApplication::processEvents();
  const int shown = paints;
  ASSERT_GT(shown, 0);
  for (const QEvent::Type type : {QEvent::FocusIn, QEvent::FocusOut, QEvent::FocusIn}) {
    QFocusEvent event(type, Qt::ActiveWindowFocusReason);
    // sendEvent delivers straight to the widget, so the result doesn't depend on whether the
    // offscreen platform really moves the focus.
    QApplication::sendEvent(window, &event);
    QApplication::processEvents();
  }
  EXPECT_EQ(paints, shown);
  // The observer holds a reference to the local `paints`, so it has to be taken off before the
  // test returns.
  window->SetPaintObserver(nullptr);
}

TEST_F(GameWindow, TheTaskForAfterTheFirstPaintRunsOnceFromTheLoopWhenThatPaintIsDone) {
  int paints = 0;
  int ranAfterPaints = -1;  // paints seen when the task ran
  int runs = 0;
  bool ranBeforeFirstPaintEnded = false;
  window->SetPaintObserver([&](auto, auto) {
    // Samples `runs` at the first paint only. If the task had been called directly from within the
    // paint ahead of the observer, `runs` would already be 1 here.
    if (++paints == 1) ranBeforeFirstPaintEnded = runs > 0;
  });
  window->AfterFirstPaint([&] {
    ++runs;
    ranAfterPaints = paints;
  });
  // Runs the event loop while the window is still hidden: the task must wait for a paint, not just
  // for the next turn of the loop.
  QApplication::processEvents();
  EXPECT_EQ(runs, 0);  // nothing painted yet
  window->show();
  QApplication::processEvents();
  QApplication::processEvents();
  ASSERT_GT(paints, 0);
  EXPECT_FALSE(ranBeforeFirstPaintEnded);
  EXPECT_EQ(runs, 1);
  EXPECT_GE(ranAfterPaints, 1);
  // Forces another paint, to show that the task is dropped after its one run and not called after
  // each paint.
  window->repaint();
  QApplication::processEvents();
  EXPECT_EQ(runs, 1);
  window->SetPaintObserver(nullptr);
}

// One Qt timer serves all the form's timers: the scheduler knows what is due next, and the Qt
// timer is active only while something is due.
TEST_F(GameWindow, TheWindowTakesOverTheFormsTimers) {
  const QTimer& clock = backend.ClockTimer();
  const Scheduler& timers = backend.TimerScheduler();
  // The game clock runs from the start, due one interval on; the ghosts' clocks are off.
  EXPECT_EQ(clock.timerType(), Qt::PreciseTimer);
  EXPECT_TRUE(clock.isActive());
  ASSERT_TRUE(timers.NextDue());
  // The game clock's interval is 91 ms, so with Now() at 1000 the next tick is due at 1091.
  EXPECT_EQ(*timers.NextDue(), timers.Now() + 91);
  EXPECT_FALSE(form->GhostTimer->Enabled());

  // Losing the activation stops the game clock, and with it the Qt timer;
  // regaining it starts the interval again.
  backend.WindowActivationChanged(false);
  EXPECT_FALSE(form->ControlTimer->Enabled());
  EXPECT_FALSE(timers.NextDue());
  EXPECT_FALSE(clock.isActive());
  backend.WindowActivationChanged(true);
  EXPECT_TRUE(clock.isActive());
  ASSERT_TRUE(timers.NextDue());
  // A full interval from now, not the rest of the one that was cut off by losing the activation.
  EXPECT_EQ(*timers.NextDue(), timers.Now() + 91);
}

// Opens a modal box for real and lets time pass. The ghost has to move on meanwhile, and the game
// clock must not tick until the box is closed.
TEST_F(GameWindow, TheGhostClockRunsWhileABoxIsOpenAndTheGameClockDoesNot) {
  // Level 3's ghost chases the hero; here ten times a second.
  backend.Enter([&] {
    form->GhostTimer->SetInterval(100);
    form->GhostTimer->SetEnabled(true);
  });
  const int ghostLeft = form->Ghost->Left();
  int ticksInBox = 0;
  // Replaces the game's own handler with a counter, so that even one tick during the box would be
  // noticed.
  form->ControlTimer->OnTimer = TNotifyEvent("Count", [&](TObject*) { ++ticksInBox; });
  // The box closes itself after 350 ms of real time.
  QTimer::singleShot(350, [] {
    if (QWidget* box = QApplication::activeModalWidget()) box->close();
  });
  backend.Enter([&] { backend.ShowMessage("open"); });
  EXPECT_EQ(ticksInBox, 0);
  // At 100 ms a tick, 350 ms has room for three moves; asking for two leaves slack for a slow
  // machine. The absolute value accepts a ghost that goes either way.
  EXPECT_GE(std::abs(form->Ghost->Left() - ghostLeft), 20);  // two moves of 10 pixels at least
  // The game clock starts its interval again as the box closes.
  EXPECT_TRUE(form->ControlTimer->Enabled());
  ASSERT_TRUE(backend.TimerScheduler().NextDue());
  // An upper bound rather than an exact value: the restarted interval may already have partly run
  // by the time it is read.
  EXPECT_LE(*backend.TimerScheduler().NextDue(), backend.TimerScheduler().Now() + 91);
}

// A game played on the window, recorded as it goes, then played by vesk-sim:
// taps, a held key with a repeat, the activation going and coming, boxes
// cancelled, answered and left open while the timers run, the ghost on
// level 3. vesk-sim must reach what the window shows.
TEST_F(GameWindow, ARecordingOfTheWindowPlaysInVeskSimToTheSameState) {
  std::ostringstream recording;
  // The recorder gets the backend's seed, and the simulator below gets the same one, so both games
  // draw the same random numbers.
  Recorder recorder(recording, backend.SeedSeconds());
  backend.SetRecorder(&recorder);
  // Lets real time pass in an event loop of its own, so the timers tick and the boxes' delayed
  // answers arrive.
  auto run = [](int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
  };
  // Answers the box on top a while after it opened, as a player would.
  auto answerSoon = [](int milliseconds, std::function<void(QDialog&)> answer) {
    QTimer::singleShot(milliseconds, [answer] {
      if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) answer(*box);
    });
  };

  backend.WindowActivationChanged(true);
  run(150);
  backend.KeyDown(VK_LEFT, false);  // a tap: up again before the next tick
  backend.KeyUp(VK_LEFT, false);
  run(200);
  backend.KeyDown(VK_DOWN, false);
  run(250);
  // The same key again, marked as an auto-repeat, while it is still held down.
  backend.KeyDown(VK_DOWN, true);
  run(60);
  backend.KeyUp(VK_DOWN, false);
  run(100);
  backend.WindowActivationChanged(false);
  run(150);
  backend.WindowActivationChanged(true);
  run(100);

  answerSoon(200, [](QDialog& box) { box.reject(); });
  backend.LabelClicked(*form->PasswordLabel);
  run(100);
  // Answers two boxes in a row. The answer for the second is set up from within the first one's,
  // before accept() closes the first and the second can open.
  answerSoon(300, [&](QDialog& box) {
    // The cast relies on the password prompt being a QInputDialog; only that type has a text value
    // to fill in.
    static_cast<QInputDialog&>(box).setTextValue(QStringLiteral("DancingUnderSky"));
    // The congratulation that follows stays open 400 ms.
    answerSoon(400, [](QDialog& message) { message.accept(); });
    box.accept();
  });
  backend.LabelClicked(*form->PasswordLabel);
  ASSERT_EQ(form->PnlLev3->Visible(), true);
  run(2200);  // the ghost moves twice
  backend.KeyDown(VK_RIGHT, false);
  run(200);
  backend.KeyUp(VK_RIGHT, false);
  run(150);
  // Recording ends before the state is read, so the script covers exactly what led to the lines in
  // `shown`. Flush comes before the text is taken from the stream.
  backend.SetRecorder(nullptr);
  recorder.Flush();

  // The window's final state in the wording that the script's status and print commands give. The
  // order must match the commands appended below: status, Vesk, Ghost.
  std::vector<std::string> shown = StatusLines(*form);
  shown.push_back(ObjectLine(*form->Vesk));
  shown.push_back(ObjectLine(*form->Ghost));
  EXPECT_NE(form->Ghost->Left(), 567);  // it did move

  const std::string text = recording.str();
  // Makes sure the session really produced each kind of script line, so that equal end states mean
  // something. The leading newline ties a match to the start of a line; "boxwait " is left open
  // because its number varies from run to run.
  for (const char* used :
       {"\nkey Left\n", "\ntap Left\n", "\nhold Down\n", "\nrelease Down\n", "\ndeactivate\n", "\nactivate\n",
        "\ncancel\n", "\nreply DancingUnderSky\n", "\nboxwait ", "\nclick PasswordLabel\n"})
    EXPECT_NE(text.find(used), std::string::npos) << used << " missing in\n" << text;

  std::istringstream script(text + "status\nprint Vesk Ghost\n");
  std::ostringstream out, err;
  std::vector<std::string> simulated;
  {
    Simulator simulator(script, out, err, backend.SeedSeconds());
    ASSERT_EQ(simulator.Run(), Simulator::Ok) << err.str() << text;
  }
  // The simulator has played a game with its own set-up in between, so this window's backend is
  // put back in place before the fixture is torn down.
  backend.Install();
  std::istringstream lines(out.str());
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("input:", 0) != 0 && line.rfind("message:", 0) != 0) simulated.push_back(line);
  EXPECT_EQ(simulated, shown) << text;
}

// ---- Small scenes ---------------------------------------------------------------------

const QColor kGround = Rgb(10, 200, 30);
// The colour shapes are drawn in when a test sets none, for outline, filling and hatch alike.
const QColor kBlack = Rgb(0, 0, 0);

// Records what the window reports.
class RecordingInput final : public ISceneInput {
 public:
  void KeyDown(std::uint16_t key, bool autoRepeat) override { downs.push_back({key, autoRepeat}); }
  void KeyUp(std::uint16_t key, bool autoRepeat) override { ups.push_back({key, autoRepeat}); }
  void LabelClicked(TLabel& label) override { clicked.push_back(&label); }
  void WindowActivationChanged(bool) override {}
  // Each entry is the virtual key code and whether it was an auto-repeat, in the order of arrival.
  std::vector<std::pair<std::uint16_t, bool>> downs, ups;
  std::vector<TLabel*> clicked;
};

// A 200 x 100 window with one flat panel over it.
class SmallScene : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    form = new TForm(nullptr);
    form->SetClientSize(200, 100);
    // White below the green panel: a spot the panel failed to cover would show up as a colour no
    // test expects.
    form->SetColor(clWhite);
    panel = new TPanel(form);
    panel->SetParent(form);
    panel->SetBounds(0, 0, 200, 100);
    // Without its bevel the panel is one flat colour right up to the edges, so any other pixel
    // comes from the control under test.
    panel->SetBevelOuter(TBevelCut::bvNone);
    panel->SetColor(RGBColor(kGround.red(), kGround.green(), kGround.blue()));
    widget = std::make_unique<SceneWidget>(*form, input);
  }
  void TearDown() override {
    // The widget refers to the form and to `input`, so it goes before the form does.
    widget.reset();
    form->Destroy();
  }

  // Makes a control owned by the form and shown on the panel. The panel starts at 0,0, so the
  // given coordinates are also those of the rendered image. The pointer is borrowed; tests leave
  // the control to the form unless they destroy it themselves.
  template <class T>
  T* Add(int left, int top, int width, int height) {
    auto* control = new T(form);
    control->SetParent(panel);
    control->SetBounds(left, top, width, height);
    return control;
  }

  int CountColor(const QImage& image, const QRect& area, const QColor& color) const {
    int count = 0;
    // QRect's bottom() and right() are the last row and column inside it, hence <=. QRect(20, 20,
    // 10, 8) runs from 20 to 29 and from 20 to 27, which makes 80 pixels.
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x)
        if (PixelAt(image, x, y) == color) ++count;
    return count;
  }

  RecordingInput input;
  TForm* form = nullptr;
  TPanel* panel = nullptr;
  std::unique_ptr<SceneWidget> widget;
};

TEST_F(SmallScene, AWallCoversExactlyItsRectangle) {
  struct Case {
    int left, top, width, height;
  };
  // Walls one and two pixels thin in either direction, where an outline and a filling are easily
  // off by one, and one of ordinary shape.
  const Case cases[] = {{10, 10, 1, 30}, {20, 10, 30, 1}, {60, 10, 2, 50}, {70, 10, 25, 2}, {100, 20, 12, 9}};
  for (const Case& c : cases) {
    auto* wall = Add<TVeskWall>(c.left, c.top, c.width, c.height);
    const QImage image = widget->RenderScene();
    const QRect rect(c.left, c.top, c.width, c.height);
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    EXPECT_EQ(CountColor(image, rect, kBlack), c.width * c.height);
    // Nothing outside it: a one-pixel margin shows the panel.
    const QRect margin = rect.adjusted(-1, -1, 1, 1);
    // The same count with the margin included means no black fell outside. For the 12 x 9 wall
    // that is 108 black pixels among 14 x 11 = 154.
    EXPECT_EQ(CountColor(image, margin, kBlack), c.width * c.height);
    // Removed so that it can't add black to the next case's picture.
    wall->Destroy();
  }
}

TEST_F(SmallScene, OutlineOnlyWallLeavesItsInsideToWhatLiesBelow) {
  auto* wall = Add<TVeskWall>(20, 20, 10, 8);
  wall->SetBrushStyle(TBrushStyle::bsClear);
  const QImage image = widget->RenderScene();
  // Top and bottom rows of 10 pixels, and two sides of 8 - 2 = 6 so the corners aren't counted
  // twice: 32. With the 48 inside, that makes up all 80.
  EXPECT_EQ(CountColor(image, QRect(20, 20, 10, 8), kBlack), 2 * 10 + 2 * 6);
  EXPECT_EQ(CountColor(image, QRect(21, 21, 8, 6), kGround), 8 * 6);
}

TEST_F(SmallScene, HatchLiesOverTheGroundAndRunsOnAcrossNeighbours) {
  // Neither corner on the 8-pixel grid, and not on the same diagonal phase.
  auto* a = Add<TVeskSpikes>(13, 11, 21, 26);
  auto* b = Add<TVeskSpikes>(34, 11, 21, 26);
  // Without the outline only the hatch is left; a black border would break the count along the
  // diagonals.
  a->SetPenStyle(TPenStyle::psClear);
  b->SetPenStyle(TPenStyle::psClear);
  const QImage image = widget->RenderScene();
  const QRect both(13, 11, 42, 26);
  // A back-diagonal hatch: one line in every eight along x + y, the same
  // lines through both shapes, the ground in between.
  std::optional<int> phase;
  for (int y = both.top(); y <= both.bottom(); ++y) {
    int inRow = 0;
    for (int x = both.left(); x <= both.right(); ++x) {
      const QColor seen = PixelAt(image, x, y);
      // Exactly black or exactly ground: a blended shade would mean the lines were drawn with
      // smoothing.
      ASSERT_TRUE(seen == kBlack || seen == kGround) << x << "," << y;
      if (seen != kBlack) continue;
      ++inRow;
      // The first black pixel sets the phase and the rest must agree with it, so the test asks for
      // one common grid, not for a particular offset.
      if (!phase) phase = (x + y) % 8;
      EXPECT_EQ((x + y) % 8, *phase) << x << "," << y;
    }
    // A row is 42 pixels wide, and with one line in eight it holds 5 or 6 black pixels.
    EXPECT_GE(inRow, 5) << "row " << y;
  }
}

TEST_F(SmallScene, InvisibleControlsAreNotDrawn) {
  auto* trigger = Add<TVeskTrigger>(10, 10, 20, 20);
  // A trigger starts out invisible without being told to; the wall next to it is hidden
  // explicitly, so both ways are covered.
  ASSERT_FALSE(trigger->Visible());
  auto* wall = Add<TVeskWall>(40, 10, 20, 20);
  wall->SetVisible(false);
  const QImage image = widget->RenderScene();
  EXPECT_EQ(CountColor(image, QRect(0, 0, 200, 100), kGround), 200 * 100);
}

// A 24-bit bottom-up bitmap of 3 x 2 pixels: bottom row magenta, red,
// magenta; top row blue, magenta, blue.
std::vector<unsigned char> SmallBitmap() {
  constexpr std::uint32_t magenta = 0xFF00FF, red = 0xFF0000, blue = 0x0000FF;
  // Pixels are listed in the bitmap's own order, bottom row first, so the blue row ends up on top
  // of the screen.
  return Bitmap24(3, {magenta, red, magenta, blue, magenta, blue});
}

TEST_F(SmallScene, PicturesDrawTransparentStretchedOrAsTheyAre) {
  const std::vector<unsigned char> bytes = SmallBitmap();
  TPicture picture;
  ASSERT_TRUE(ReadBitmapHeader(bytes.data(), bytes.size(), picture));
  picture.Id = "Small";
  const QColor magenta = Rgb(255, 0, 255), red = Rgb(255, 0, 0), blue = Rgb(0, 0, 255);

  auto* plain = Add<TImage>(10, 10, 3, 2);
  plain->SetPicture(&picture);
  auto* clear = Add<TImage>(20, 10, 3, 2);
  clear->SetPicture(&picture);
  clear->SetTransparent(true);
  // 6 x 4 is exactly twice the picture's size, so each source pixel has a whole block to fill.
  auto* stretched = Add<TImage>(30, 10, 6, 4);
  stretched->SetPicture(&picture);
  stretched->SetStretch(true);
  stretched->SetTransparent(true);
  const QImage image = widget->RenderScene();

  // As it is: top row first on the screen.
  EXPECT_TRUE(SameColor(PixelAt(image, 10, 10), blue));
  EXPECT_TRUE(SameColor(PixelAt(image, 11, 10), magenta));
  EXPECT_TRUE(SameColor(PixelAt(image, 11, 11), red));
  EXPECT_TRUE(SameColor(PixelAt(image, 10, 11), magenta));
  // Transparent: the bottom-left colour shows the panel.
  EXPECT_TRUE(SameColor(PixelAt(image, 20, 10), blue));
  EXPECT_TRUE(SameColor(PixelAt(image, 21, 10), kGround));
  EXPECT_TRUE(SameColor(PixelAt(image, 21, 11), red));
  EXPECT_TRUE(SameColor(PixelAt(image, 22, 11), kGround));
  // Stretched twice: every pixel a 2 x 2 block, no blending.
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 6; ++x) {
      // x / 2 is the source column, and y < 2 means the top source row. At x = 3, y = 1 the column
      // is 1 in the top row, magenta, so the panel shows; at x = 2, y = 3 it is the red pixel of
      // the bottom row.
      const QColor expected = (y < 2) ? (x / 2 == 1 ? kGround : blue) : (x / 2 == 1 ? red : kGround);
      EXPECT_TRUE(SameColor(PixelAt(image, 30 + x, 10 + y), expected)) << x << "," << y;
    }
  }
}

TEST_F(SmallScene, NonTransparentLabelFillsWithItsParentsColour) {
  // The form is made black so that a label taking the form's colour instead of its direct parent's
  // would be told apart.
  form->SetColor(clBlack);
  auto* label = Add<TLabel>(10, 10, 60, 15);
  label->SetCaption("");
  label->SetTransparent(false);
  const QImage image = widget->RenderScene();
  EXPECT_EQ(CountColor(image, QRect(10, 10, 60, 15), kGround), 60 * 15);
}

TEST_F(SmallScene, LabelCaptionIsDrawnInItsColourWithinTheLabel) {
  auto* label = Add<TLabel>(10, 10, 120, 20);
  label->SetCaption("Hello World");
  label->SetTransparent(true);
  SetFontField(*label, &TFont::Color, clRed);
  SetFontField(*label, &TFont::Height, 13);
  SetFontField(*label, &TFont::Bold, true);
  const QImage image = widget->RenderScene();
  int red = 0;
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 200; ++x) {
      // Anything that isn't ground counts as ink, softened letter edges included, and must lie
      // within the label. Only pure red counts towards the text colour.
      if (PixelAt(image, x, y) == kGround) continue;
      EXPECT_TRUE(QRect(10, 10, 120, 20).contains(x, y)) << x << "," << y;
      if (PixelAt(image, x, y) == Rgb(255, 0, 0)) ++red;
    }
  }
  EXPECT_GT(red, 30);
}

TEST_F(SmallScene, WordWrappedLabelBreaksIntoLinesBelowEachOther) {
  auto* label = Add<TLabel>(10, 10, 40, 13);
  label->SetCaption("one two three four");
  label->SetTransparent(true);
  label->SetWordWrap(true);
  SetFontField(*label, &TFont::Color, clBlack);
  const QImage image = widget->RenderScene();
  // Auto-sized, it grows downwards: ink far below its first line, never right of it.
  EXPECT_GT(CountColor(image, QRect(10, 30, 40, 40), kBlack), 0);
  // The label is 40 wide and ends at x = 49; the check starts at 55 and runs to the window's right
  // edge.
  EXPECT_EQ(CountColor(image, QRect(55, 0, 145, 100), kBlack), 0);
}

TEST_F(SmallScene, ClicksGoToTheTopMostLabelWithAHandler) {
  auto* label = Add<TLabel>(20, 20, 60, 20);
  label->SetCaption("Click");
  label->OnClick = TNotifyEvent("Clicked", [](TObject*) {});
  auto* plain = Add<TLabel>(100, 20, 60, 20);
  plain->SetCaption("No handler");

  EXPECT_EQ(SceneWidget::ClickableLabelAt(*form, QPoint(30, 30)), label);
  // One pixel left of the label, which starts at x = 20.
  EXPECT_EQ(SceneWidget::ClickableLabelAt(*form, QPoint(19, 30)), nullptr);
  EXPECT_EQ(SceneWidget::ClickableLabelAt(*form, QPoint(110, 30)), nullptr);

  QMouseEvent press(QEvent::MouseButtonPress, QPointF(30, 30), QPointF(30, 30), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  // The release is one pixel away from the press, as with a real hand, and must still count as one
  // click.
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(31, 31), QPointF(31, 31), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(widget.get(), &press);
  QApplication::sendEvent(widget.get(), &release);
  ASSERT_EQ(input.clicked.size(), 1u);
  EXPECT_EQ(input.clicked[0], label);

  // A shape laid over the label takes the click; so does a hidden panel's absence.
  Add<TVeskWall>(25, 25, 10, 10);
  // The wall has no handler of its own, yet it hides the label: the topmost control decides, and
  // the search doesn't go on to what lies below.
  EXPECT_EQ(SceneWidget::ClickableLabelAt(*form, QPoint(30, 30)), nullptr);
  EXPECT_EQ(SceneWidget::ClickableLabelAt(*form, QPoint(50, 30)), label);
  panel->SetVisible(false);
  // The label itself is still set visible; its hidden parent alone takes it out of reach.
  EXPECT_EQ(SceneWidget::ClickableLabelAt(*form, QPoint(50, 30)), nullptr);
}

TEST_F(SmallScene, HandCursorShowsOverLabelsThatAskForIt) {
  auto* label = Add<TLabel>(20, 20, 60, 20);
  label->SetCaption("Menu");
  // No OnClick is set, so the cursor follows this setting alone and not whether the label can be
  // clicked.
  label->Cursor = TCursor::crHandPoint;
  auto move = [&](int x, int y) {
    QMouseEvent event(QEvent::MouseMove, QPointF(x, y), QPointF(x, y), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget.get(), &event);
  };
  move(30, 30);
  EXPECT_EQ(widget->cursor().shape(), Qt::PointingHandCursor);
  // Moving off the label has to bring the arrow back.
  move(150, 80);
  EXPECT_EQ(widget->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(SmallScene, KeysAreReportedAsVirtualKeyCodes) {
  struct Case {
    Qt::Key key;
    std::uint16_t code;
  };
  // Letters and digits have the codes of their ASCII capitals and figures, the arrows 37 to 40. A
  // key without a mapping gives 0.
  const Case cases[] = {{Qt::Key_Left, 37}, {Qt::Key_Up, 38}, {Qt::Key_Right, 39}, {Qt::Key_Down, 40},
                        {Qt::Key_A, 65},    {Qt::Key_D, 68},  {Qt::Key_S, 83},     {Qt::Key_W, 87},
                        {Qt::Key_Z, 90},    {Qt::Key_5, 53},  {Qt::Key_Space, 32}, {Qt::Key_Launch0, 0}};
  for (const Case& c : cases) {
    QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
    EXPECT_EQ(SceneWidget::VirtualKeyOf(press), c.code) << c.key;
  }
  // The last argument marks the press as an auto-repeat; the flag has to reach the input
  // unchanged.
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier, QString(), true);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Left, Qt::NoModifier);
  QApplication::sendEvent(widget.get(), &press);
  QApplication::sendEvent(widget.get(), &release);
  ASSERT_EQ(input.downs.size(), 1u);
  EXPECT_EQ(input.downs[0], std::make_pair(std::uint16_t{37}, true));
  ASSERT_EQ(input.ups.size(), 1u);
  EXPECT_EQ(input.ups[0], std::make_pair(std::uint16_t{37}, false));
}

// ---- The backend on a small form ----------------------------------------------------------

class SmallBackend : public ::testing::Test {
 protected:
  // The handlers only write down what they receive, so the tests can see what the backend passes
  // on. The timer gets its settings after Install and before Attach.
  void SetUp() override {
    App();
    backend.Install();
    form = new TForm(nullptr);
    form->SetClientSize(100, 100);
    form->OnKeyDown =
        TKeyEvent("FormKeyDown", [this](TObject*, std::uint16_t& key, std::uint32_t) { keys.push_back(key); });
    form->OnActivate = TNotifyEvent("FormActivate", [this](TObject*) { activations.push_back(true); });
    form->OnDeactivate = TNotifyEvent("FormDeactivate", [this](TObject*) { activations.push_back(false); });
    timer = new TTimer(form);
    timer->SetInterval(20);
    timer->OnTimer = TNotifyEvent("Tick", [this](TObject*) { ++ticks; });
    backend.Attach(*form);
  }
  void TearDown() override {
    backend.Detach();
    form->Destroy();
  }

  // Spins a real event loop for the given time, since the timers tick only while one is running.
  void RunEventLoop(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
  }

  QtBackend backend;
  TForm* form = nullptr;
  TTimer* timer = nullptr;
  std::vector<std::uint16_t> keys;
  // True for each activation, false for each deactivation, in order.
  std::vector<bool> activations;
  int ticks = 0;
};

TEST_F(SmallBackend, KeyStateIsDownNowOrPressedSinceTheLastQuery) {
  EXPECT_EQ(backend.GetAsyncKeyState(37), 0);
  // Held: non-zero on every query.
  backend.KeyDown(37, false);
  EXPECT_NE(backend.GetAsyncKeyState(37), 0);
  EXPECT_NE(backend.GetAsyncKeyState(37), 0);
  // A repeat's release does not let go of the key; the real release does.
  backend.KeyUp(37, true);
  EXPECT_NE(backend.GetAsyncKeyState(37), 0);
  backend.KeyUp(37, false);
  EXPECT_EQ(backend.GetAsyncKeyState(37), 0);
  // Tapped between two queries: once, then no more.
  backend.KeyDown(38, false);
  backend.KeyUp(38, false);
  EXPECT_NE(backend.GetAsyncKeyState(38), 0);
  EXPECT_EQ(backend.GetAsyncKeyState(38), 0);
  // Other keys are their own.
  EXPECT_EQ(backend.GetAsyncKeyState(39), 0);
  // Every key-down, repeats too, reaches the form's handler.
  EXPECT_EQ(keys, (std::vector<std::uint16_t>{37, 38}));
  // A repeat reaches the handler even for a key with no first press before it.
  backend.KeyDown(65, true);
  EXPECT_EQ(keys.back(), 65);
}

TEST_F(SmallBackend, LosingTheActivationLetsGoOfHeldKeys) {
  backend.KeyDown(40, false);
  // This query also uses up the pressed-since-last-query mark, so the zero below shows that the
  // held state itself was dropped.
  EXPECT_NE(backend.GetAsyncKeyState(40), 0);
  backend.WindowActivationChanged(false);
  EXPECT_EQ(backend.GetAsyncKeyState(40), 0);
  backend.WindowActivationChanged(true);
  EXPECT_EQ(activations, (std::vector<bool>{false, true}));
}

TEST_F(SmallBackend, TimersThatKeptTheirDefaultsRunFromTheStart) {
  // Detached so that the next Attach has to find the form's timers by itself.
  backend.Detach();
  // Otherwise this 20 ms timer would be due first and hide the other one's 1000 ms.
  timer->SetEnabled(false);
  new TTimer(form);  // enabled, 1000 ms, never told the backend
  backend.Attach(*form);
  ASSERT_TRUE(backend.TimerScheduler().NextDue());
  EXPECT_EQ(*backend.TimerScheduler().NextDue(), backend.TimerScheduler().Now() + 1000);
  EXPECT_TRUE(backend.ClockTimer().isActive());
}

TEST_F(SmallBackend, TimersFollowTheirSettingsAndTick) {
  const Scheduler& timers = backend.TimerScheduler();
  const QTimer& clock = backend.ClockTimer();
  ASSERT_TRUE(timers.NextDue());
  EXPECT_EQ(*timers.NextDue(), timers.Now() + 20);
  EXPECT_TRUE(clock.isActive());
  RunEventLoop(150);
  // 150 ms has room for seven ticks of 20 ms; three are enough, so a busy machine doesn't fail the
  // test.
  EXPECT_GE(ticks, 3);

  timer->SetEnabled(false);
  EXPECT_FALSE(clock.isActive());
  const int stopped = ticks;
  RunEventLoop(80);
  EXPECT_EQ(ticks, stopped);

  // A new interval must not start a timer that is switched off.
  timer->SetInterval(35);
  EXPECT_FALSE(clock.isActive());
  timer->SetEnabled(true);
  EXPECT_TRUE(clock.isActive());
  ASSERT_TRUE(timers.NextDue());
  EXPECT_EQ(*timers.NextDue(), timers.Now() + 35);
  // An interval of zero stops the timer though it stays enabled, which is why the interval of 10
  // below starts it again without another SetEnabled.
  timer->SetInterval(0);
  EXPECT_FALSE(clock.isActive());
  EXPECT_FALSE(timers.NextDue());

  timer->SetInterval(10);
  ASSERT_TRUE(timers.NextDue());
  // Destroying a running timer takes it off the schedule. The pointer is stale from here on;
  // TearDown goes through the form only.
  timer->Destroy();
  EXPECT_FALSE(timers.NextDue());
  EXPECT_FALSE(clock.isActive());
}

TEST_F(SmallBackend, ATimerThatDestroysItselfInItsTickStopsCleanly) {
  timer->OnTimer = TNotifyEvent("Tick", [this](TObject*) {
    ++ticks;
    // The timer goes away while its own handler is still running, so whatever called the handler
    // must not touch the timer afterwards.
    timer->Destroy();
  });
  // Long enough for six ticks at 20 ms, so a timer still on the schedule would push the count past
  // one.
  RunEventLoop(120);
  EXPECT_EQ(ticks, 1);
}

// Notes each box a script is asked to answer, and answers it.
class NotingPlay final : public IScriptedPlay {
 public:
  struct Seen {
    QPointer<QWidget> box;  // gone once the box is destroyed
    std::string title, text;
  };
  void Message(QMessageBox& box) override {
    seen.push_back({&box, box.windowTitle().toStdString(), box.text().toStdString()});
  }
  // Notes the prompt and the prefilled text together, so one string checks both. The returned text
  // takes the place of the player's answer.
  std::optional<std::string> Input(QInputDialog& box) override {
    seen.push_back(
        {&box, box.windowTitle().toStdString(), box.labelText().toStdString() + " | " + box.textValue().toStdString()});
    return "4";
  }
  bool Confirm(QMessageBox& box) override {
    seen.push_back({&box, box.windowTitle().toStdString(), box.text().toStdString()});
    return true;
  }
  void Exception(const std::string&) override {}
  std::vector<Seen> seen;
};

TEST_F(SmallBackend, AScriptsBoxesOfOneKindAreOneBoxShownWithEachOnesText) {
  NotingPlay play;
  // From here until EndScript the boxes go to `play` for their answers and don't wait for a user,
  // so `play` has to live at least that long.
  backend.BeginScript(play);
  std::string value = "1";
  backend.ShowMessage("first");
  EXPECT_TRUE(backend.InputQuery("Spikes", "How many?", value));
  EXPECT_TRUE(backend.Confirm("Sure?"));
  backend.ShowMessage("second");
  value = "2";
  EXPECT_TRUE(backend.InputQuery("Lock", "Which?", value));
  // The answer has replaced the "2" that was passed in as the starting text.
  EXPECT_EQ(value, "4");
  EXPECT_TRUE(backend.Confirm("Really?"));
  backend.EndScript();
  ASSERT_EQ(play.seen.size(), 6u);
  const std::vector<std::pair<std::string, std::string>> wanted = {{"VeskGame", "first"},  {"Spikes", "How many? | 1"},
                                                                   {"Confirm", "Sure?"},   {"VeskGame", "second"},
                                                                   {"Lock", "Which? | 2"}, {"Confirm", "Really?"}};
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    EXPECT_EQ(play.seen[i].title, wanted[i].first) << i;
    EXPECT_EQ(play.seen[i].text, wanted[i].second) << i;
  }
  // The calls went message, input, confirm, and then the same again, so entry i and entry i + 3
  // are of one kind: 0 and 3 are both messages.
  for (std::size_t i = 0; i < 3; ++i) {
    // The QPointer would be null had the box been deleted, so the boxes outlast the script.
    ASSERT_TRUE(play.seen[i].box) << i;
    EXPECT_EQ(play.seen[i].box, play.seen[i + 3].box) << i;
  }
  // Message and confirmation are both QMessageBoxes, yet each kind keeps a box of its own.
  EXPECT_NE(play.seen[0].box, play.seen[2].box);
  EXPECT_FALSE(play.seen[0].box->isVisible());
}

}  // namespace
}  // namespace vesk
