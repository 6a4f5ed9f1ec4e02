// What the window offers around the game, on Qt's offscreen platform: the
// whole-number scale, pause, the window's own keys, the password box's
// completions, gamepads (SDL's virtual joystick), and what is kept of a
// player between runs (settings, passwords, the score table).
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTimer>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "OffscreenApplication.h"
#include "app/Scores.h"
#include "app/Settings.h"
#include "game/Unit1.h"
#include "levels/Resources.h"
#include "platform/qt/Gamepad.h"
#include "platform/qt/QtBackend.h"
#include "platform/qt/SceneWidget.h"
#include "platform/qt/WindowControls.h"
#include "platform/qt/WindowScale.h"
#include "script/ObjectLines.h"
#include "script/Recorder.h"
#include "tools/sim/Simulator.h"

namespace vesk {
namespace {

// The size of the game's scene in its own pixels; the numbers expected in the scale tests below
// are worked out from it.
const QSize kScene(693, 700);

// Lets timers and queued events run for about this long. The quit is queued before exec(), which
// blocks until it comes.
void RunLoop(int milliseconds) {
  QEventLoop loop;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  loop.exec();
}

// ---- The scale ---------------------------------------------------------------------

TEST(WindowScale, TheDefaultIsTheLargestThatFitsUpToTheRoundedDesktopScale) {
  // `desktop` is the desktop's own scale factor. The answer is the smaller of that factor,
  // rounded, and the largest whole scale that fits, but at least 1. For 3840 x 2160 three scenes
  // fit in height (2100 of 2160): at 1.5 the factor rounds to 2 and wins, at 4 the fit of 3 wins.
  // In 600 x 400 not even one scene fits, and the scale is still 1.
  const struct {
    QSize available;
    double desktop;
    int scale;
  } cases[] = {
      {{1920, 1080}, 1, 1}, {{1920, 1080}, 1.25, 1}, {{1920, 1080}, 1.5, 1},  {{1920, 1080}, 2, 1},
      {{1920, 1080}, 3, 1}, {{3840, 2160}, 1, 1},    {{3840, 2160}, 1.25, 1}, {{3840, 2160}, 1.5, 2},
      {{3840, 2160}, 2, 2}, {{3840, 2160}, 3, 3},    {{3840, 2160}, 4, 3},    {{600, 400}, 2, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DefaultScale(kScene, c.available, c.desktop), c.scale) << c.available.width() << " at " << c.desktop;
  // 2079 x 2100 is exactly three scenes each way; one pixel less in width brings the scale down to
  // 2.
  EXPECT_EQ(LargestFittingScale(kScene, {2079, 2100}), 3);
  EXPECT_EQ(LargestFittingScale(kScene, {2078, 2100}), 2);
}

TEST(WindowScale, LogicalLengthsGiveTheDeviceLengthOrTheLeastThatCoversIt) {
  const struct {
    int device;
    double ratio;
    int logical;
  } cases[] = {{693, 1, 693},    {693, 1.5, 462}, {700, 1.5, 467}, {1400, 1.5, 933}, {700, 1.25, 560},
               {693, 1.25, 554}, {693, 2, 347},   {2100, 3, 700},  {700, 3, 234}};
  // 700 device pixels at 1.5 are 466.67 logical ones, so 467 are needed, which cover 701. 1400 at
  // 1.5 need no more than 933: these make 1399.5, which rounds to 1400. Rounding the quotient up
  // every time would give 934 there.
  for (const auto& c : cases) {
    const int logical = LogicalLength(c.device, c.ratio);
    EXPECT_EQ(logical, c.logical) << c.device << " at " << c.ratio;
    // Turns the logical length back into device pixels, rounding halves up. A result below
    // `device` would cut off the last row or column of the scene.
    EXPECT_GE(std::floor(logical * c.ratio + 0.5), c.device);
  }
}

TEST(WindowScale, PointsMapBackToTheScenePixelUnderThem) {
  WindowScale scale(kScene);
  // At scale 2 each scene pixel is a block of 2 x 2 device pixels, so 201.5, 39.9 lies in scene
  // pixel 100, 19: halves are dropped, not rounded.
  scale.SetScale(2);
  const QSize window(1386, 1400);
  EXPECT_EQ(scale.ToScene({0, 0}, window, 1), QPoint(0, 0));
  EXPECT_EQ(scale.ToScene({201.5, 39.9}, window, 1), QPoint(100, 19));
  EXPECT_EQ(scale.ToScene({134.4, 26.6}, window, 1.5), QPoint(100, 19));  // device 201.6, 39.9
  // The scene covers columns 0 to 1385, so 1386 is the first one outside it; -1, -1 is the answer
  // for a point that hits no scene pixel.
  EXPECT_EQ(scale.ToScene({1386, 10}, window, 1), QPoint(-1, -1));
  // Fullscreen on 1920 x 1080: k = 1, centred.
  scale.SetFilling(true);
  // Filling works out its own scale and leaves the 2 set above aside: 1400 rows would not fit in
  // 1080. The border is (1920 - 693) / 2 = 613 wide on the left and 190 high at the top.
  const QSize screen(1920, 1080);
  EXPECT_EQ(scale.SceneRect(screen), QRect(613, 190, 693, 700));
  EXPECT_EQ(scale.ToScene({613, 190}, screen, 1), QPoint(0, 0));
  EXPECT_EQ(scale.ToScene({612, 500}, screen, 1), QPoint(-1, -1));
  // A region moves by the same border as a point: 1 + 613 and 2 + 190, its size kept at scale 1.
  EXPECT_EQ(scale.ToWidget(QRegion(1, 2, 3, 4), screen, 1), QRegion(614, 192, 3, 4));
}

TEST(WindowScale, TheFrameIsShownAsWholeBlocksOnAPlainBorder) {
  // A tiny frame in which no two pixels have the same colour, so a pixel shown in the wrong place
  // cannot pass for the right one.
  QImage frame(5, 4, QImage::Format_RGB32);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) frame.setPixel(x, y, qRgb(x * 50, y * 60, 7));
  WindowScale scale(frame.size());
  for (const int k : {1, 2, 3}) {
    scale.SetScale(k);
    // One column and one row more than the frame needs leave a border to look at. The red fill
    // betrays a pixel that Present did not paint.
    QImage shown(frame.size() * k + QSize(1, 1), QImage::Format_RGB32);
    shown.fill(Qt::red);
    {
      // The painter has to be gone before the image is read and compared, hence the block around
      // these two lines.
      QPainter painter(&shown);
      scale.Present(painter, frame, shown.size(), 1, false);
    }
    // FastTransformation repeats the nearest pixel without blending, so the expected picture
    // consists of plain k x k blocks.
    EXPECT_EQ(shown.copy(0, 0, 5 * k, 4 * k),
              frame.scaled(frame.size() * k, Qt::IgnoreAspectRatio, Qt::FastTransformation))
        << k;
    EXPECT_EQ(shown.pixel(5 * k, 0), qRgb(0, 0, 0));  // the border, not the red below
  }
}

TEST(WindowScale, AChangedRegionAloneShowsWhatTheWholeFrameWould) {
  // A step's change presented through the widget's region of it must land on
  // the same device pixels as the whole new frame, at every scale and ratio.
  QImage before(40, 30, QImage::Format_RGB32), after;
  // Each pixel gets its own colour, so a piece that lands one pixel off shows up in the
  // comparison.
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) before.setPixel(x, y, qRgb(x * 6, y * 8, 90));
  after = before.copy();
  // Two rectangles apart from each other, so the mapping has to carry a region of several parts
  // and not just one box.
  const QRegion changed = QRegion(7, 5, 11, 9) + QRegion(25, 18, 3, 7);
  // QRect's bottom() and right() are the last row and column inside the rectangle, hence the <= in
  // both loops.
  for (const QRect& part : changed)
    for (int y = part.top(); y <= part.bottom(); ++y)
      for (int x = part.left(); x <= part.right(); ++x) after.setPixel(x, y, qRgb(255 - x, 3 * y, 200));
  // `k` goes to SetScale, `ratio` is the device pixel ratio, and `filling` asks for the fullscreen
  // layout.
  struct Case {
    int k;
    double ratio;
    bool filling;
  };
  for (const Case c : {Case{1, 1, false}, Case{2, 1, false}, Case{3, 1, false}, Case{1, 1.5, false},
                       Case{2, 1.5, false}, Case{2, 1.25, false}, Case{3, 2, false}, Case{2, 1, true}}) {
    WindowScale scale(before.size());
    scale.SetScale(c.k);
    scale.SetFilling(c.filling);
    // Both choices leave a border. 97 x 75 is no multiple of 40 x 30: two frames each way take 80
    // x 60 and leave 17 and 15 over, odd numbers that cannot be halved evenly.
    const QSize device = c.filling ? QSize(97, 75) : before.size() * c.k + QSize(1, 2);
    // Paints as a paint event does: with a region, the painter is clipped to it and Present is
    // told of it too. The painter ends when the lambda returns, so the image can be compared
    // afterwards.
    const auto present = [&](QImage& shown, const QImage& frame, const QRegion* exposed) {
      QPainter painter(&shown);
      if (exposed) painter.setClipRegion(*exposed);
      scale.Present(painter, frame, device, c.ratio, false, exposed);
    };
    QImage whole(device, QImage::Format_RGB32), pieces(device, QImage::Format_RGB32);
    // With a ratio set, the painter counts in logical pixels. At 1.5 the edge of a scene pixel can
    // fall inside a logical one, and the region must take in the whole of it.
    whole.setDevicePixelRatio(c.ratio);
    pieces.setDevicePixelRatio(c.ratio);
    present(whole, after, nullptr);
    // `pieces` starts with the old frame, and the new one is then painted through the region
    // alone. A region too small would leave old pixels standing, and a partial drawing placed
    // differently from a whole one would not meet its surroundings; both make the images differ.
    present(pieces, before, nullptr);
    const QRegion exposed = scale.ToWidget(changed, device, c.ratio);
    present(pieces, after, &exposed);
    EXPECT_EQ(pieces, whole) << "k " << c.k << " ratio " << c.ratio << (c.filling ? " filling" : "");
  }
}

TEST(WindowScale, ThePauseIsAPanelWithTwoLinesOverTheDimmedSceneAtEveryScale) {
  const QImage frame = [] {
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(qRgb(128, 128, 128));
    return image;
  }();
  const QRgb panelFill = qRgb(20, 22, 34);
  QRect panels[2];
  for (const int k : {1, 2}) {
    WindowScale scale(frame.size());
    scale.SetScale(k);
    QImage shown(frame.size() * k, QImage::Format_RGB32);
    {
      QPainter painter(&shown);
      scale.Present(painter, frame, shown.size(), 1, true);
    }
    const QRgb corner = shown.pixel(0, 0);
    EXPECT_LT(qRed(corner), 128) << k;              // dimmed
    EXPECT_GT(qRed(corner), qRed(panelFill)) << k;  // but not the panel
    QRect panel;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x)
        if (shown.pixel(x, y) == panelFill) panel |= QRect(x, y, 1, 1);
    ASSERT_FALSE(panel.isEmpty()) << k;
    EXPECT_LE(std::abs(panel.center().x() - shown.width() / 2), k) << k;
    EXPECT_LE(std::abs(panel.center().y() - shown.height() / 2), k) << k;
    // Words on both halves of the panel: the title above, the keys below.
    const auto lit = [&](int top, int bottom) {
      for (int y = top; y < bottom; ++y)
        for (int x = panel.left(); x <= panel.right(); ++x)
          if (qRed(shown.pixel(x, y)) > 180) return true;
      return false;
    };
    EXPECT_TRUE(lit(panel.top(), panel.center().y())) << k;
    EXPECT_TRUE(lit(panel.top() + panel.height() * 3 / 4, panel.bottom())) << k;
    panels[k - 1] = panel;
  }
  EXPECT_NEAR(panels[1].width(), 2.0 * panels[0].width(), 0.1 * panels[0].width());
  EXPECT_NEAR(panels[1].height(), 2.0 * panels[0].height(), 0.1 * panels[0].height());
}

