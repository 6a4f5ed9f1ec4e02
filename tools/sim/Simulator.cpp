#include "tools/sim/Simulator.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "script/ScriptText.h"

namespace vesk {

std::string OpenScript(const std::string& path, std::ifstream& file) {
  namespace fs = std::filesystem;
  // With an error code passed in, status reports a failure through it instead of throwing.
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (error) return error.message();
  // A pipe reads like a file (vesk-sim <(...)); a directory would read as an empty script.
  if (fs::is_directory(status)) return "is a directory";
  if (!fs::is_regular_file(status) && !fs::is_fifo(status) && !fs::is_character_file(status))
    return "is not a regular file";
  // The stream itself says only that opening failed. Clearing errno first keeps a leftover value
  // from an earlier call from being given as the reason.
  errno = 0;
  file.open(path, std::ios::in | std::ios::binary);
  if (!file) return errno ? std::strerror(errno) : "cannot be opened";
  return "";
}

int RunSim(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
  std::optional<std::int64_t> seed;
  std::string scriptPath;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--seed" && i + 1 < args.size()) {
      seed = ScriptInteger(args[++i]);
      if (!seed) {
        err << "vesk-sim: --seed takes an integer\n";
        return Simulator::Malformed;
      }
    } else if (scriptPath.empty() && !arg.empty() && arg.rfind("--", 0) != 0) {
      scriptPath = arg;
    } else {
      err << "usage: vesk-sim [--seed N] [SCRIPT]\n";
      return Simulator::Malformed;
    }
  }
  std::ifstream file;
  if (!scriptPath.empty()) {
    const std::string problem = OpenScript(scriptPath, file);
    if (!problem.empty()) {
      err << "vesk-sim: cannot read " << scriptPath << ": " << problem << "\n";
      return Simulator::Malformed;
    }
  }
  // A script from a regular file drives nobody waiting on its lines; from
  // standard input, a pipe or a device each command's lines go out at once.
  std::error_code ignored;
  const bool regular = !scriptPath.empty() && std::filesystem::is_regular_file(scriptPath, ignored);
  Simulator simulator(scriptPath.empty() ? in : file, out, err, seed,
                      regular ? Simulator::Output::AtEnd : Simulator::Output::EachCommand);
  return simulator.Run();
}

}  // namespace vesk
