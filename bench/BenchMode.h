// Measuring the real window from outside, in veskgame-bench (the game with
// these hooks): with BENCH_* variables set, it reports its time to the first frame and the cost of its frames on
// stdout, in "BENCH ..." lines, and quits by itself.
//
//   BENCH_EXIT_AFTER_FIRST_FRAME=1  quit on the first event-loop turn after the first frame
//   BENCH_FRAMES=N                  then repaint the scene N times from a 0 ms timer,
//                                   print the median paint and repaint times, quit
//   BENCH_PANEL=NAME                first go to level panel NAME the way a player does
//                                   (menu clicks, the password box answered here)
//   BENCH_REGION=WxH                with BENCH_FRAMES: each frame is one step of the hero
//                                   (right, then left), shown as the game shows a step
//   BENCH_BOXES=N                   open and close the spikes box N times, print the median
//   BENCH_EXTRA_WALLS=N             with BENCH_PANEL: N more walls of 3 x 3 pixels on it,
//                                   made the way the level's own are, away from the hero
//
// With none of them set, nothing is measured and the game plays as veskgame.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "app/LaunchHooks.h"

class QTimer;

namespace vesk {

class BenchMode final : public LaunchHooks {
 public:
  using Clock = std::chrono::steady_clock;

  // Made as the very first statement of main(): its clock starts there.
  BenchMode();
  BenchMode(const BenchMode&) = delete;
  BenchMode& operator=(const BenchMode&) = delete;

  bool Active() const { return active_; }

  // Milestones, in the order main() reaches them.
  void ApplicationCreated() override;
  // After the backend attached its window to the form: goes to BENCH_PANEL
  // and starts watching the window's paints. False (with the reason on
  // stderr) when the panel cannot be reached; the game should then end.
  bool WindowBuilt(QtBackend& backend, TForm1& form, SceneWidget& window) override;
  void WindowShown() override;

 private:
  void FirstPaint();
  void AfterFirstFrame();
  void PumpFrame();
  void PumpFrame(double repaintUs);
  void PumpStep();
  void OpenBoxes();

  bool active_ = false;
  Clock::time_point start_;
  double premainMs_ = -1.0;
  double applicationMs_ = -1.0;
  double builtMs_ = -1.0;
  double shownMs_ = -1.0;

  bool exitAfterFirstFrame_ = false;
  int frames_ = 0;
  std::string panel_;
  int regionWidth_ = 0, regionHeight_ = 0;
  int boxes_ = 0;
  int extraWalls_ = 0;
  QtBackend* backend_ = nullptr;
  TForm1* form_ = nullptr;
  bool stepRight_ = true;
  std::vector<double> shownPixels_;

  SceneWidget* window_ = nullptr;
  int paints_ = 0;
  bool recording_ = false;
  std::vector<double> paintUs_;
  std::vector<double> repaintUs_;
  Clock::time_point framesStart_;
  QTimer* pump_ = nullptr;  // owned by the window
};

}  // namespace vesk