// ---- The whole window ---------------------------------------------------------------

class Window : public ::testing::Test {
 protected:
  // The backend is installed before the form is created, and the form is attached after that. No
  // real window system activates the window here, so the backend is told that it is active.
  void SetUp() override {
    backend.Install();
    std::optional<LoadError> error;
    form = TForm1::Create(Resources::Embedded(), error);
    // A form that could not be created comes back empty, with the reason in `error`. The assertion
    // ends SetUp here, before Attach would dereference it.
    ASSERT_TRUE(form) << (error ? error->ToString() : std::string());
    window = &backend.Attach(*form);
    backend.WindowActivationChanged(true);
  }
  // Detach comes first, while the form it was attached to still exists.
  void TearDown() override {
    backend.Detach();
    form.reset();
  }

  // Level 3 by its password, as the player gets there: the box answered,
  // the congratulation closed. Its ghost walks once a second.
  void ToLevel3() {
    // LabelClicked below does not return while its box is open, so the answer is queued beforehand
    // and runs in the box's own event loop.
    QTimer::singleShot(0, [] {
      auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
      if (!box) return;
      box->setTextValue(QStringLiteral("DancingUnderSky"));
      // Queued before accept(), because accepting the password brings up the congratulation,
      // another modal box whose loop then runs this.
      QTimer::singleShot(0, [] {
        if (auto* message = qobject_cast<QDialog*>(QApplication::activeModalWidget())) message->accept();
      });
      box->accept();
    });
    // Returns once both boxes are closed, so level 3 is ready for the checks that follow.
    backend.LabelClicked(*form->PasswordLabel);
    ASSERT_TRUE(form->PnlLev3->Visible());
    ASSERT_TRUE(form->GhostTimer->Enabled());
  }

