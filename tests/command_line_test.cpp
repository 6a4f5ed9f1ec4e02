#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace vesk {
namespace {

using Arguments = std::vector<std::string>;

// A new game starts as the player started this one, less what made or
// steered this game: in every spelling an option takes, with its value.
TEST(FreshStart, LeavesOutWhatMadeThisGameAndKeepsTheRest) {
  const struct {
    Arguments given, kept;
  } cases[] = {
      {{"veskgame"}, {"veskgame"}},
      {{"veskgame", "--seed", "5", "--record", "a.vsim"}, {"veskgame"}},
      {{"veskgame", "--seed=5", "-record", "a.vsim", "-platform", "xcb"}, {"veskgame", "-platform", "xcb"}},
      {{"/usr/games/veskgame", "--replay", "w.vsim", "--speed", "20", "--any-version"}, {"/usr/games/veskgame"}},
      {{"veskgame", "--continue", "--record=b.vsim", "-style=fusion"}, {"veskgame", "-style=fusion"}},
      // A value that looks like an option is still the option's value.
      {{"veskgame", "--record", "--seed", "-reverse"}, {"veskgame", "-reverse"}},
      {{"veskgame", "--replay-enters-scores", "--seeds"}, {"veskgame", "--replay-enters-scores", "--seeds"}},
  };
  for (const auto& c : cases) EXPECT_EQ(FreshStartArguments(c.given), c.kept) << c.given.size();
}

}  // namespace
}  // namespace vesk
