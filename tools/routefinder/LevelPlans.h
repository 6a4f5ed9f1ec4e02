// The route through the game, level by level: what the hero goes for, in
// order. The lattice search fills in every step between two goals.
#pragma once

#include <string>
#include <vector>

namespace vesk::route {

enum class Aim {
  Take,    // walk onto an item and pick it up (pay for it when it has a price)
  Touch,   // walk into a trigger
  Fight,   // step into an enemy until it falls
  Spikes,  // step into spikes and give their secret number
  Clear,   // pick up every free item in reach, fight the enemies that are no
           // great danger and answer every spikes, nearest first
  Leave,   // walk into the trigger that ends the level
  Trade,   // walk into a trading post until the journey's trades are answered
};

struct Goal {
  Aim aim = Aim::Take;
  std::string target;        // the object's name (empty for a clearing pass)
  bool optional = false;     // left out when nothing leads there
  std::string doneWhenGone;  // for a trigger that stays: done once this object is gone
  std::string alongWith;     // a trigger the goal lies in, touched with it
};

// The edges of its panel the hero may step past (a few places are reached
// only round the outside of a wall line).
enum Beyond : unsigned { Nowhere = 0, PastLeft = 1, PastRight = 2, PastTop = 4, PastBottom = 8 };

struct LevelPlan {
  int number = 0;  // 0 is the beginner's level
  std::string panel;
  std::vector<Goal> goals;
  // Triggers the hero may walk over on the way (help texts, colour switches).
  std::vector<std::string> harmless;
  // Free items, enemies and spikes that clearing leaves alone.
  std::vector<std::string> leave;
  unsigned beyond = Nowhere;
};

// The levels in the order they are played.
const std::vector<LevelPlan>& Route();

// Where a play-through goes, and how it gets in from the start panel.
struct Journey {
  std::string entry;  // a label clicked on the start panel, or a password typed there
  std::vector<LevelPlan> levels;
  // The answers to the trading posts' questions, in turn; "no" to any after them.
  std::vector<std::string> trades;
};

// The whole game, from the beginner's level to the final score.
const Journey& WholeGame();
// From level 3's password to the trading posts of level 4, where a trade is
// refused and then taken: a game that meets every kind of box.
const Journey& ToTheTraders();

}  // namespace vesk::route
