// vesk-routefinder: plays the whole game from the start panel to the final
// score along the route of LevelPlans.cpp and writes what it did as a
// vesk-sim script.
//
//   vesk-routefinder [--seed N] [--gold G] [--health H] [--explore] [--verbose] [SCRIPT]
//
// The cheat codes start at G and H and are raised by themselves while a
// play-through runs short of cash for the route's purchases or of life for
// a safe fight; then as many as can be spared are taken away again. The
// script of the play-through that reaches the final score with the fewest
// codes goes to SCRIPT (or standard output), after vesk-sim's own driver has
// replayed it alike; a summary goes to standard error. --explore adds to the
// summary what the hero can reach at each level's start and wherever a goal
// is out of reach; --verbose the goals of every play-through, not only of the
// one kept.
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tools/routefinder/GameSession.h"
#include "tools/routefinder/RouteFinder.h"
#include "tools/sim/Simulator.h"

namespace {

constexpr int MaxAttempts = 40;

struct Attempt {
  vesk::route::Cheats cheats;
  vesk::route::Outcome outcome;
  std::vector<std::string> script;
  std::vector<std::string> transcript;
  std::size_t commands = 0;
  std::string log;
};

bool verbose = false;

Attempt Play(long long seed, const vesk::route::Cheats& cheats, bool explore) {
  Attempt attempt;
  attempt.cheats = cheats;
  std::ostringstream log;
  {
    vesk::route::GameSession session(seed);
    vesk::route::RouteFinder finder(session, log, explore);
    attempt.outcome = finder.Play(cheats);
    attempt.script = session.Script();
    attempt.transcript = session.Transcript();
    attempt.commands = session.CommandCount();
  }
  attempt.log = log.str();
  if (verbose) std::cerr << attempt.log;
  const vesk::route::Outcome& o = attempt.outcome;
  std::cerr << cheats.gold << " x GoldCoins!, " << cheats.health << " x MoreHealth!: " << o.levelsDone << " levels, "
            << o.steps << " steps, score " << o.score;
  if (o.finished)
    std::cerr << ", final score shown\n";
  else
    std::cerr << "\n  " << (o.failure.empty() ? "purchases left out for want of cash" : o.failure) << "\n";
  return attempt;
}

std::string ScriptText(const Attempt& attempt, long long seed) {
  std::ostringstream text;
  text << "# vesk-sim --seed " << seed << "\n"
       << "# The whole game from the start panel to the final score, every step of the\n"
       << "# hero taken by the game clock. Made by tools/routefinder (vesk-routefinder\n"
       << "# --seed " << seed << "): a lattice search over the real game model. Its README\n"
       << "# tells how to make this script and its transcript again.\n";
  for (const std::string& line : attempt.script) text << line << "\n";
  return text.str();
}

// Runs the script through vesk-sim's own driver and compares what it prints
// with what the finder saw while it played.
bool Replays(const std::string& script, long long seed, const std::vector<std::string>& expected) {
  std::istringstream in(script);
  std::ostringstream out, err;
  const int status = vesk::Simulator(in, out, err, seed).Run();
  std::string wanted;
  for (const std::string& line : expected) wanted += line + "\n";
  if (status == vesk::Simulator::Ok && out.str() == wanted) return true;
  std::cerr << "the script does not replay alike in vesk-sim (exit " << status << "): " << err.str() << "\n";
  return false;
}

bool ReadNumber(const char* text, long long& value) {
  try {
    std::size_t used = 0;
    value = std::stoll(text, &used);
    return used == std::string(text).size();
  } catch (const std::exception&) {
    return false;
  }
}

int Usage() {
  std::cerr << "usage: vesk-routefinder [--seed N] [--gold G] [--health H] [--explore] [--verbose] [SCRIPT]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  long long seed = 1;
  vesk::route::Cheats cheats;
  bool explore = false;
  std::string outputPath;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    long long value = 0;
    if ((arg == "--seed" || arg == "--gold" || arg == "--health") && i + 1 < argc) {
      if (!ReadNumber(argv[++i], value) || (arg != "--seed" && (value < 0 || value > 10000))) return Usage();
      if (arg == "--seed") seed = value;
      if (arg == "--gold") cheats.gold = static_cast<int>(value);
      if (arg == "--health") cheats.health = static_cast<int>(value);
    } else if (arg == "--explore") {
      explore = true;
    } else if (arg == "--verbose") {
      verbose = true;
    } else if (outputPath.empty() && arg.rfind("--", 0) != 0) {
      outputPath = arg;
    } else {
      return Usage();
    }
  }

  // Raise the codes until a play-through reaches the end.
  std::optional<Attempt> best;
  for (int attempt = 1; attempt <= MaxAttempts && !best; ++attempt) {
    Attempt tried = Play(seed, cheats, explore);
    const vesk::route::Outcome& o = tried.outcome;
    if (o.finished) {
      best = std::move(tried);
    } else if (o.cashShort == 0 && o.lifeShort == 0) {
      std::cerr << tried.log << "stuck: " << o.failure << "\n";
      return 1;
    } else {
      cheats.gold += static_cast<int>((o.cashShort + 99) / 100);
      cheats.health += static_cast<int>((o.lifeShort + 99) / 100);
    }
  }
  if (!best) {
    std::cerr << "no play-through reached the final score\n";
    return 1;
  }
  // Then take away what can be spared, one code at a time.
  for (bool gold : {true, false}) {
    for (int attempt = 0; attempt < MaxAttempts; ++attempt) {
      vesk::route::Cheats fewer = best->cheats;
      int& count = gold ? fewer.gold : fewer.health;
      if (count == 0) break;
      --count;
      Attempt tried = Play(seed, fewer, false);
      if (!tried.outcome.finished) break;
      best = std::move(tried);
    }
  }

  std::cerr << best->log;
  const std::string text = ScriptText(*best, seed);
  if (!Replays(text, seed, best->transcript)) return 1;
  std::ofstream file;
  if (!outputPath.empty()) file.open(outputPath);
  std::ostream& out = outputPath.empty() ? std::cout : file;
  out << text;
  out.flush();
  std::cerr << "script: " << best->commands << " commands, " << best->outcome.steps << " steps ("
            << best->outcome.stepsOffPanel << " off the panel); cheat codes: " << best->cheats.gold << " x GoldCoins!, "
            << best->cheats.health << " x MoreHealth!; final score " << best->outcome.score
            << "; vesk-sim's driver replays it alike\n";
  return out ? 0 : 1;
}
