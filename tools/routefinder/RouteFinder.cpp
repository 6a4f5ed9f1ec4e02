#include "tools/routefinder/RouteFinder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <ostream>
#include <queue>
#include <set>

#include "kit/VeskBadguy.h"
#include "kit/VeskItem.h"
#include "kit/VeskSpikes.h"
#include "kit/VeskTrigger.h"
#include "kit/VeskWall.h"

namespace vesk::route {
namespace {

constexpr std::int32_t StepSize = 10;
// Steps the finder allows itself for one goal before it gives up.
constexpr int StepsPerGoal = 6000;
// How far the hero may leave its panel, and what a step out there costs.
constexpr std::int32_t OffPanel = 80;
constexpr int OffPanelCost = 4;
// The most life a fight that a clearing pass takes on may be likely to need.
constexpr std::int64_t ClearingBudget = 500;

const char* AimName(Aim aim) {
  switch (aim) {
    case Aim::Take:
      return "take";
    case Aim::Touch:
      return "touch";
    case Aim::Fight:
      return "fight";
    case Aim::Spikes:
      return "spikes";
    case Aim::Clear:
      return "clear";
    case Aim::Leave:
      return "leave by";
    case Aim::Trade:
      return "trade at";
  }
  return "?";
}

std::string Describe(const Goal& goal) {
  return goal.target.empty() ? AimName(goal.aim) : std::string(AimName(goal.aim)) + " " + goal.target;
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The most an enemy's blow can take: (attack - defence, at least 0), plus
// at most attack - 1 from the random share, plus at most (attack mod 5) - 1.
std::int64_t WorstBlow(std::int64_t attack, std::int64_t defence) {
  if (attack <= 0) return 0;
  return std::max<std::int64_t>(0, attack - defence) + (attack - 1) + std::max<std::int64_t>(0, attack % 5 - 1);
}

// The average of a blow: (attack - defence, at least 0), plus the mean of
// RandomBelow(attack) / (RandomBelow(defence) + 1), plus the mean of
// RandomBelow(attack mod 5).
double AverageBlow(std::int64_t attack, std::int64_t defence) {
  if (attack <= 0) return 0;
  double harmonic = 0;  // mean of 1 / (d + 1) for d below defence
  if (defence <= 0) {
    harmonic = 1;
  } else {
    for (std::int64_t d = 1; d <= std::min<std::int64_t>(defence, 100000); ++d) harmonic += 1.0 / d;
    harmonic /= static_cast<double>(std::min<std::int64_t>(defence, 100000));
  }
  return static_cast<double>(std::max<std::int64_t>(0, attack - defence)) + (attack - 1) / 2.0 * harmonic +
         std::max<std::int64_t>(0, attack % 5 - 1) / 2.0;
}

}  // namespace

RouteFinder::RouteFinder(GameSession& session, Hands& hands, const Journey& journey, std::ostream& log, bool explore)
    : session_(session), hands_(hands), journey_(journey), log_(log), explore_(explore) {
  session_.SetAnswerer([this](const Box& box) { return Answer(box); });
}

RouteFinder::Position RouteFinder::Here() const { return {session_.Hero().Left(), session_.Hero().Top()}; }

TComponent* RouteFinder::Find(const std::string& name) const { return session_.Form().FindComponent(name); }

void RouteFinder::Fail(const std::string& reason) {
  if (outcome_.failure.empty()) outcome_.failure = reason;
}

// ---- Boxes ------------------------------------------------------------------

std::string RouteFinder::Answer(const Box& box) {
  if (box.kind == Box::Kind::Input && box.caption == "Enter password") {
    if (cheatAnswers_.empty()) return "cancel";
    std::string answer = "reply " + cheatAnswers_.front();
    cheatAnswers_.erase(cheatAnswers_.begin());
    return answer;
  }
  if (box.kind == Box::Kind::Input && box.caption == "You hit spikes!") {
    // The spikes asking are the last ones in the scene order that the hero
    // overlaps now, drawn over them in the middle of its step.
    const std::string total = box.prompt.substr(box.prompt.find_last_of(' ') + 1);
    auto touched = session_.Hero().GetTouchedObjects();
    for (int i = touched->Count() - 1; i >= 0; --i) {
      auto* spikes = dynamic_cast<TVeskSpikes*>(touched->Objects(i));
      if (spikes && std::to_string(spikes->Total) == total) return "reply-secret " + spikes->Name();
    }
    Fail("spikes asked, but none found under the hero");
    return "";
  }
  if (box.kind == Box::Kind::Input && box.caption == TForm1::RiddleCaption) return "reply time";
  if (box.kind == Box::Kind::Confirm) return TradeAnswer();
  Fail("a box the route does not know: " + box.caption);
  return "";
}

std::string RouteFinder::TradeAnswer() const {
  const auto answered = static_cast<std::size_t>(session_.ConfirmsAnswered());
  return answered < journey_.trades.size() ? journey_.trades[answered] : "no";
}

bool RouteFinder::JourneyDone() const {
  if (journey_.trades.empty()) return session_.SawMessageStarting("Final Score of ");
  return static_cast<std::size_t>(session_.ConfirmsAnswered()) >= journey_.trades.size();
}

// ---- Looking at the lattice -------------------------------------------------

bool RouteFinder::Worth(const LevelPlan& plan, const TVeskItem& item) const {
  if (item.CashValue < 0 || Contains(plan.leave, item.Name())) return false;
  return item.ItemName.empty() || session_.Hero().Stats()->Items().IndexOf(item.ItemName) < 0;
}

std::int64_t RouteFinder::FightCost(const TVeskBadguy& enemy) const {
  // What a whole fight is likely to take of the hero's life: the exchanges
  // it needs (seven in ten let the hero strike) times the enemy's average
  // blow, with a fifth more for bad luck, and the worst blow on top, which
  // the last exchange must still leave the hero above.
  const TVesk& hero = session_.Hero();
  const double grows = enemy.Stats()->PersonName == "Necromicus" ? 3.0 : 1.0;
  const double heroBlow = AverageBlow(hero.GetAttack(), enemy.GetDefense());
  const double exchanges = heroBlow <= 0 ? 1e9 : std::ceil(std::max(1, enemy.GetLife()) / (0.7 * heroBlow));
  double taken = 0, attack = enemy.GetAttack();
  for (int i = 0; i < exchanges && i < 1000; ++i) {
    attack *= grows;
    taken += AverageBlow(static_cast<std::int64_t>(std::min(attack, 2e9)), hero.GetDefense());
  }
  if (exchanges >= 1000) taken = 1e12;
  return static_cast<std::int64_t>(1.2 * taken) +
         WorstBlow(static_cast<std::int64_t>(std::min(attack, 2e9)), hero.GetDefense());
}

bool RouteFinder::Fightable(const LevelPlan& plan, const TVeskBadguy& enemy) const {
  // Worth fighting while clearing: the hero's blows get through its defence
  // and the fight is no great danger.
  if (Contains(plan.leave, enemy.Name())) return false;
  const TVesk& hero = session_.Hero();
  if (hero.GetAttack() <= enemy.GetDefense()) return false;
  // A fight once begun is fought to its end. Which fights a clearing pass
  // takes on does not hang on the hero's life, so more life from the cheat
  // codes leaves the route as it was; the strong enemies are goals of their own.
  return engaged_.count(&enemy) || FightCost(enemy) <= ClearingBudget;
}

bool RouteFinder::Avoid(const LevelPlan& plan, const Goal& goal, const TComponent& object) const {
  if (object.Name() == goal.target || (!goal.alongWith.empty() && object.Name() == goal.alongWith)) return false;
  if (object.ClassNameIs("TVeskTrigger")) return !Contains(plan.harmless, object.Name());
  if (const auto* item = dynamic_cast<const TVeskItem*>(&object)) {
    // An item of a name the hero owns is refused and stays where it is. One
    // with a price is kept clear of even when the hero could not pay for it,
    // so the route does not hang on the cash the cheat codes gave.
    const TVeskPersInfo& stats = *session_.Hero().Stats();
    if (!item->ItemName.empty() && stats.Items().IndexOf(item->ItemName) >= 0) return false;
    return item->CashValue < 0 || Contains(plan.leave, item->Name());
  }
  return false;
}

bool RouteFinder::Spot::Has(Kind kind) const {
  return std::any_of(touched.begin(), touched.end(), [&](const Touched& t) { return t.kind == kind; });
}

bool RouteFinder::Spot::Free() const {
  return std::none_of(touched.begin(), touched.end(), [](const Touched& t) {
    return t.avoided || t.kind == Kind::Wall || t.kind == Kind::Spikes || t.kind == Kind::Enemy;
  });
}

std::vector<RouteFinder::Touched> RouteFinder::Spot::Processed() const {
  if (Has(Kind::Wall) && !Has(Kind::Trigger)) return {};
  int lastSpikes = -1;
  for (const Touched& t : touched)
    if (t.kind == Kind::Spikes) lastSpikes = t.index;
  std::vector<Touched> processed;
  for (const Touched& t : touched)
    if (t.index >= lastSpikes) processed.push_back(t);
  return processed;
}

RouteFinder::Spot RouteFinder::Look(const LevelPlan& plan, const Goal& goal, Position at) const {
  Spot spot;
  const TVesk& hero = session_.Hero();
  const TRect mine{at.left, at.top, at.left + hero.Width(), at.top + hero.Height()};
  const TStringList& scene = *hero.SceneObjects;
  const bool clearing = goal.aim == Aim::Clear;
  for (int i = 0; i < scene.Count(); ++i) {
    auto* control = dynamic_cast<TControl*>(scene.Objects(i));
    if (!control || control->Destroyed() || control->ClassNameIs("TVesk")) continue;
    if (!RectsTouch(mine, control->BoundsRect())) continue;
    Touched t;
    t.index = i;
    auto* item = std::strcmp(control->ClassName(), "TVeskItem") == 0 ? static_cast<TVeskItem*>(control) : nullptr;
    if (control->ClassNameIs("TVeskWall")) {
      t.kind = Kind::Wall;
    } else if (control->ClassNameIs("TVeskSpikes")) {
      t.kind = Kind::Spikes;
      if (goal.aim == Aim::Clear) t.goal = !Contains(plan.leave, control->Name());
    } else if (control->ClassNameIs("TVeskBadguy")) {
      t.kind = Kind::Enemy;
      t.fightable = Fightable(plan, *static_cast<TVeskBadguy*>(control));
      if (goal.aim == Aim::Clear) t.goal = t.fightable;
    } else if (control->ClassNameIs("TVeskTrigger")) {
      t.kind = Kind::Trigger;
    } else if (item) {
      t.kind = Kind::Item;
      if (clearing) t.goal = Worth(plan, *item);
    }
    if (!clearing && control->Name() == goal.target) {
      t.goal = true;
      if (t.kind == Kind::Enemy) t.fightable = true;
    } else if (!t.goal) {
      t.avoided = Avoid(plan, goal, *control);
    }
    spot.touched.push_back(t);
  }
  return spot;
}

bool RouteFinder::IsTarget(const Goal& goal, const Spot& spot) const {
  auto anyGoal = [](const std::vector<Touched>& list, Kind kind) {
    return std::any_of(list.begin(), list.end(), [&](const Touched& t) { return t.goal && t.kind == kind; });
  };
  if (goal.aim == Aim::Take || goal.aim == Aim::Clear) {
    if (spot.Free() && anyGoal(spot.touched, Kind::Item)) return true;
    if (goal.aim != Aim::Clear) return false;
  }
  const std::vector<Touched> processed = spot.Processed();
  const bool goalProcessed = std::any_of(processed.begin(), processed.end(), [](const Touched& t) { return t.goal; });
  if (!goalProcessed) return false;
  for (const Touched& t : processed) {
    if (t.avoided) return false;
    if (t.kind == Kind::Enemy && !t.fightable) return false;
  }
  switch (goal.aim) {
    case Aim::Touch:
    case Aim::Leave:
    case Aim::Trade:
      // A wall beside a trigger does not keep it from firing, and spikes
      // under it are answered; fights are left to their own goals.
      return std::none_of(processed.begin(), processed.end(), [](const Touched& t) { return t.kind == Kind::Enemy; });
    case Aim::Fight:
      return anyGoal(processed, Kind::Enemy);
    case Aim::Spikes:
      return anyGoal(processed, Kind::Spikes);
    case Aim::Clear:
      return anyGoal(processed, Kind::Enemy) || anyGoal(processed, Kind::Spikes);
    default:
      return false;
  }
}

std::vector<const RouteFinder::Direction*> RouteFinder::Search(const LevelPlan& plan, const Goal& goal) {
  static const Direction directions[] = {
      {"Left", -StepSize, 0}, {"Right", StepSize, 0}, {"Up", 0, -StepSize}, {"Down", 0, StepSize}};
  const TVesk& hero = session_.Hero();
  const TControl* panel = hero.Parent();
  const Position start = Here();
  // Nothing but walls keeps the hero on its panel, and a few places are only
  // reached round the outside of a wall line; such steps cost more, so the
  // route stays on the panel where it can.
  const std::int32_t maxLeft = panel->Width() - hero.Width(), maxTop = panel->Height() - hero.Height();
  auto onPanel = [&](Position p) { return p.left >= 0 && p.top >= 0 && p.left <= maxLeft && p.top <= maxTop; };
  auto inReach = [&](Position p) {
    auto margin = [&](Beyond edge) { return (plan.beyond & edge) ? OffPanel : 0; };
    return p.left >= -margin(PastLeft) && p.top >= -margin(PastTop) && p.left <= maxLeft + margin(PastRight) &&
           p.top <= maxTop + margin(PastBottom);
  };

  struct Node {
    Position from;
    const Direction* by = nullptr;
    int cost = 0;
    bool done = false;
  };
  auto key = [](Position p) { return (std::int64_t{p.left} << 32) ^ static_cast<std::uint32_t>(p.top); };
  std::map<std::int64_t, Node> nodes;
  std::map<std::int64_t, bool> targets;
  using Entry = std::pair<int, std::int64_t>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
  std::map<std::int64_t, Position> places;
  pathPlaces_.clear();
  nodes[key(start)] = Node{start, nullptr, 0, false};
  places[key(start)] = start;
  queue.push({0, key(start)});
  while (!queue.empty()) {
    const auto [cost, atKey] = queue.top();
    queue.pop();
    Node& node = nodes[atKey];
    if (node.done || cost > node.cost) continue;
    node.done = true;
    const Position at = places[atKey];
    if (targets[atKey]) {
      std::vector<const Direction*> path;
      for (std::int64_t k = atKey; k != key(start);) {
        const Node& step = nodes[k];
        path.push_back(step.by);
        pathPlaces_.push_back(places[k]);
        k = key(step.from);
      }
      std::reverse(path.begin(), path.end());
      std::reverse(pathPlaces_.begin(), pathPlaces_.end());
      return path;
    }
    for (const Direction& direction : directions) {
      if (hands_.StepsPerMove() == 2) {
        // A key press: the key-down event's step, then the next tick's
        // from wherever the first left the hero.
        const Position first{at.left + direction.dx, at.top + direction.dy};
        const Position second{first.left + direction.dx, first.top + direction.dy};
        if (!inReach(first)) continue;
        // A wall with no trigger processes nothing: a step into it is only lost.
        auto onlyWall = [](const Spot& spot) { return spot.Has(Kind::Wall) && !spot.Has(Kind::Trigger); };
        const Spot one = Look(plan, goal, first);
        const Spot two = Look(plan, goal, second);
        Position next = first;
        bool target = false;
        if (IsTarget(goal, one)) {
          // The tick's step after it must do no harm.
          if (!(two.Free() || onlyWall(two) || IsTarget(goal, two))) continue;
          target = true;
        } else if (!one.Free()) {
          continue;
        } else if (inReach(second) && IsTarget(goal, two)) {
          next = second;
          target = true;
        } else if (inReach(second) && two.Free()) {
          next = second;
        } else if (!onlyWall(two)) {
          continue;
        }
        // A move that meets the goal ends the path: its node is apart from the place's own.
        const std::int64_t nextKey = key(next) ^ (target ? std::int64_t{1} << 62 : 0);
        const int nextCost = cost + (onPanel(next) ? 1 : OffPanelCost);
        auto found = nodes.find(nextKey);
        if (found != nodes.end() && (found->second.done || found->second.cost <= nextCost)) continue;
        places[nextKey] = next;
        targets[nextKey] = target;
        nodes[nextKey] = Node{at, &direction, nextCost, false};
        queue.push({nextCost, nextKey});
        continue;
      }
      const Position next{at.left + direction.dx, at.top + direction.dy};
      if (!inReach(next)) continue;
      const std::int64_t nextKey = key(next);
      const int nextCost = cost + (onPanel(next) ? 1 : OffPanelCost);
      auto found = nodes.find(nextKey);
      if (found != nodes.end() && (found->second.done || found->second.cost <= nextCost)) continue;
      if (found == nodes.end()) {
        // Looked at once: a place is a goal, a free place, or closed.
        const Spot spot = Look(plan, goal, next);
        places[nextKey] = next;
        targets[nextKey] = IsTarget(goal, spot);
        if (!targets[nextKey] && !spot.Free()) {
          nodes[nextKey] = Node{at, &direction, -1, true};
          continue;
        }
      }
      nodes[nextKey] = Node{at, &direction, nextCost, false};
      queue.push({nextCost, nextKey});
    }
  }
  return {};
}

std::uint64_t RouteFinder::SceneSignature() const {
  const TVesk& hero = session_.Hero();
  std::uint64_t hash = 1469598103934665603ull;
  auto mix = [&](std::uint64_t value) {
    hash ^= value;
    hash *= 1099511628211ull;
  };
  mix(reinterpret_cast<std::uintptr_t>(hero.Parent()));
  mix(static_cast<std::uint32_t>(hero.Stats()->Cash));
  mix(static_cast<std::uint64_t>(hero.Stats()->Items().Count()));
  const TStringList& scene = *hero.SceneObjects;
  for (int i = 0; i < scene.Count(); ++i) {
    auto* control = dynamic_cast<TControl*>(scene.Objects(i));
    if (!control || control->Destroyed() || control->ClassNameIs("TVesk")) continue;
    mix(reinterpret_cast<std::uintptr_t>(control));
    mix(static_cast<std::uint32_t>(control->Left()));
    mix(static_cast<std::uint32_t>(control->Top()));
    mix(static_cast<std::uint32_t>(control->Width()));
    mix(static_cast<std::uint32_t>(control->Height()));
  }
  return hash;
}

// ---- Walking ----------------------------------------------------------------

const RouteFinder::Direction* RouteFinder::NextStep(const LevelPlan& plan, const Goal& goal) {
  const std::uint64_t scene = SceneSignature();
  if (pathGoal_ != &goal || scene != pathScene_ || !(Here() == pathExpected_) || pathStep_ >= path_.size()) {
    path_ = Search(plan, goal);
    pathStep_ = 0;
    pathScene_ = scene;
    pathGoal_ = &goal;
    pathExpected_ = Here();
  }
  if (pathStep_ >= path_.size()) return nullptr;
  const Direction* direction = path_[pathStep_++];
  // A step that ends on the goal is taken back when the goal blocks it, so
  // the next plan starts from here again.
  if (pathStep_ < path_.size())
    pathExpected_ = pathPlaces_[pathStep_ - 1];
  else
    pathStep_ = path_.size() + 1;
  return direction;
}

bool RouteFinder::SafeToStep(const Direction& direction) {
  // Never step into a fight whose worst blow could end the hero's life.
  const TVesk& hero = session_.Hero();
  const Position to{hero.Left() + direction.dx, hero.Top() + direction.dy};
  const TRect mine{to.left, to.top, to.left + hero.Width(), to.top + hero.Height()};
  const TStringList& scene = *hero.SceneObjects;
  for (int i = 0; i < scene.Count(); ++i) {
    auto* enemy = dynamic_cast<TVeskBadguy*>(scene.Objects(i));
    if (!enemy || enemy->Destroyed() || !RectsTouch(mine, enemy->BoundsRect())) continue;
    std::int64_t attack = enemy->GetAttack();
    if (enemy->Stats()->PersonName == "Necromicus") attack *= 3;  // the hero's before-fight rule
    const std::int64_t worst = WorstBlow(attack, hero.GetDefense());
    // A key press may step into the enemy twice.
    if (hero.GetLife() <= worst * hands_.StepsPerMove()) {
      // The next attempt brings what the rest of this fight is likely to need.
      const std::int64_t need = std::max(worst * hands_.StepsPerMove(), FightCost(*enemy));
      outcome_.lifeShort = std::max<std::int64_t>(outcome_.lifeShort, need - hero.GetLife() + 1);
      Fail("not enough life to fight " + enemy->Name() + " (life " + std::to_string(hero.GetLife()) + ", worst blow " +
           std::to_string(worst) + ")");
      return false;
    }
  }
  return true;
}

void RouteFinder::TakeStep(const Direction& direction) {
  const TVesk& hero = session_.Hero();
  const TRect next{hero.Left() + direction.dx, hero.Top() + direction.dy, hero.Left() + direction.dx + hero.Width(),
                   hero.Top() + direction.dy + hero.Height()};
  for (int i = 0; i < hero.SceneObjects->Count(); ++i) {
    auto* enemy = dynamic_cast<TVeskBadguy*>(hero.SceneObjects->Objects(i));
    if (enemy && !enemy->Destroyed() && RectsTouch(next, enemy->BoundsRect())) engaged_.insert(enemy);
  }
  const std::int32_t continues = session_.Hero().Continues;
  hands_.Move(session_, direction.key);
  ++outcome_.steps;
  if (const TControl* panel = hero.Parent(); hero.Left() < 0 || hero.Top() < 0 ||
                                             hero.Left() + hero.Width() > panel->Width() ||
                                             hero.Top() + hero.Height() > panel->Height())
    ++outcome_.stepsOffPanel;
  if (!session_.Failure().empty()) Fail(session_.Failure());
  if (session_.Form().Vesk && session_.Hero().Continues < continues) {
    outcome_.lifeShort = std::max<std::int64_t>(outcome_.lifeShort, 100);
    Fail("the hero died");
  }
}

bool RouteFinder::Done(const LevelPlan& plan, const Goal& goal) const {
  const TVesk& hero = session_.Hero();
  switch (goal.aim) {
    case Aim::Leave:
      return hero.Parent() != Find(plan.panel) || session_.SawMessageStarting("Final Score of ");
    case Aim::Clear:
      return false;  // ends when nothing is left in reach
    case Aim::Trade:
      return JourneyDone();
    default:
      if (!goal.doneWhenGone.empty()) return Find(goal.doneWhenGone) == nullptr;
      return Find(goal.target) == nullptr;
  }
}

bool RouteFinder::Reach(const LevelPlan& plan, const Goal& goal) {
  const bool clearing = goal.aim == Aim::Clear;
  if (!clearing && !Find(goal.target)) {
    log_ << "  " << Describe(goal) << ": already gone\n";
    return true;
  }
  if (goal.aim == Aim::Take) {
    auto* item = dynamic_cast<TVeskItem*>(Find(goal.target));
    const TVeskPersInfo& stats = *session_.Hero().Stats();
    if (!item) {
      Fail(goal.target + " is no item");
      return false;
    }
    if (!item->ItemName.empty() && stats.Items().IndexOf(item->ItemName) >= 0) {
      log_ << "  " << Describe(goal) << ": \"" << item->ItemName << "\" is owned already\n";
      return true;
    }
    const std::int64_t left = std::int64_t{stats.Cash} + item->CashValue;
    if (left < 0) {
      outcome_.cashShort += -left;
      log_ << "  " << Describe(goal) << ": $" << -left << " short, passed by\n";
      return true;  // the next attempt brings more cash
    }
  }
  const std::int64_t before = outcome_.steps;
  for (int taken = 0; !Done(plan, goal) && !JourneyDone(); ++taken) {
    if (!outcome_.failure.empty()) return false;
    if (taken >= StepsPerGoal) {
      Fail("no progress towards: " + Describe(goal));
      return false;
    }
    const Direction* direction = NextStep(plan, goal);
    if (!direction) {
      if (clearing) break;
      if (goal.optional) {
        log_ << "  " << Describe(goal) << ": out of reach, left out\n";
        return true;
      }
      if (explore_) Explore(plan);
      Fail("no way to " + Describe(goal) + " from " + std::to_string(Here().left) + "," + std::to_string(Here().top));
      return false;
    }
    if (!SafeToStep(*direction)) return false;
    TakeStep(*direction);
    if (session_.Hero().Parent() != Find(plan.panel) && goal.aim != Aim::Leave) {
      Fail("left " + plan.panel + " early, going to " + Describe(goal));
      return false;
    }
  }
  log_ << "  " << Describe(goal) << ": " << (outcome_.steps - before) << " steps, life " << session_.Hero().GetLife()
       << "\n";
  return outcome_.failure.empty();
}

void RouteFinder::PlayLevel(const LevelPlan& plan) {
  session_.Comment("");
  session_.Comment(plan.number == 0 ? "beginner's level" : "level " + std::to_string(plan.number));
  session_.Status();
  log_ << (plan.number == 0 ? std::string("beginner's level") : "level " + std::to_string(plan.number)) << "\n";
  if (explore_) Explore(plan);
  for (const Goal& goal : plan.goals)
    if (JourneyDone() || !Reach(plan, goal)) break;
  const TVesk& hero = session_.Hero();
  log_ << "  hero: life " << hero.GetLife() << ", attack " << hero.GetAttack() << ", defence " << hero.GetDefense()
       << ", cash " << hero.GetCash() << ", continues " << hero.Continues << ", score " << hero.Stats()->Score
       << "\n  left behind:";
  if (auto* panel = dynamic_cast<TWinControl*>(Find(plan.panel)))
    for (int i = 0; i < panel->ControlCount(); ++i) {
      TControl* control = panel->Controls(i);
      if (control->ClassNameIs("TVeskItem") || control->ClassNameIs("TVeskBadguy") ||
          control->ClassNameIs("TVeskSpikes"))
        log_ << " " << control->Name();
    }
  log_ << "\n";
  if (!outcome_.failure.empty()) return;
  if (session_.Hero().Parent() == Find(plan.panel) && !JourneyDone())
    Fail("the plan of " + plan.panel + " ends inside the level");
}

Outcome RouteFinder::Play(const Cheats& cheats) {
  outcome_ = Outcome{};
  session_.Comment("cheat codes, typed before the game starts");
  cheatAnswers_.assign(cheats.gold, "GoldCoins!");
  cheatAnswers_.insert(cheatAnswers_.end(), cheats.health, "MoreHealth!");
  // Each code closes the password box; the menu stays for the next one.
  // A journey that starts on a level of its own is let in by its password.
  std::vector<std::string> codes = cheatAnswers_;
  const bool byPassword = !Find(journey_.entry);
  if (byPassword) cheatAnswers_.push_back(journey_.entry);
  hands_.Start(session_, codes, journey_.entry);
  if (!session_.Failure().empty()) Fail(session_.Failure());
  for (const LevelPlan& plan : journey_.levels) {
    if (!outcome_.failure.empty() || JourneyDone()) break;
    if (session_.Hero().Parent() != Find(plan.panel)) {
      Fail("expected to be on " + plan.panel);
      break;
    }
    PlayLevel(plan);
    if (outcome_.failure.empty()) ++outcome_.levelsDone;
  }
  outcome_.finished = outcome_.failure.empty() && outcome_.cashShort == 0 && JourneyDone();
  if (session_.Form().Vesk) outcome_.score = session_.Hero().Stats()->Score;
  return outcome_;
}

// ---- Exploring --------------------------------------------------------------

void RouteFinder::Explore(const LevelPlan& plan) {
  // Every object the hero can reach from here without opening anything, and
  // the blockers at the edge of that region.
  const Goal none{Aim::Touch, "", true, "", ""};
  const TVesk& hero = session_.Hero();
  const TControl* panel = hero.Parent();
  const std::int32_t maxLeft = panel->Width() - hero.Width(), maxTop = panel->Height() - hero.Height();
  std::set<std::int64_t> seen;
  std::deque<Position> queue{Here()};
  auto key = [](Position p) { return (std::int64_t{p.left} << 32) ^ static_cast<std::uint32_t>(p.top); };
  seen.insert(key(Here()));
  std::set<std::string> reached, border;
  while (!queue.empty()) {
    const Position at = queue.front();
    queue.pop_front();
    for (auto [dx, dy] : {std::pair{-10, 0}, {10, 0}, {0, -10}, {0, 10}}) {
      const Position next{at.left + dx, at.top + dy};
      auto margin = [&](Beyond edge) { return (plan.beyond & edge) ? OffPanel : 0; };
      if (next.left < -margin(PastLeft) || next.top < -margin(PastTop) || next.left > maxLeft + margin(PastRight) ||
          next.top > maxTop + margin(PastBottom))
        continue;
      const TRect mine{next.left, next.top, next.left + hero.Width(), next.top + hero.Height()};
      const Spot spot = Look(plan, none, next);
      const bool free = spot.Free();
      const TStringList& scene = *hero.SceneObjects;
      for (int i = 0; i < scene.Count(); ++i) {
        auto* control = dynamic_cast<TControl*>(scene.Objects(i));
        if (!control || control->ClassNameIs("TVesk") || !RectsTouch(mine, control->BoundsRect())) continue;
        if (control->ClassNameIs("TVeskWall") || control->ClassNameIs("TVeskPortal")) continue;
        (free ? reached : border).insert(control->Name());
      }
      if (free && seen.insert(key(next)).second) queue.push_back(next);
    }
  }
  log_ << "  in reach:";
  for (const std::string& name : reached) log_ << " " << name;
  log_ << "\n  at the edge:";
  for (const std::string& name : border)
    if (!reached.count(name)) log_ << " " << name;
  log_ << "\n";
}

}  // namespace vesk::route