  // Sends a press and its release straight to the window. sendEvent delivers at once and
  // regardless of focus, so the effect is there when Press returns, and a box opened by the key is
  // closed by then.
  void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(window, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QCoreApplication::sendEvent(window, &release);
  }

  // The beginner's level with Vesk one step left of its first spikes,
  // whose secret number is `secret`.
  void BeforeTheSpikes(int secret) {
    backend.LabelClicked(*form->BeginnerLabel);
    ASSERT_TRUE(form->PnlBeginner->Visible());
    form->VeskSpikes24->StoreCorrect(secret);
    form->Vesk->SetLeft(105);
    form->Vesk->SetTop(28);
  }
  bool SpikesStanding() const { return form->VeskSpikes24 && !form->VeskSpikes24->Destroyed(); }

  // A key as the system sends it to the box that has the keyboard.
  static void SendToBox(QEvent::Type type, int key, bool repeat = false, const QString& text = QString(),
                        Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* box = QApplication::activeModalWidget();
    ASSERT_NE(box, nullptr);
    QWidget* target = box->focusWidget() ? box->focusWidget() : box;
    QKeyEvent event(type, key, modifiers, text, repeat);
    QCoreApplication::sendEvent(target, &event);
  }

  // Runs `inside` once a box is open, while `open` runs; a box still open
  // three seconds later is closed (and counted in `leftOpen`).
  void InBox(const std::function<void()>& inside, const std::function<void()>& open) {
    bool ran = false;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
      if (ran || !QApplication::activeModalWidget()) return;
      ran = true;
      inside();
    });
    watcher.start(5);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [this] {
      if (QWidget* box = QApplication::activeModalWidget()) {
        ++leftOpen;
        box->close();
      }
    });
    guard.start(3000);
    open();
    EXPECT_TRUE(ran);
  }

  // How many boxes open in the next `milliseconds`, each closed at once.
  int BoxesDuring(int milliseconds) {
    int boxes = 0;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&boxes] {
      if (QWidget* box = QApplication::activeModalWidget()) {
        ++boxes;
        box->close();
      }
    });
    watcher.start(5);
    RunLoop(milliseconds);
    return boxes;
  }

  QtBackend backend;
  Form1Ptr form;
  SceneWidget* window = nullptr;
  int leftOpen = 0;
};

TEST_F(Window, PauseStopsEveryClockAndTheKeysUntilItGoesOn) {
  ToLevel3();
  // Where both stand before the pause; during it neither may move, and the ghost must leave this
  // place afterwards.
  const int ghost = form->Ghost->Left(), hero = form->Vesk->Left();
  Press(Qt::Key_P);
  ASSERT_TRUE(backend.Paused());
  EXPECT_TRUE(window->Paused());
  const std::int64_t at = backend.Elapsed();
  // A key tried both ways, as an event to the window and as a direct call to the backend, which
  // stands below the window's own key handling.
  Press(Qt::Key_Right);
  backend.KeyDown(VK_RIGHT, false);
  // Longer than the ghost's step of one second, so a timer still running would have moved it.
  RunLoop(1300);
  EXPECT_EQ(form->Ghost->Left(), ghost);
  EXPECT_EQ(form->Vesk->Left(), hero);
  EXPECT_EQ(backend.Elapsed(), at);
  EXPECT_FALSE(backend.ClockTimer().isActive());
  // The KeyDown above had no KeyUp, yet the key must not count as held during the pause.
  EXPECT_EQ(backend.GetAsyncKeyState(VK_RIGHT), 0);

  // Space goes on, from where the clocks stood: since then the game's clock
  // has moved no more than real time has, the pause's 1.3 s left out.
  // The game's clock counts whole milliseconds of its own timer, so two of
  // its readings can differ by one where less than a millisecond passed:
  // real time is rounded up to match, and read after the game's clock.
  QElapsedTimer sinceGoingOn;
  // Started before the key that ends the pause, so the real time measured includes all of the game
  // time measured.
  sinceGoingOn.start();
  Press(Qt::Key_Space);
  EXPECT_FALSE(backend.Paused());
  const std::int64_t gameSinceGoingOn = backend.Elapsed() - at;
  // Any started millisecond counts in full: 1,200,000 ns become 2 ms.
  const std::int64_t realSinceGoingOn = (sinceGoingOn.nsecsElapsed() + 999'999) / 1'000'000;
  EXPECT_LE(gameSinceGoingOn, realSinceGoingOn);
  RunLoop(1300);
  EXPECT_NE(form->Ghost->Left(), ghost);
  // The Pause key pauses too, and goes on.
  Press(Qt::Key_Pause);
  EXPECT_TRUE(backend.Paused());
  Press(Qt::Key_Pause);
  EXPECT_FALSE(backend.Paused());
}

TEST_F(Window, APausedGameIsDrawnDimmedAndThenAsBefore) {
  window->resize(window->size());
  // Both pictures are brought to one format, so that the comparison is about colours alone.
  const QImage before = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
  backend.SetPaused(true);
  const QImage paused = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_NE(paused, before);
  // Dimmed: the cream of the start panel is darker.
  EXPECT_LT(qRed(paused.pixel(20, 600)), qRed(before.pixel(20, 600)));
  // No event loop runs in between, so nothing in the game has moved and the picture must come back
  // pixel for pixel.
  backend.SetPaused(false);
  EXPECT_EQ(window->grab().toImage().convertToFormat(QImage::Format_RGB32), before);
}

// The pause takes no game time: the recording has no wait for it, and
// vesk-sim plays it to what the window shows.
TEST_F(Window, ARecordingWithAPausePlaysInVeskSimToTheSameState) {
  std::ostringstream recording;
  // The recording carries the backend's seed, and the simulator below is given the same one;
  // otherwise chance could play differently in the two.
  Recorder recorder(recording, backend.SeedSeconds());
  backend.SetRecorder(&recorder);
  QElapsedTimer real;
  real.start();
  // Read after `real` has started, just as the game's end time is read before the real one. The
  // real span thus encloses the game's, and the comparison below cannot fail for the order of
  // reading.
  const std::int64_t gameAtStart = backend.Elapsed();
  ToLevel3();
  RunLoop(250);
  // Down is still held when the pause begins: its KeyUp is not sent, so the recording has to cope
  // with a pause in the middle of a held key.
  backend.KeyDown(VK_DOWN, false);
  backend.SetPaused(true);
  RunLoop(1200);
  backend.SetPaused(false);
  RunLoop(250);
  backend.KeyDown(VK_RIGHT, false);
  backend.KeyUp(VK_RIGHT, false);
  RunLoop(150);
  const std::int64_t gameTime = backend.Elapsed();
  const std::int64_t realTime = real.elapsed();
  // The recorder is a local object, so the backend lets go of it before it ends. Flush comes
  // before str(), so that what it still holds gets into the text.
  backend.SetRecorder(nullptr);
  recorder.Flush();
  const std::string text = recording.str();

  std::int64_t waited = 0;
  // Adds up the waits of the recording: "wait 250" and "wait 150" on lines of their own would give
  // 400.
  const std::regex wait(R"(\nwait (\d+))");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), wait); it != std::sregex_iterator(); ++it)
    waited += std::stoll((*it)[1].str());
  // The recording holds the game's time, and the 1.2 s pause is no part of it.
  EXPECT_LE(waited, gameTime) << text;
  EXPECT_LE(gameTime - gameAtStart, realTime - 1200) << text;

  // Taken from the live form before the simulator runs, in the wording that the script's print
  // command uses, so both sides can be compared as text.
  std::vector<std::string> shown = {ObjectLine(*form->Vesk), ObjectLine(*form->Ghost)};
  // The print is added at the end, so it shows the state after the last recorded command.
  std::istringstream script(text + "print Vesk Ghost\n");
  std::ostringstream out, err;
  {
    Simulator simulator(script, out, err, backend.SeedSeconds());
    ASSERT_EQ(simulator.Run(), Simulator::Ok) << err.str() << text;
  }
  // The window's backend is put in place again once the simulator has gone out of scope, before
  // TearDown takes the form apart.
  backend.Install();
  std::vector<std::string> printed;
  std::istringstream lines(out.str());
  // Keeps the lines that begin with one of the two names, since rfind from position 0 tests a
  // prefix. They come in the order of the print command, the same as in `shown`.
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("Vesk ", 0) == 0 || line.rfind("Ghost ", 0) == 0) printed.push_back(line);
  EXPECT_EQ(printed, shown) << text;
}

