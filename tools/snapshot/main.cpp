// vesk-snapshot [--seed N] SCRIPT OUT.png: plays a vesk-sim script headless,
// then draws the window as the script left it into a PNG, exactly as the
// game's window draws it. For looking at levels without playing to them.
// Without --seed the seed comes from the script's first line
// `# vesk-sim --seed N`, as vesk-sim takes it.
#include <QApplication>
#include <QImage>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <streambuf>
#include <string>
#include <vector>

#include "platform/qt/QtBackend.h"
#include "platform/qt/SceneWidget.h"
#include "script/ScriptText.h"
#include "tools/sim/Simulator.h"

namespace {

constexpr const char* kUsage = "usage: vesk-snapshot [--seed N] SCRIPT OUT.png\n";

// The picture is only looked at: nothing to report back.
class NoInput final : public vesk::ISceneInput {
 public:
  void KeyDown(std::uint16_t, bool) override {}
  void KeyUp(std::uint16_t, bool) override {}
  void LabelClicked(vesk::TLabel&) override {}
  void WindowActivationChanged(bool) override {}
};

// What the script prints is not the picture: dropped as it comes, so the
// memory stays the same however much the script prints.
class Discard final : public std::streambuf {
 protected:
  int_type overflow(int_type byte) override { return traits_type::not_eof(byte); }
  std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

// vesk-sim's messages, under this program's name, passed on a line at a
// time (a message never spans lines).
class Renamed final : public std::streambuf {
 public:
  ~Renamed() override { Pass(); }

 protected:
  int_type overflow(int_type byte) override {
    if (traits_type::eq_int_type(byte, traits_type::eof())) return traits_type::not_eof(byte);
    line_ += traits_type::to_char_type(byte);
    if (line_.back() == '\n') Pass();
    return byte;
  }
  int sync() override {
    Pass();
    return 0;
  }

 private:
  void Pass() {
    if (line_.empty()) return;
    const std::string from = "vesk-sim: ", to = "vesk-snapshot: ";
    for (std::size_t at = 0; (at = line_.find(from, at)) != std::string::npos; at += to.size())
      line_.replace(at, from.size(), to);
    std::cerr << line_ << std::flush;
    line_.clear();
  }
  std::string line_;
};

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::cout << kUsage
              << "Plays the vesk-sim script SCRIPT without a window and draws the window as the\n"
                 "script left it into the picture OUT.png. The seed is N, else the one the\n"
                 "script's first line names (# vesk-sim --seed N), else the clock's.\n";
    return 0;
  }
  std::optional<std::int64_t> seed;
  std::size_t first = 0;
  if (args.size() > 1 && args[0] == "--seed") {
    seed = vesk::ScriptInteger(args[1]);
    if (!seed) {
      std::cerr << "vesk-snapshot: --seed takes an integer\n";
      return 2;
    }
    first = 2;
  }
  if (args.size() - first != 2) {
    std::cerr << kUsage;
    return 2;
  }
  const std::string& scriptPath = args[first];
  const std::string& picturePath = args[first + 1];
  std::ifstream script;
  if (const std::string problem = vesk::OpenScript(scriptPath, script); !problem.empty()) {
    std::cerr << "vesk-snapshot: cannot read " << scriptPath << ": " << problem << "\n";
    return 2;
  }
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);

  Discard dropped;
  std::ostream transcript(&dropped);
  Renamed errors;
  std::ostream err(&errors);
  vesk::Simulator simulator(script, transcript, err, seed);
  const int status = simulator.Run();
  err.flush();
  if (!simulator.Form()) return status;

  NoInput input;
  vesk::SceneWidget widget(const_cast<vesk::TForm1&>(*simulator.Form()), input);
  if (!widget.RenderScene().save(QString::fromLocal8Bit(picturePath.c_str()))) {
    std::cerr << "vesk-snapshot: cannot write " << picturePath << "\n";
    return 1;
  }
  return status;
}
