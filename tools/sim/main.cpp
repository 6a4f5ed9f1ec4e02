// vesk-sim [--seed N] [SCRIPT]: the whole game without a display.
#include <iostream>
#include <string>
#include <vector>

#include "tools/sim/Simulator.h"

int main(int argc, char** argv) {
  // cin on its own buffer: a read error of standard input then shows as one.
  std::ios::sync_with_stdio(false);
  return vesk::RunSim(std::vector<std::string>(argv + 1, argv + argc), std::cin, std::cout, std::cerr);
}