TEST_F(Window, TheWindowsOwnKeysNeverReachTheGame) {
  int keys = 0;
  // Takes the place of the form's own handler, so each key that gets through to the game is
  // counted and does nothing else.
  form->OnKeyDown = TKeyEvent("Count", [&keys](TObject*, std::uint16_t&, unsigned) { ++keys; });
  Press(Qt::Key_F11);
  EXPECT_TRUE(window->Scale().Filling());
  // In fullscreen Escape belongs to the window and leaves it, so it is not counted. F11 twice
  // comes to the same end.
  Press(Qt::Key_Escape);
  EXPECT_FALSE(window->Scale().Filling());
  Press(Qt::Key_F11);
  Press(Qt::Key_F11);
  EXPECT_FALSE(window->Scale().Filling());
  Press(Qt::Key_Minus, Qt::ControlModifier);
  Press(Qt::Key_0, Qt::ControlModifier);
  EXPECT_EQ(window->Scale().Scale(), 1);
  // Twice, so the game is no longer paused when Space is tried below; in a pause Space would go to
  // the window.
  Press(Qt::Key_P);
  Press(Qt::Key_P);
  EXPECT_EQ(keys, 0);
  // Escape outside fullscreen, and Space outside a pause, are the game's.
  Press(Qt::Key_Escape);
  Press(Qt::Key_Space);
  EXPECT_EQ(keys, 2);

  // F1 opens the help box, which names every key.
  QString help;
  // Queued first, since the key press below returns when the help box is closed. If no box opens,
  // `help` stays empty and every name is reported as lacking.
  QTimer::singleShot(0, [&help] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      help = box->text();
      box->accept();
    }
  });
  Press(Qt::Key_F1);
  for (const char* named :
       {"Arrow keys", "W, A, S, D", "Mouse", "P or Pause", "F11", "Ctrl+Plus", "Ctrl+0", "Ctrl+Q", "F2", "Space"})
    EXPECT_TRUE(help.contains(QLatin1String(named))) << named << " not in " << help.toStdString();

  // F2 shows the score table it is given.
  QString scores;
  // The text comes from a function that the window's controls are given, so this test needs no
  // score table or file.
  backend.Controls()->SetScoreText([] { return QStringLiteral(" 1  100  Level 1  2026-12-21"); });
  QTimer::singleShot(0, [&scores] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      scores = box->text();
      box->accept();
    }
  });
  Press(Qt::Key_F2);
  EXPECT_EQ(scores, QStringLiteral(" 1  100  Level 1  2026-12-21"));
  // Still the two from Escape and Space: neither F1 nor F2 got through.
  EXPECT_EQ(keys, 2);

  // The window is shown first, so that finding it hidden after Ctrl+Q means something.
  window->show();
  Press(Qt::Key_Q, Qt::ControlModifier);
  // Gives a close that was queued the chance to run before the check.
  QCoreApplication::processEvents();
  EXPECT_FALSE(window->isVisible());
}

// Right held into the spikes: its repeats and its release are not the
// box's, so the preset guess is replaced by the digit typed; and the press
// that walked in is not counted again once the box has gone.
TEST_F(Window, AKeyHeldIntoABoxIsNotTheBoxsUntilPressedAgain) {
  BeforeTheSpikes(3);
  const std::int32_t life = form->Vesk->GetLife();
  QString preset;
  InBox(
      [&] {
        auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        preset = box->textValue();
        for (int i = 0; i < 4; ++i) {
          SendToBox(QEvent::KeyRelease, Qt::Key_Right, true);
          SendToBox(QEvent::KeyPress, Qt::Key_Right, true);
        }
        SendToBox(QEvent::KeyRelease, Qt::Key_Right);
        SendToBox(QEvent::KeyPress, Qt::Key_3, false, QStringLiteral("3"));
        SendToBox(QEvent::KeyRelease, Qt::Key_3, false, QStringLiteral("3"));
        SendToBox(QEvent::KeyPress, Qt::Key_Return, false, QStringLiteral("\r"));
      },
      [&] { Press(Qt::Key_Right); });
  EXPECT_EQ(leftOpen, 0);
  EXPECT_EQ(preset, QStringLiteral("2"));
  EXPECT_FALSE(SpikesStanding());
  EXPECT_EQ(form->Vesk->GetLife(), life);
  const std::int32_t left = form->Vesk->Left();
  EXPECT_EQ(BoxesDuring(300), 0);
  EXPECT_EQ(form->Vesk->Left(), left);
}

