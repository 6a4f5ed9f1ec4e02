// vesk-sim: the script interpreter over the headless backend, the whole
// game without a display.
#pragma once

#include <cstdint>
#include <fstream>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "platform/headless/Headless.h"
#include "script/Interpreter.h"

namespace vesk {

class Simulator {
 public:
  static constexpr int Ok = ScriptInterpreter::Ok;
  static constexpr int Malformed = ScriptInterpreter::Malformed;
  static constexpr int NoAnswer = ScriptInterpreter::NoAnswer;
  using Output = ScriptInterpreter::Output;

  Simulator(std::istream& script, std::ostream& out, std::ostream& err, std::optional<std::int64_t> seed,
            Output output = Output::EachCommand)
      : interpreter_(platform_, script, out, err, seed, output) {}
  // Runs the script to its end; returns the exit code.
  int Run() { return interpreter_.Run(); }
  // The window as the script left it (null when it did not load).
  const TForm1* Form() const { return interpreter_.Form(); }

 private:
  HeadlessPlatform platform_;  // outlives the interpreter, which lets it go
  ScriptInterpreter interpreter_;
};

// Opens the script at `path`; returns why it cannot be read (a directory, a
// missing or unreadable file), or an empty text when `file` is open.
std::string OpenScript(const std::string& path, std::ifstream& file);

// The whole of vesk-sim: `args` as on its command line (without the program's
// name), the script from its file or else from `in`; returns the exit code.
int RunSim(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace vesk
