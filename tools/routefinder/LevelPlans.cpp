#include "tools/routefinder/LevelPlans.h"

namespace vesk::route {
namespace {

Goal Take(const char* item) { return {Aim::Take, item, false, "", ""}; }
// An item that lies inside a trigger: both are touched in the same step.
Goal TakeFrom(const char* item, const char* trigger) { return {Aim::Take, item, false, "", trigger}; }
Goal Touch(const char* trigger) { return {Aim::Touch, trigger, false, "", ""}; }
// A trigger that stays: touched until the object it takes away is gone.
Goal TouchUntilGone(const char* trigger, const char* object) { return {Aim::Touch, trigger, false, object, ""}; }
Goal Fight(const char* enemy) { return {Aim::Fight, enemy, false, "", ""}; }
Goal Spikes(const char* spikes) { return {Aim::Spikes, spikes, false, "", ""}; }
Goal Clear() { return {Aim::Clear, "", false, "", ""}; }
Goal Leave(const char* trigger) { return {Aim::Leave, trigger, false, "", ""}; }
Goal Trade(const char* trigger) { return {Aim::Trade, trigger, false, "", ""}; }
// A goal that is left out when nothing leads to it.
Goal Maybe(Goal goal) {
  goal.optional = true;
  return goal;
}

}  // namespace

// A goal that a clearing pass has met already on the way is passed over, so
// the tables name everything the route depends on, in the order it is met.
const std::vector<LevelPlan>& Route() {
  static const std::vector<LevelPlan> route{
      {0,
       "PnlBeginner",
       {
           // The corridor teaches the game from left to right; every help
           // trigger lies across it.
           Touch("VeskTrigger14"), Touch("VeskTrigger15"), Spikes("VeskSpikes24"), Touch("VeskTrigger16"),
           Take("VeskItem68"),  // the money bag
           Touch("VeskTrigger17"), Touch("VeskTrigger18"), Fight("VeskBadguy43"),
           Take("VeskItem69"),  // the heart
           Spikes("VeskSpikes25"), Touch("VeskTrigger19"),
           Leave("VeskTrigger20"),  // the portal to level 1
       },
       {},
       {},
       Nowhere},

      {1,
       "PnlVeskWorld",
       {
           // Arm first: the pen, the weapon shop (knife, shield, bazooka) and
           // the four speed upgrades.
           Take("VeskItem10"),
           Take("VeskItem4"),
           Take("VeskItem3"),
           Take("VeskItem5"),
           Take("VeskItem28"),
           Take("VeskItem90"),
           Take("VeskItem91"),
           Take("VeskItem89"),
           // The money doors, and the secret wall in front of the pimp cane.
           Touch("MoneyTrigger"),
           Touch("VeskTrigger2"),
           Take("PimpCane"),
           Clear(),
           // The second trigger of the lower money door lies behind the icy
           // spikey; the hospital's corner opens the secret room at the left.
           Touch("VeskTrigger3"),
           Touch("OpenSecretDoor"),
           Clear(),
           Take("VeskItem7"),
           Take("VeskItem6"),    // the hospital
           Take("VeskItem118"),  // the reaper, out at the right edge
           Spikes("VeskSpikes10"),
           Clear(),  // with the boss, who stands in front of the exit
           Leave("BeatLevel1"),
       },
       // The secret room's spikes along its bottom wall are only met together
       // with the weapon-block trigger in its corner.
       {"VeskTrigger4"},
       {},
       // The right edge, with the reaper and the satanic torch, is reached
       // through the gap in the bottom wall line, below the panel.
       PastBottom},

      {2,
       "PnlBrickWorld",
       {
           // The guards' boxes below the entry first, with the trigger that
           // opens the treasure room: either pill shuts them.
           Clear(),
           Touch("VeskTrigger1"),
           // The red pill opens the way down past the long wall.
           Touch("RedPill"),
           Take("VeskItem62"),  // the dagger
           Clear(),
           // The shop at the top and the speed upgrade at the bottom left.
           Take("ItmBrassKn"),
           Take("ItmBat"),
           Take("ItemBreastPlate"),
           Take("ItmHelmet"),
           Take("VeskItem40"),
           Take("VeskItem27"),
           // The store of hearts and the treasure room's spikes.
           Touch("VeskTrigger6"),
           Touch("VeskTrigger5"),
           Clear(),
           // The boss room: its spikes slide aside, the boss falls.
           Touch("VeskTrigger8"),
           Fight("BossZombie"),
           Take("VeskItem174"),
           Clear(),
           Leave("ToLev3Trig"),
       },
       {},
       {},
       Nowhere},

      {3,
       "PnlLev3",
       {
           Clear(),
           // The shop at the top right: the speed upgrade and the stopper for
           // the ghost that chases the hero, then the stick, the continues and
           // the life.
           Take("VeskItem86"),
           Take("VeskItem87"),
           Take("VeskItem88"),
           Take("VeskItem82"),
           Take("VeskItem79"),
           Clear(),
           // The stash, and the trigger inside it that opens the boss's wall.
           Touch("VeskTrigger12"),
           Clear(),
           Touch("VeskTrigger22"),
           // The riddle lies under the spikes in front of the boss.
           Spikes("VeskSpikes32"),
           Touch("VeskTrigger13"),
           Clear(),
           Fight("Boss3"),
           // Spikes held between two walls, until their trigger slides them out.
           Maybe(Touch("Spikes1Trig")),
           Maybe(Spikes("Spikes1")),
           Clear(),
           Leave("BeatLev3Trig"),
       },
       // The two triggers that slide spikes off the walls lie under money.
       {"Spikes1Trig", "Spikes2Trig"},
       // The boss grows stronger with every exchange: no clearing pass may
       // start that fight and leave it half done.
       {"Boss3"},
       Nowhere},

      {4,
       "PnlBlueWorld",
       {
           Clear(),
           // The secret wall's trigger lies beside the continues, and opens
           // the box with Odric's kite and the trigger of the exit's wall.
           Take("VeskItem147"),
           Take("VeskItem145"),
           Touch("TrigOdric"),
           Take("VeskItem150"),
           Touch("TrigBoss4"),
           Take("VeskItem144"),  // the titanium vest
           Take("VeskItem151"),  // the shotgun
           Touch("TrigOrb"),     // opens the hidden room at the bottom left
           Clear(),
           // One "Orn's Mind" (they share a name, so only one is ever taken),
           // inside a trading post, which then asks its question.
           TakeFrom("VeskItem121", "TrigTradeLife"),
           // The boss fills the room above the exit's pocket.
           Fight("VeskBadguy75"),
           Clear(),
           Take("VeskItem164"),  // "Mirevane's Mind", out at the top right
           Clear(),
           Leave("VeskTrigger26"),
       },
       // The colour switches, the sliding spikes block and the spikes that
       // drop in from above may all be walked over.
       {"VeskTrigger27", "VeskTrigger10", "VeskTrigger11", "VeskTrigger23", "VeskTrigger24", "VeskTrigger25",
        "VeskTrigger28", "VeskTrigger29", "VeskTrigger30", "MoveSpikes41", "MoveSpikes42", "VeskTrigger9"},
       {},
       // The strip along the top, with "Mirevane's Mind" at its right end, is
       // reached only just above the panel's edge.
       PastTop},

      {5,
       "PnlLev5",
       {
           // The way through the spikes, and the bosses that can hardly hurt
           // the hero; their cash pays for the blow gun.
           Clear(), Fight("VeskBadguy60"), Fight("VeskBadguy63"), Fight("VeskBadguy64"), Take("VeskItem179"), Clear(),
           // Five of the six bosses in all: the final wall counts their
           // deaths, and the death of one hunter stops the other.
           Fight("VeskBadguy59"), Fight("Ghost2"), Clear(), Take("VeskItem180"), Take("VeskItem181"),  // the continues
           TouchUntilGone("VeskTrigger31", "FinalWall"), Clear(),
           Leave("VeskTrigger21"),  // the end of the game
       },
       {},
       // One hunter is enough.
       {"Ghost2", "FireGuy2"},
       Nowhere},
  };
  return route;
}

const Journey& WholeGame() {
  static const Journey journey{"BeginnerLabel", Route(), {}};
  return journey;
}

const Journey& ToTheTraders() {
  static const Journey journey = [] {
    Journey j{"DancingUnderSky", {}, {"no", "yes"}};
    for (const LevelPlan& plan : Route())
      if (plan.number == 3 || plan.number == 4) j.levels.push_back(plan);
    // Played in real time, the ghost catches a hero who clears the level
    // before shopping, and a ghost on the hero turns every step into a
    // fight: the way to the ghost stopper comes first.
    LevelPlan& three = j.levels[0];
    three.goals.insert(three.goals.begin(), {Fight("VeskBadguy52"), Fight("VeskBadguy70"), Fight("VeskBadguy58"),
                                             Fight("VeskBadguy69"), Spikes("VeskSpikes27"), Take("VeskItem87")});
    // A clearing pass opens the way to the trading posts, and may walk
    // into one; else the hero goes to the post of defence for continues.
    j.levels[1].goals = {Clear(), Trade("TrigTradeDef")};
    return j;
  }();
  return journey;
}

}  // namespace vesk::route