// A tap into the spikes, then Escape: the box does not come again, and
// vesk-sim plays the recording to the same place.
TEST_F(Window, ATapIntoTheSpikesAndEscapeOpenTheirBoxOnce) {
  std::ostringstream recording;
  Recorder recorder(recording, backend.SeedSeconds());
  backend.SetRecorder(&recorder);
  BeforeTheSpikes(3);
  InBox(
      [] {
        SendToBox(QEvent::KeyRelease, Qt::Key_Right);
        SendToBox(QEvent::KeyPress, Qt::Key_Escape, false, QStringLiteral("\x1b"));
      },
      [&] { Press(Qt::Key_Right); });
  EXPECT_EQ(leftOpen, 0);
  EXPECT_TRUE(SpikesStanding());
  EXPECT_EQ(BoxesDuring(300), 0);
  backend.SetRecorder(nullptr);
  recorder.Flush();

  // The hero was placed in front of the spikes straight after the click.
  std::string text = recording.str();
  const std::string click = "click BeginnerLabel\n";
  const std::size_t at = text.find(click);
  ASSERT_NE(at, std::string::npos) << text;
  text.insert(at + click.size(), "place 105 28\n");
  std::istringstream script(text + "print Vesk\n");
  std::ostringstream out, err;
  {
    Simulator simulator(script, out, err, backend.SeedSeconds());
    ASSERT_EQ(simulator.Run(), Simulator::Ok) << err.str() << text;
  }
  backend.Install();
  EXPECT_NE(out.str().find(ObjectLine(*form->Vesk)), std::string::npos) << out.str() << text;
}

// Ctrl+Q in a box closes it, and the window after it.
TEST_F(Window, CtrlQInABoxClosesTheWindow) {
  BeforeTheSpikes(3);
  window->show();
  InBox([] { SendToBox(QEvent::KeyPress, Qt::Key_Q, false, QStringLiteral("q"), Qt::ControlModifier); },
        [&] { Press(Qt::Key_Right); });
  EXPECT_EQ(leftOpen, 0);
  EXPECT_TRUE(SpikesStanding());
  QCoreApplication::processEvents();
  EXPECT_FALSE(window->isVisible());
}

// The help and the score table stop the game while they are open, and it
// goes on when they close; a pause of the player's own stays.
TEST_F(Window, HelpAndScoresPauseTheGameWhileOpen) {
  ToLevel3();
  for (const int key : {Qt::Key_F1, Qt::Key_F2}) {
    for (const bool pausedBefore : {false, true}) {
      backend.SetPaused(pausedBefore);
      const int ghost = form->Ghost->Left();
      bool pausedInside = false;
      int ghostInside = -1;
      InBox(
          [&] {
            pausedInside = backend.Paused();
            QWidget* box = QApplication::activeModalWidget();
            QTimer::singleShot(1300, box, [&, box] {
              ghostInside = form->Ghost->Left();
              box->close();
            });
          },
          [&] { Press(key); });
      EXPECT_EQ(leftOpen, 0);
      EXPECT_TRUE(pausedInside) << key;
      EXPECT_EQ(ghostInside, ghost) << key;
      EXPECT_EQ(backend.Paused(), pausedBefore) << key;
    }
  }
  backend.SetPaused(false);
  const int ghost = form->Ghost->Left();
  RunLoop(1300);
  EXPECT_NE(form->Ghost->Left(), ghost);
}

// A password chosen in the completion list with Enter: that Enter also
// answers the box.
TEST_F(Window, EnterOnACompletionAnswersThePasswordBox) {
  backend.SetCompletions([](const std::string&) { return QStringList{QStringLiteral("DancingUnderSky")}; });
  InBox(
      [] {
        for (const QString& letter : {QStringLiteral("D"), QStringLiteral("a")}) {
          SendToBox(QEvent::KeyPress, Qt::Key_A, false, letter);
          SendToBox(QEvent::KeyRelease, Qt::Key_A, false, letter);
        }
        QWidget* list = QApplication::activePopupWidget();
        ASSERT_NE(list, nullptr);
        for (const int key : {Qt::Key_Down, Qt::Key_Return}) {
          QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
          QCoreApplication::sendEvent(list, &press);
        }
        // The congratulation.
        QTimer::singleShot(0, [] {
          if (auto* message = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) message->accept();
        });
      },
      [&] { backend.LabelClicked(*form->PasswordLabel); });
  EXPECT_EQ(leftOpen, 0);
  EXPECT_TRUE(form->PnlLev3->Visible());
}

TEST_F(Window, ThePasswordBoxOffersThePasswordsToldAndStaysAsItWas) {
  std::vector<std::string> messages;
  // Collects the text of messages the game shows; the one expected at the end is the message of
  // the second label alone, so cancelling the password box must add none.
  backend.SetMessageObserver([&messages](const std::string& text) { messages.push_back(text); });
  // The completions are asked for by the box's caption, so a box with another caption gets an
  // empty list.
  backend.SetCompletions([](const std::string& caption) {
    return caption == "Enter password" ? QStringList{QStringLiteral("NearlyHadIt")} : QStringList();
  });
  QString caption, prompt, value;
  QStringList offered;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
    if (!box) return;
    caption = box->windowTitle();
    prompt = box->labelText();
    value = box->textValue();
    // The completer hangs on the line edit inside the dialog. If there is none, `offered` stays
    // empty and the comparison below fails instead of the test crashing.
    if (auto* edit = box->findChild<QLineEdit*>(); edit && edit->completer())
      if (auto* model = qobject_cast<QStringListModel*>(edit->completer()->model())) offered = model->stringList();
    // Everything is read before this, because the dialog goes away once the call that opened it
    // returns.
    box->reject();
  });
  backend.LabelClicked(*form->PasswordLabel);
  EXPECT_EQ(caption, QStringLiteral("Enter password"));
  EXPECT_EQ(prompt, QStringLiteral("Enter password for certain level"));
  EXPECT_EQ(value, QString());
  EXPECT_EQ(offered, QStringList{QStringLiteral("NearlyHadIt")});

  QTimer::singleShot(0, [] {
    if (QWidget* box = QApplication::activeModalWidget()) box->close();
  });
  backend.LabelClicked(*form->TwoPIntLab);
  EXPECT_EQ(messages, std::vector<std::string>{"Sorry this is not implemented yet."});
}

// ---- Gamepads --------------------------------------------------------------------------

// The folders a pad's device appears in, as the kernel shows them: a
// temporary stand-in.
class PadDevices {
 public:
  PadDevices() {
    places.devices = dir.filePath("input").toStdString(), places.classes = dir.filePath("class").toStdString();
  }
  void MakeFolder() { ASSERT_TRUE(QDir().mkpath(QString::fromStdString(places.devices))); }
  // A device node, and for an event device its key capabilities.
  void Add(const std::string& name, const std::string& keys = "") {
    ASSERT_TRUE(Write(places.devices + "/" + name, ""));
    if (keys.empty()) return;
    const std::string folder = places.classes + "/" + name + "/device/capabilities";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    ASSERT_TRUE(Write(folder + "/key", keys + "\n"));
  }

