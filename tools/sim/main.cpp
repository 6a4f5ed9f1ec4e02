// vesk-sim [--seed N] [SCRIPT]: the whole game without a display.
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "tools/sim/Simulator.h"

int main(int argc, char** argv) {
  std::optional<std::int64_t> seed;
  std::string scriptPath;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--seed" && i + 1 < argc) {
      try {
        std::size_t used = 0;
        seed = std::stoll(argv[++i], &used);
        if (used != std::string(argv[i]).size()) throw std::invalid_argument("seed");
      } catch (const std::exception&) {
        std::cerr << "vesk-sim: --seed takes an integer\n";
        return 2;
      }
    } else if (scriptPath.empty() && arg.rfind("--", 0) != 0) {
      scriptPath = arg;
    } else {
      std::cerr << "usage: vesk-sim [--seed N] [SCRIPT]\n";
      return 2;
    }
  }
  std::ifstream file;
  if (!scriptPath.empty()) {
    file.open(scriptPath);
    if (!file) {
      std::cerr << "vesk-sim: cannot read " << scriptPath << "\n";
      return 2;
    }
  }
  vesk::Simulator simulator(scriptPath.empty() ? std::cin : file, std::cout, std::cerr, seed);
  return simulator.Run();
}
