// What a build of the game may add around its start. The game itself adds
// nothing; veskgame-bench (bench/) times the start and drives frames.
#pragma once

#include <memory>

namespace vesk {

class QtBackend;
class SceneWidget;
class TForm1;

class LaunchHooks {
 public:
  virtual ~LaunchHooks() = default;

  // Milestones, in the order main() reaches them.
  virtual void ApplicationCreated() {}
  // After the backend attached its window to the form. False (with the
  // reason on stderr) when the game should end at once.
  virtual bool WindowBuilt(QtBackend&, TForm1&, SceneWidget&) { return true; }
  virtual void WindowShown() {}
};

// Made as the very first statement of main(); each build links its own.
std::unique_ptr<LaunchHooks> MakeLaunchHooks();

}  // namespace vesk