  QTemporaryDir dir;
  Gamepad::Places places;

 private:
  static bool Write(const std::string& path, const std::string& text) {
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::WriteOnly) &&
           file.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size());
  }
};

// Key capabilities as the kernel lists them, 64 bits a word.
const char* const kKeyboardKeys = "1000000000007 ff9f207ac14057ff febeffdfffefffff fffffffffffffffe";
const char* const kMouseKeys = "1f0000 0 0 0 0";
const char* const kGamepadKeys = "7fdb000000000000 0 0 0 0";
const char* const kJoystickKeys = "fff00000000 0 0 0 0";

TEST(PadDevices, OnlyAJoysticksOrAGamepadsButtonsMakeAPad) {
  const struct {
    const char* keys;
    bool pad;
  } cases[] = {
      {kKeyboardKeys, false},
      {kMouseKeys, false},
      {kGamepadKeys, true},
      {kJoystickKeys, true},
      {"100000000 0 0 0 0", true},          // BTN_JOYSTICK alone
      {"8000000000000000 0 0 0 0", false},  // 0x13f, past the gamepad's last
      {"0", false},
      {"", false},
      {"7fdb00000000000g 0 0 0 0", false},
      {"1 0 0 0 0 0", false},  // 0x140, a pen's
  };
  for (const auto& c : cases) EXPECT_EQ(Gamepad::HasPadButtons(c.keys), c.pad) << c.keys;
}

TEST(PadDevices, AJoystickNodeOrAnEventDeviceWithAPadsButtonsIsAJoystick) {
  const struct {
    std::vector<std::pair<std::string, std::string>> nodes;
    bool joystick;
  } cases[] = {
      {{}, false},
      {{{"event0", kKeyboardKeys}, {"event1", kMouseKeys}, {"mice", ""}, {"mouse0", ""}}, false},
      {{{"event0", kKeyboardKeys}, {"event7", kGamepadKeys}}, true},
      {{{"event2", ""}}, false},  // nothing known of it
      {{{"js0", ""}}, true},
      {{{"jsx", ""}, {"event", kGamepadKeys}}, false},  // no numbers: not the kernel's names
  };
  for (const auto& c : cases) {
    PadDevices devices;
    EXPECT_FALSE(Gamepad::JoystickPresent(devices.places));  // no folder yet
    devices.MakeFolder();
    for (const auto& [name, keys] : c.nodes) devices.Add(name, keys);
    EXPECT_EQ(Gamepad::JoystickPresent(devices.places), c.joystick) << c.nodes.size() << " nodes";
  }
}

// Until a joystick is there nothing is loaded and nothing polls; one that
// comes is seen through the folder's watch, even when the folder itself
// came later.
TEST(PadDevices, SdlIsLoadedWhenAJoystickAppearsAndNotBefore) {
  PadDevices devices;
  Gamepad pad(Gamepad::Start::WhenAPadIsThere, devices.places);
  EXPECT_TRUE(pad.Watching());
  EXPECT_FALSE(pad.Opened());
  EXPECT_FALSE(pad.Polling());
  devices.MakeFolder();
  devices.Add("event0", kKeyboardKeys);
  devices.Add("js0");
  for (int i = 0; i < 100 && !pad.Opened(); ++i) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  EXPECT_TRUE(pad.Opened());
  EXPECT_TRUE(pad.Watching());
}

TEST(PadDevices, AJoystickThereAtTheStartIsOpenedAtOnce) {
  PadDevices devices;
  devices.MakeFolder();
  devices.Add("event4", kGamepadKeys);
  Gamepad pad(Gamepad::Start::WhenAPadIsThere, devices.places);
  EXPECT_TRUE(pad.Opened());
}

class Pad : public Window {
 protected:
  void SetUp() override {
    Window::SetUp();
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    device = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(device, 0) << SDL_GetError();
    joystick = SDL_JoystickOpen(device);
    ASSERT_NE(joystick, nullptr) << SDL_GetError();
    // A virtual pad has no device node: SDL is started at once.
    pad.emplace(Gamepad::Start::Now);
    ASSERT_TRUE(pad->Opened());
    pad->Poll();
    ASSERT_EQ(pad->PadCount(), 1);
    window->show();
    window->activateWindow();
    window->setFocus();
    QApplication::setActiveWindow(window);
  }
  void TearDown() override {
    pad.reset();
    if (joystick) SDL_JoystickClose(joystick);
    SDL_JoystickDetachVirtual(device);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    Window::TearDown();
  }

  // Read at once, and the keys that gives sent.
  void Read() {
    pad->Poll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
  }
  void Button(SDL_GameControllerButton button, bool down) {
    SDL_JoystickSetVirtualButton(joystick, button, down ? 1 : 0);
    Read();
  }
  void Axis(SDL_GameControllerAxis axis, int value) {
    SDL_JoystickSetVirtualAxis(joystick, axis, static_cast<Sint16>(value));
    Read();
  }

  int device = -1;
  SDL_Joystick* joystick = nullptr;
  // Optional, so that it can be built after the virtual device and destroyed before it.
  std::optional<Gamepad> pad;
};

// The D-pad, the stick and the keyboard give the same recording and the same steps.
TEST_F(Pad, MovesTheHeroExactlyAsTheArrowKeysDo) {
  ASSERT_EQ(QApplication::focusWidget(), window);
  // Runs `play` under a fresh recorder and returns the recorded commands together with how far the
  // hero moved. The distance is relative, as each of the three plays starts where the last one
  // ended.
  const auto played = [&](const std::function<void()>& play) {
    std::ostringstream recording;
    Recorder recorder(recording, 1);
    backend.SetRecorder(&recorder);
    const int left = form->Vesk->Left(), top = form->Vesk->Top();
    play();
    backend.SetRecorder(nullptr);
    recorder.Flush();
    // Waits depend on how fast the test runs, so they are taken out before comparing.
    std::string text = std::regex_replace(recording.str(), std::regex(R"(\nwait \d+)"), "");
    return text + " moved " + std::to_string(form->Vesk->Left() - left) + "," + std::to_string(form->Vesk->Top() - top);
  };
  // The bit 0x8000 of the state says that the key is down now.
  const auto held = [&](int key) { return (backend.GetAsyncKeyState(key) & 0x8000) != 0; };
  const std::string keys = played([&] {
    Press(Qt::Key_Down);
    Press(Qt::Key_Right);
  });
  // Goes up and left, undoing the keyboard's 10, 10, so the stick starts from the hero's first
  // place.
  const std::string dpad = played([&] {
    Button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
    EXPECT_TRUE(held(VK_UP));
    Button(SDL_CONTROLLER_BUTTON_DPAD_UP, false);
    EXPECT_FALSE(held(VK_UP));
    Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
  });
  const std::string stick = played([&] {
    // Well outside the dead zone, so the push counts as Down held, until the axis comes back
    // inside.
    Axis(SDL_CONTROLLER_AXIS_LEFTY, 30000);
    EXPECT_TRUE(held(VK_DOWN));
    Axis(SDL_CONTROLLER_AXIS_LEFTY, Gamepad::kDeadZone - 1);  // back inside the dead zone
    EXPECT_FALSE(held(VK_DOWN));
    Axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    Axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
  });
  // For the keyboard this makes "key Down", "key Right" and "moved 10,10", each on its own line
  // after the header: one step of 10 per key.
  const auto expected = [](const char* first, const char* second, const char* moved) {
    return std::string("# vesk-sim --seed 1\nkey ") + first + "\nkey " + second + "\n moved " + moved;
  };
  EXPECT_EQ(keys, expected("Down", "Right", "10,10"));
  EXPECT_EQ(dpad, expected("Up", "Left", "-10,-10"));
  EXPECT_EQ(stick, expected("Down", "Right", "10,10"));
}

