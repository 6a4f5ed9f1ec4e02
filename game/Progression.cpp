// The start menu, the password box and the moves from level to level.
#include "game/Unit1.h"
#include "platform/Arith.h"
#include "platform/Services.h"

namespace vesk {
namespace {

// A null panel is passed over, so the handlers below can name a level's panel without testing it
// first.
void Show(TPanel* panel, bool visible) {
  if (panel) panel->SetVisible(visible);
}

}  // namespace

// Changes only the hero's parent and reports the level. Callers pair it with Show for the panel
// and Restart for the place. Without a hero or a panel nothing is reported.
void TForm1::MoveHeroTo(TPanel* panel) {
  if (!Vesk || !panel) return;
  Vesk->SetParent(panel);
  if (Events) Events->LevelEntered(LevelName(panel));
}

// Looks up the panel's component name, so "PnlBrickWorld" gives "Level 2". A panel not in the
// table gives its own name, and null counts as the start.
std::string TForm1::LevelName(const TControl* panel) {
  if (!panel) return "Start";
  const struct {
    const char* panel;
    const char* level;
  } levels[] = {{"PnlStart", "Start"},       {"PnlBeginner", "Beginner's Level"},
                {"PnlVeskWorld", "Level 1"}, {"PnlBrickWorld", "Level 2"},
                {"PnlLev3", "Level 3"},      {"PnlBlueWorld", "Level 4"},
                {"PnlLev5", "Level 5"}};
  for (const auto& each : levels)
    if (panel->Name() == each.panel) return each.level;
  return panel->Name();
}

// The password comes twice, bare for the event and again inside the message, so both must change
// together, along with the word TriggerPasswordTrigger compares.
void TForm1::TellPassword(const char* password, const std::string& message) {
  if (Events) Events->PasswordTold(password);
  ShowMessage(message);
}

// ---- Menu -----------------------------------------------------------------

void TForm1::TriggerBeginnerTrigger(TObject*) {
  Show(PnlBeginner, true);
  Show(PnlStart, false);
  MoveHeroTo(PnlBeginner);
  Restart();
}

void TForm1::VeskTriggerSinglePlayerTrigger(TObject*) {
  Show(PnlBeginner, false);
  Show(PnlStart, false);
  MoveHeroTo(PnlVeskWorld);
  Restart();
  Show(PnlVeskWorld, true);
}

void TForm1::Trigger2PInternetTrigger(TObject*) { ShowMessage("Sorry this is not implemented yet."); }

void TForm1::TriggerPasswordTrigger(TObject*) {
  auto add = [](std::int32_t& field, std::int32_t amount) { field = WrapAdd(field, amount); };
  std::string value;
  // An empty value means ask again. A recognised word stays in value and ends the loop, an unknown
  // one is cleared below, and a cancelled box breaks out.
  while (value.empty()) {
    if (!InputQuery("Enter password", "Enter password for certain level", value)) {
      value = "done";
      break;
    }
    if (!Vesk) return;
    TVeskPersInfo& stats = *Vesk->Stats();
    // The gifts are added before the trigger fires, so a level end that calls RackPoints counts
    // them: 100 cash, 35 attack and 15 defense are worth 1000 + 70 + 30 = 1100 points there.
    if (value == "letmeintwo2GO") {
      Show(PnlStart, false);
      add(stats.Cash, 100);
      add(stats.AttackPower, 35);
      add(stats.DefendPower, 15);
      if (BeatLevel1) BeatLevel1->Trigger();
    } else if (value == "DancingUnderSky") {
      Show(PnlStart, false);
      add(stats.Cash, 150);
      add(stats.AttackPower, 100);
      add(stats.DefendPower, 30);
      Show(PnlLev3, true);
      if (ToLev3Trig) ToLev3Trig->Trigger();
    } else if (value == "NearlyHadIt") {
      Show(PnlStart, false);
      add(stats.Cash, 150);
      add(stats.AttackPower, 200);
      add(stats.DefendPower, 50);
      if (BeatLev3Trig) BeatLev3Trig->Trigger();
    } else if (value == "LastBattleNow") {
      // Gives nothing and moves nobody; the word still counts as recognised, so the box does not
      // come back.
      ShowMessage("So I lied about a password to level 5. Looks like you'll just have to get there on your own :)");
    } else if (value == "GoldCoins!") {
      add(stats.Cash, 100);
    } else if (value == "MoreHealth!") {
      Vesk->SetLife(WrapAdd(Vesk->GetLife(), 100));
    } else {
      value.clear();  // not recognised: ask again with an empty field
    }
  }
}

// ---- Level ends -----------------------------------------------------------

void TForm1::BeatLevel1Trigger(TObject*) {
  RackPoints();
  MoveHeroTo(PnlBrickWorld);
  Show(PnlVeskWorld, false);
  Show(PnlBrickWorld, true);
  if (BossZombie) {
    // AutoSize goes off before the size is set, so that the picture's own size does not override
    // 100 by 150.
    BossZombie->SetAutoSize(false);
    BossZombie->SetStretch(true);
    BossZombie->SetWidth(100);
    BossZombie->SetHeight(150);
  }
  if (RedPill) RedPill->SetVisible(true);
  if (BluePill) BluePill->SetVisible(true);
  Restart();
  TellPassword("letmeintwo2GO", "Good job you beat level 1, to get to level 2, use the password \"letmeintwo2GO\"");
}

void TForm1::ToLev3TrigTrigger(TObject*) {
  RackPoints();
  TellPassword("DancingUnderSky", "Congrats! you beat level 2. The level 3, password will be \"DancingUnderSky\"");
  // This must come before MoveHeroTo, after which Parent() is already the new level. Asking the
  // hero for his panel hides whichever one he came from, also when a password brought him here.
  if (Vesk && Vesk->Parent()) Vesk->Parent()->SetVisible(false);
  MoveHeroTo(PnlLev3);
  Show(PnlLev3, true);
  Restart();
  // Started only after the message is closed and the hero is in place; BeatLev3TrigTrigger stops
  // it again.
  if (GhostTimer) GhostTimer->SetEnabled(true);
}

void TForm1::BeatLev3TrigTrigger(TObject*) {
  RackPoints();
  if (GhostTimer) GhostTimer->SetEnabled(false);
  if (Vesk && Vesk->Parent()) Vesk->Parent()->SetVisible(false);
  MoveHeroTo(PnlBlueWorld);
  Show(PnlBlueWorld, true);
  Restart();
  TellPassword("NearlyHadIt", "Excellent. 4th level is next. Time to think!\n the password  is \"NearlyHadIt\"");
  // The trade posts stay on the panel after use, so the hero can trade at them more than once.
  for (TVeskTrigger* post : {TrigTradeAtk.get(), TrigTradeDef.get(), TrigTradeCont.get(), TrigTradeLife.get()})
    if (post) post->DeleteOnTrigger = false;
}

void TForm1::VeskTrigger26Trigger(TObject*) {
  RackPoints();
  // The hunters already move while the message below is open.
  if (GhostFireTimer) GhostFireTimer->SetEnabled(true);
  if (Vesk && Vesk->Parent()) Vesk->Parent()->SetVisible(false);
  MoveHeroTo(PnlLev5);
  Show(PnlLev5, true);
  Restart();
  TellPassword(
      "LastBattleNow",
      "It takes skill and wit to beat this level. Excellent Job!\nThe password for level 5 is \"LastBattleNow\"");
  // Kept so that the hero can come back to it: with FinalWall's Tag at 5 a touch costs 50 points
  // and opens nothing. Its handler turns deletion on again once the Tag has reached 6.
  if (VeskTrigger31) VeskTrigger31->DeleteOnTrigger = false;
}

void TForm1::VeskTrigger21Trigger(TObject*) {
  // The bonus does not depend on Score, so three calls add the same amount three times: a bonus of
  // 500 adds 1500, and points earned earlier are not tripled.
  RackPoints();
  RackPoints();
  RackPoints();
  std::int32_t spikes = 0, badguys = 0, items = 0;
  // Counts what the window still owns on all its panels, not just the last level, so things left
  // on levels skipped by password are included.
  for (int i = 0; i < ComponentCount(); ++i) {
    TComponent* component = Components(i);
    if (component->ClassNameIs("TVeskSpikes"))
      ++spikes;
    else if (component->ClassNameIs("TVeskItem"))
      ++items;
    else if (component->ClassNameIs("TVeskBadguy"))
      ++badguys;
  }
  ShowMessage("You failed to destroy " + IntToStr(spikes) + " spikes\nYou failed to kill " + IntToStr(badguys) +
              " badguys\nYou failed to get " + IntToStr(items) + " items");
  ShowMessage("You beat the game. So you get Triple points!!");
  if (!Vesk) return;
  if (Events) Events->LastLevelBeaten(Vesk->Stats()->Score);
  ShowMessage("Final Score of " + IntToStr(Vesk->Stats()->Score));
}

}  // namespace vesk
