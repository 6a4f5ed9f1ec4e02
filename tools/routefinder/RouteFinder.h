// Plays the game along the route of LevelPlans: a breadth-first search over
// the hero's 10-pixel lattice (where steps past the panel's edge count more)
// finds the way to each goal, and the session takes it one tick of the game
// clock at a time.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <set>
#include <string>
#include <vector>

#include "tools/routefinder/GameSession.h"
#include "tools/routefinder/Hands.h"
#include "tools/routefinder/LevelPlans.h"

namespace vesk::route {

// How one play-through went.
struct Outcome {
  bool finished = false;  // the final score was shown
  std::string failure;
  std::int64_t cashShort = 0;  // what the route could not pay for
  std::int64_t lifeShort = 0;  // life the route lacked to be safe in a fight
  int levelsDone = 0;
  std::int64_t steps = 0;
  std::int64_t stepsOffPanel = 0;  // steps that ended with the hero partly off its panel
  std::int32_t score = 0;
};

struct Cheats {
  int gold = 0;    // "GoldCoins!" typed this many times
  int health = 0;  // "MoreHealth!" typed this many times
};

class RouteFinder {
 public:
  RouteFinder(GameSession& session, Hands& hands, const Journey& journey, std::ostream& log, bool explore);
  Outcome Play(const Cheats& cheats);
  // The answer to the trading post's question that is open now.
  std::string TradeAnswer() const;

 private:
  struct Position {
    std::int32_t left = 0, top = 0;
    bool operator==(const Position&) const = default;
  };
  struct Direction {
    const char* key;
    std::int32_t dx, dy;
  };
  // What the hero's rectangle would touch at one place of the lattice, in
  // the order of its scene list.
  enum class Kind { Wall, Spikes, Enemy, Trigger, Item, Other };
  struct Touched {
    int index = 0;
    Kind kind = Kind::Other;
    bool goal = false;       // the goal, or for a clearing pass something to go for
    bool avoided = false;    // to stay clear of
    bool fightable = false;  // an enemy the hero may fight
  };
  struct Spot {
    std::vector<Touched> touched;
    bool Has(Kind kind) const;
    bool Free() const;
    // What a step onto this place processes: nothing when a wall stands
    // there without a trigger, else everything from the last spikes in the
    // scene order on (the kit walks the list backwards and stops at spikes).
    std::vector<Touched> Processed() const;
  };

  void PlayLevel(const LevelPlan& plan);
  bool Reach(const LevelPlan& plan, const Goal& goal);
  bool Done(const LevelPlan& plan, const Goal& goal) const;
  const Direction* NextStep(const LevelPlan& plan, const Goal& goal);
  void TakeStep(const Direction& direction);
  bool SafeToStep(const Direction& direction);

  Spot Look(const LevelPlan& plan, const Goal& goal, Position at) const;
  bool IsTarget(const Goal& goal, const Spot& spot) const;
  std::vector<const Direction*> Search(const LevelPlan& plan, const Goal& goal);
  std::uint64_t SceneSignature() const;
  void Explore(const LevelPlan& plan);

  TComponent* Find(const std::string& name) const;
  bool Worth(const LevelPlan& plan, const class TVeskItem& item) const;
  bool Fightable(const LevelPlan& plan, const class TVeskBadguy& enemy) const;
  std::int64_t FightCost(const class TVeskBadguy& enemy) const;
  bool Avoid(const LevelPlan& plan, const Goal& goal, const TComponent& object) const;
  void Fail(const std::string& reason);
  std::string Answer(const Box& box);
  Position Here() const;

  bool JourneyDone() const;

  GameSession& session_;
  Hands& hands_;
  const Journey& journey_;
  std::ostream& log_;
  bool explore_;
  Outcome outcome_;
  std::vector<std::string> cheatAnswers_;
  // The path being walked and the scene it was planned in.
  std::vector<const Direction*> path_;
  std::size_t pathStep_ = 0;
  std::vector<Position> pathPlaces_;  // where the hero stands after each move of the path
  Position pathExpected_;
  std::uint64_t pathScene_ = 0;
  const Goal* pathGoal_ = nullptr;
  // Enemies the hero has stepped into: clearing fights them to the end.
  std::set<const class TVeskBadguy*> engaged_;
};

}  // namespace vesk::route