TEST_F(Pad, AAnswersTheBoxAsEnterDoesAndAPulledOutPadLetsGo) {
  bool leftOpen = false;
  QTimer::singleShot(0, [&] {
    Button(SDL_CONTROLLER_BUTTON_A, true);
    Button(SDL_CONTROLLER_BUTTON_A, false);
  });
  // Should A not answer, the box is closed from here, and the test fails.
  QTimer::singleShot(3000, window, [&leftOpen] {
    if (QWidget* box = QApplication::activeModalWidget()) {
      leftOpen = true;
      box->close();
    }
  });
  backend.Enter([&] { backend.ShowMessage("A closes me"); });
  EXPECT_FALSE(leftOpen);

  // B is Escape: it cancels the password box.
  QTimer::singleShot(0, [&] {
    Button(SDL_CONTROLLER_BUTTON_B, true);
    Button(SDL_CONTROLLER_BUTTON_B, false);
  });
  QTimer::singleShot(3000, window, [] {
    if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) box->accept();
  });
  std::string value;
  EXPECT_FALSE(backend.InputQuery("Enter password", "Enter password for certain level", value));

  // The window has the focus again (offscreen, nobody gives it back).
  QApplication::setActiveWindow(window);
  window->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), window);
  Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
  EXPECT_TRUE(backend.GetAsyncKeyState(VK_RIGHT) & 0x8000);
  SDL_JoystickClose(joystick);
  joystick = nullptr;
  SDL_JoystickDetachVirtual(device);
  EXPECT_TRUE(pad->Polling());  // a virtual pad has no device node to wake the game
  Read();
  EXPECT_EQ(pad->PadCount(), 0);
  EXPECT_FALSE(pad->Polling());
  EXPECT_FALSE(backend.GetAsyncKeyState(VK_RIGHT) & 0x8000);
}

// A pad's step that opens a box: the box's loop reads the pad on, so A answers it.
TEST_F(Pad, ABoxThatAPadsStepOpensIsAnsweredByThePad) {
  int boxes = 0;
  form->OnKeyDown = TKeyEvent("Box", [&](TObject*, std::uint16_t& key, unsigned) {
    if (key == VK_RIGHT && boxes++ == 0) backend.ShowMessage("opened by the pad");
  });
  bool leftOpen = false;
  // The pad's own timer reads these while the box is open.
  QTimer::singleShot(100, window, [&] { SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 1); });
  QTimer::singleShot(200, window, [&] { SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 0); });
  QTimer::singleShot(3000, window, [&leftOpen] {
    if (QWidget* box = QApplication::activeModalWidget()) {
      leftOpen = true;
      box->close();
    }
  });
  Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
  EXPECT_EQ(boxes, 1);
  EXPECT_FALSE(leftOpen);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The pad's own reading, with nothing but the event loop to drive it: its
// Right walks into the spikes and the box that opens is answered by the pad
// alone. B cancels it; Right still held walks into them again, and A takes
// the right guess in the second box.
TEST_F(Pad, TheSpikesBoxThatThePadsStepOpensIsAnsweredByThePad) {
  backend.LabelClicked(*form->BeginnerLabel);
  ASSERT_TRUE(form->PnlBeginner->Visible());
  form->VeskSpikes24->StoreCorrect(1);
  form->Vesk->SetLeft(105);
  form->Vesk->SetTop(28);
  const std::int32_t life = form->Vesk->GetLife();
  const auto standing = [&] { return form->VeskSpikes24 && !form->VeskSpikes24->Destroyed(); };
  const SDL_GameControllerButton answers[] = {SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_A};
  std::vector<QString> asked;
  std::vector<bool> standingAfter;
  bool leftOpen = false;
  QEventLoop played;
  // Looks for the boxes from inside their loops: the guess typed in and the
  // next answer pressed; once a box is gone, its answer let go, and after
  // the last the window has the focus again and Right is let go.
  QTimer watcher;
  QWidget* open = nullptr;
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
    if (box && box != open && asked.size() < std::size(answers)) {
      open = box;
      asked.push_back(box->labelText());
      box->setTextValue(QStringLiteral("1"));
      SDL_JoystickSetVirtualButton(joystick, answers[asked.size() - 1], 1);
    } else if (!box && open) {
      open = nullptr;
      standingAfter.push_back(standing());
      SDL_JoystickSetVirtualButton(joystick, answers[asked.size() - 1], 0);
      if (asked.size() < std::size(answers)) return;
      QApplication::setActiveWindow(window);
      window->setFocus();
      SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0);
      QTimer::singleShot(100, &played, &QEventLoop::quit);
    }
  });
  watcher.start(5);
  // Should the pad not answer, the box is closed from here, and the test fails.
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [&] {
    if (QWidget* box = QApplication::activeModalWidget()) {
      leftOpen = true;
      box->close();
    }
    played.quit();
  });
  guard.start(3000);
  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 1);
  played.exec();
  watcher.stop();
  guard.stop();
  EXPECT_FALSE(leftOpen);
  EXPECT_EQ(asked, std::vector<QString>(2, QStringLiteral("Enter a number from 1 to 5")));
  EXPECT_EQ(standingAfter, (std::vector<bool>{true, false}));  // B cancelled, A took the guess
  EXPECT_EQ(form->Vesk->GetLife(), life);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_FALSE(backend.GetAsyncKeyState(VK_RIGHT) & 0x8000);
}

