// vesk-snapshot [--seed N] SCRIPT OUT.png: plays a vesk-sim script headless,
// then draws the window as the script left it into a PNG, exactly as the
// game's window draws it. For looking at levels without playing to them.
#include <QApplication>
#include <QImage>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "platform/qt/QtBackend.h"
#include "platform/qt/SceneWidget.h"
#include "tools/sim/Simulator.h"

namespace {

// The picture is only looked at: nothing to report back.
class NoInput final : public vesk::ISceneInput {
 public:
  void KeyDown(std::uint16_t, bool) override {}
  void KeyUp(std::uint16_t, bool) override {}
  void LabelClicked(vesk::TLabel&) override {}
  void WindowActivationChanged(bool) override {}
};

}  // namespace

int main(int argc, char** argv) {
  std::optional<std::int64_t> seed;
  int first = 1;
  if (argc > 2 && std::string(argv[1]) == "--seed") {
    seed = std::atoll(argv[2]);
    first = 3;
  }
  if (argc - first != 2) {
    std::cerr << "usage: vesk-snapshot [--seed N] SCRIPT OUT.png\n";
    return 2;
  }
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);

  std::ifstream script(argv[first]);
  if (!script) {
    std::cerr << "vesk-snapshot: cannot read " << argv[first] << "\n";
    return 2;
  }
  std::ostringstream transcript;
  vesk::Simulator simulator(script, transcript, std::cerr, seed);
  const int status = simulator.Run();
  if (!simulator.Form()) return status;

  NoInput input;
  vesk::SceneWidget widget(const_cast<vesk::TForm1&>(*simulator.Form()), input);
  if (!widget.RenderScene().save(QString::fromLocal8Bit(argv[first + 1]))) {
    std::cerr << "vesk-snapshot: cannot write " << argv[first + 1] << "\n";
    return 1;
  }
  return status;
}
