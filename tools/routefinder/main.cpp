// vesk-routefinder: plays the whole game from the start panel to the final
// score along the route of LevelPlans.cpp and writes what it did as a
// vesk-sim script.
//
//   vesk-routefinder [--seed N] [--gold G] [--health H] [--explore] [--verbose]
//                    [--traders] [--presses] [--window VESKGAME] [SCRIPT]
//
// --traders goes from level 3's password to the trading posts of level 4
// instead, where a trade is refused and then taken. --presses makes every move
// a key press as a window gets it: the key-down event's step, then the next
// tick's (a key and a tap in the script). --window plays the route
// found in a real window: VESKGAME runs with --seed and --record SCRIPT on the
// X server of DISPLAY (one with no window manager), driven by xdotool.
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
#include "tools/routefinder/Hands.h"
#include "tools/routefinder/RouteFinder.h"
#include "tools/routefinder/WindowHands.h"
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

const vesk::route::Journey* journey = &vesk::route::WholeGame();
bool presses = false;  // moves as key presses, as the window gets them

Attempt Play(long long seed, const vesk::route::Cheats& cheats, bool explore) {
  Attempt attempt;
  attempt.cheats = cheats;
  std::ostringstream log;
  {
    vesk::route::GameSession session(seed);
    vesk::route::ScriptHands hands(presses);
    vesk::route::RouteFinder finder(session, hands, *journey, log, explore);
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
    std::cerr << (journey->trades.empty() ? ", final score shown\n" : ", trades done\n");
  else
    std::cerr << "\n  " << (o.failure.empty() ? "purchases left out for want of cash" : o.failure) << "\n";
  return attempt;
}

std::string ScriptText(const Attempt& attempt, long long seed) {
  std::ostringstream text;
  text << "# vesk-sim --seed " << seed << "\n"
       << (journey->trades.empty() ? "# The whole game from the start panel to the final score, every step of the\n"
                                   : "# From level 3's password to level 4's trading posts, every step of the\n")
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
  std::cerr << "usage: vesk-routefinder [--seed N] [--gold G] [--health H] [--explore] [--verbose] [--traders]\n"
               "                        [--presses] [--window VESKGAME] [SCRIPT]\n";
  return 2;
}

// Plays the journey in a real window with these codes; the window's
// recording is the script.
int PlayInWindow(const std::string& veskgame, long long seed, const vesk::route::Cheats& cheats,
                 const std::string& recording) {
  using vesk::route::Run;
  const std::string pid = Run("(" + vesk::route::Quoted(veskgame) + " --seed " + std::to_string(seed) + " --record " +
                              vesk::route::Quoted(recording) + " >/dev/null 2>&1 & echo $!)");
  std::string window;
  for (int i = 0; i < 1000 && window.empty(); ++i, vesk::route::Pause(10))
    window = Run("xdotool search --onlyvisible --pid " + pid + " 2>/dev/null | head -1");
  if (window.empty()) {
    std::cerr << "the game shows no window (is DISPLAY an X server?)\n";
    return 1;
  }
  int status = 0;
  try {
    vesk::route::GameSession session(seed);
    vesk::route::WindowHands hands(recording, pid, window);
    vesk::route::RouteFinder finder(session, hands, *journey, std::cerr, false);
    // The session runs the window's answers; it must never find a box without one.
    session.SetAnswerer([](const vesk::route::Box&) { return std::string(); });
    hands.SetTradeAnswer([&finder] { return finder.TradeAnswer(); });
    const vesk::route::Outcome o = finder.Play(cheats);
    hands.Settle(session);
    if (!o.finished) {
      std::cerr << "the game in the window did not get there: " << o.failure << "\n";
      status = 1;
    } else {
      std::cerr << "played in the window: " << o.steps << " key presses; the recording is " << recording << "\n";
      // The window's last picture, to hold against vesk-snapshot of the recording.
      if (!Run("command -v import").empty()) {
        Run("import -window " + window + " " + vesk::route::Quoted(recording + ".png"));
        std::cerr << "the window's picture at the end: " << recording << ".png\n";
      }
    }
  } catch (const std::exception& error) {
    std::cerr << "playing in the window: " << error.what() << "\n";
    status = 1;
  }
  Run("kill " + pid);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  long long seed = 1;
  vesk::route::Cheats cheats;
  bool explore = false;
  std::string outputPath;
  std::string veskgame;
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
    } else if (arg == "--presses") {
      presses = true;
    } else if (arg == "--traders") {
      journey = &vesk::route::ToTheTraders();
    } else if (arg == "--window" && i + 1 < argc) {
      veskgame = argv[++i];
      presses = true;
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
    std::cerr << "no play-through reached the end\n";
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
  if (!veskgame.empty()) {
    if (outputPath.empty()) return Usage();
    // Real time is not the script's: the ghost's clock runs on while the
    // hands answer boxes. Twice the codes leave room for what that costs.
    const vesk::route::Cheats twice{2 * best->cheats.gold, 2 * best->cheats.health};
    std::cerr << "in the window with " << twice.gold << " x GoldCoins!, " << twice.health << " x MoreHealth!\n";
    return PlayInWindow(veskgame, seed, twice, outputPath);
  }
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