// The pad's Up and Down step the guess in the spikes box; A takes it.
TEST_F(Pad, UpAndDownChangeTheGuessByOne) {
  BeforeTheSpikes(4);
  const std::int32_t life = form->Vesk->GetLife();
  QString guess;
  InBox(
      [&] {
        for (const auto button : {SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_UP,
                                  SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_DOWN}) {
          Button(button, true);
          Button(button, false);
        }
        if (auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget())) guess = box->textValue();
        Button(SDL_CONTROLLER_BUTTON_A, true);
      },
      [&] { Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true); });
  Button(SDL_CONTROLLER_BUTTON_A, false);
  Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
  EXPECT_EQ(leftOpen, 0);
  EXPECT_EQ(guess, QStringLiteral("4"));
  EXPECT_FALSE(SpikesStanding());
  EXPECT_EQ(form->Vesk->GetLife(), life);
}

// The pad pulled out in the box its Right walked into: that Right has had
// its step, and no second box comes.
TEST_F(Pad, APadPulledOutInABoxBringsNoOtherBox) {
  BeforeTheSpikes(3);
  InBox(
      [&] {
        SDL_JoystickClose(joystick);
        joystick = nullptr;
        SDL_JoystickDetachVirtual(device);
        Read();
        SendToBox(QEvent::KeyPress, Qt::Key_Escape, false, QStringLiteral("\x1b"));
      },
      [&] { Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true); });
  EXPECT_EQ(leftOpen, 0);
  EXPECT_EQ(pad->PadCount(), 0);
  EXPECT_TRUE(SpikesStanding());
  EXPECT_EQ(BoxesDuring(300), 0);
}

// ---- What is kept between runs -------------------------------------------------------

TEST(Keeping, TheTableKeepsTheTenBestAndReadsWhatItWrites) {
  ScoreTable table;
  for (int i = 0; i < 12; ++i) table.Enter({i * 10, "Level 1", "2026-12-0" + std::to_string(i % 9 + 1)});
  ASSERT_EQ(table.Entries().size(), ScoreTable::kSize);
  EXPECT_EQ(table.Entries().front().score, 110);
  EXPECT_EQ(table.Entries().back().score, 20);
  EXPECT_FALSE(table.Enter({5, "Start", "2026-12-21"}));
  // A table read from no file keeps nothing.
  std::ostringstream err;
  EXPECT_EQ(table.Keep({200, "Level 5", "2026-12-21"}, err),
            "Your score of 200 cannot be kept: there is no folder to keep it in.");
  EXPECT_EQ(table.Entries().front().score, 110);
  // An equal score ranks below the older one.
  EXPECT_TRUE(table.Enter({110, "Level 5", "2026-12-21"}));
  EXPECT_EQ(table.Entries()[1].level, "Level 5");
  const std::string text = ScoreTable::Format(table.Entries());
  EXPECT_EQ(ScoreTable::Parse(text), table.Entries());
  for (const char* bad :
       {"", "not a table\n", "veskgame scores 1\n12\tLevel 1\n", "veskgame scores 1\nx\tL\t2026-01-01\n",
        "veskgame scores 1\n1\tL\t2026-1-1\n", "veskgame scores 1\n1\tL\t2026-01-01\n2\tL\t2026-01-01\n"})
    EXPECT_EQ(ScoreTable::Parse(bad), std::nullopt) << bad;
}

TEST(Keeping, ACorruptTableIsSetAsideWithOneLine) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("scores"));
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("veskgame scores 1\nbroken\n");
  }
  std::ostringstream err;
  ScoreTable table = ScoreTable::Load(err, path);
  EXPECT_TRUE(table.Entries().empty());
  const std::string said = err.str();
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_EQ(QDir(folder.path()).entryList({QStringLiteral("scores.corrupt-*")}).size(), 1);
  ASSERT_EQ(table.Keep({42, "Level 2", "2026-12-21"}, err), std::nullopt);
  EXPECT_EQ(table.Entries(), (std::vector<ScoreEntry>{{42, "Level 2", "2026-12-21"}}));
  EXPECT_EQ(ScoreTable::Load(err, path).Entries(), table.Entries());
}

TEST(Keeping, SettingsComeBackAndCorruptOnesGiveTheDefaults) {
  QTemporaryDir folder;
  // The folder veskgame is not made here, so a first run, with nothing there yet, is part of the
  // test.
  const QString path = folder.filePath(QStringLiteral("veskgame/veskgame.conf"));
  std::ostringstream err;
  {
    Settings settings(err, path);
    EXPECT_FALSE(settings.Placement().placed);
    WindowPlacement placement;
    placement.placed = true;
    placement.position = QPoint(120, 90);
    placement.scale = 2;
    settings.SetPlacement(placement);
    settings.AddPassword(QStringLiteral("NearlyHadIt"));
    // The same password twice is kept once, as the list read back below shows.
    settings.AddPassword(QStringLiteral("NearlyHadIt"));
    // A comma inside a password must not split it into two when the list is read back.
    settings.AddPassword(QStringLiteral("with, a comma"));
    ASSERT_TRUE(settings.Save());
  }
  {
    // A second object, made after the first is gone, so the values can come from nothing but the
    // file.
    Settings settings(err, path);
    EXPECT_TRUE(settings.Placement().placed);
    EXPECT_EQ(settings.Placement().position, QPoint(120, 90));
    EXPECT_EQ(settings.Placement().scale, 2);
    EXPECT_FALSE(settings.Placement().fullScreen);
    EXPECT_EQ(settings.Passwords(), (QStringList{QStringLiteral("NearlyHadIt"), QStringLiteral("with, a comma")}));
  }
  EXPECT_EQ(err.str(), "");
  // In turn: a section left open, a scale that is no number, a scale below 1, an x without its y,
  // and a fullscreen that is neither true nor false. One bad value is enough to give up the whole
  // file.
  for (const char* corrupt : {"[window\nscale=2\n", "[window]\nscale=banana\n", "[window]\nscale=0\n",
                              "[window]\nx=10\n", "[window]\nfullscreen=maybe\n"}) {
    {
      // Closed at the end of the block, so that the text is on disk before Settings reads it.
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
      file.write(corrupt);
    }
    std::ostringstream lines;
    Settings settings(lines, path);
    EXPECT_FALSE(settings.Placement().placed) << corrupt;
    // 0 stands for no scale kept, which is why a file that says 0 itself is refused above.
    EXPECT_EQ(settings.Placement().scale, 0) << corrupt;
    EXPECT_TRUE(settings.Passwords().isEmpty()) << corrupt;
    const std::string said = lines.str();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << corrupt << said;
    // Set aside under a fixed name, unlike the score table's.
    EXPECT_TRUE(QFile::exists(path + QStringLiteral(".corrupt"))) << corrupt;
  }
}

}  // namespace
}  // namespace vesk
