// The main window: owns every object of the description, keeps the status
// bars current and scripts the levels through its handlers.
//
// The objects the handlers name have a field of the same name here (listed
// in game/Fields.inc; the build checks that the description holds each of
// them with its class); a field reads as empty once its object has been
// destroyed, and the scripts test it before they touch the object.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "game/GameEvents.h"
#include "kit/Vesk.h"
#include "kit/VeskBadguy.h"
#include "kit/VeskDoor.h"
#include "kit/VeskHiddenWall.h"
#include "kit/VeskItem.h"
#include "kit/VeskPortal.h"
#include "kit/VeskSpikes.h"
#include "kit/VeskTrigger.h"
#include "kit/VeskWall.h"
#include "levels/Loader.h"
#include "platform/Controls.h"
#include "platform/Timer.h"

namespace vesk {

// Virtual-key codes the window reacts to.
enum VirtualKey : std::uint16_t {
  VK_LEFT = 37,
  VK_UP = 38,
  VK_RIGHT = 39,
  VK_DOWN = 40,
  VK_A = 65,
  VK_D = 68,
  VK_S = 83,
  VK_W = 87,
};

class TForm1;
struct Form1Deleter {
  void operator()(TForm1* form) const;
};
using Form1Ptr = std::unique_ptr<TForm1, Form1Deleter>;

class TForm1 : public TForm, public IDescriptionBinder {
 public:
  // Creates the window, applies the resources' description records and runs
  // FormCreate. On a load error the window is not created and `error` says
  // what is wrong.
  static Form1Ptr Create(const Resources& resources, std::optional<LoadError>& error);

  const char* ClassName() const override { return "TForm1"; }

  // One field per object the window's code names.
#define VESK_FIELD(Class, Name) Ref<Class> Name;
#include "game/Fields.inc"
#undef VESK_FIELD

  // The window's own.
  void FormCreate(TObject* Sender);
  void FormActivate(TObject* Sender);
  void FormDeactivate(TObject* Sender);
  void FormKeyDown(TObject* Sender, std::uint16_t& Key, std::uint32_t Shift);
  void FormKeyUp(TObject* Sender, std::uint16_t& Key, std::uint32_t Shift);
  void ControlTimerTimer(TObject* Sender);
  void VeskMove(TObject* Sender);

  // Status, scoring and death.
  void UpdateVeskInfo();
  void RackPoints();
  void Restart();
  void VeskDied();
  void VeskBeforeFight(TObject* Opponent, bool& Abort);
  void VeskAfterFight(TObject* Sender);
  void VeskDie(TObject* Sender);
  void VeskItemPickUp(TObject* Sender);
  void VeskObjectTouch(TObject* Sender);
  void VeskAfterObjTouch(TObject* Sender);
  void VeskAfterSpikes(TObject* Sender);
  void Vesk2BeforeFight(TObject* Opponent, bool& Abort);
  void Vesk2AfterFight(TObject* Sender);

  // Menu, passwords and the moves between levels.
  void TriggerBeginnerTrigger(TObject* Sender);
  void VeskTriggerSinglePlayerTrigger(TObject* Sender);
  void Trigger2PInternetTrigger(TObject* Sender);
  void TriggerPasswordTrigger(TObject* Sender);
  void BeatLevel1Trigger(TObject* Sender);
  void ToLev3TrigTrigger(TObject* Sender);
  void BeatLev3TrigTrigger(TObject* Sender);
  void VeskTrigger26Trigger(TObject* Sender);
  void VeskTrigger21Trigger(TObject* Sender);

  // The beginner's level.
  void VeskTrigger14Trigger(TObject* Sender);
  void VeskTrigger15Trigger(TObject* Sender);
  void VeskTrigger16Trigger(TObject* Sender);
  void VeskItem68ItemPickUp(TObject* Sender);
  void VeskTrigger17Trigger(TObject* Sender);
  void VeskTrigger18Trigger(TObject* Sender);
  void VeskTrigger19Trigger(TObject* Sender);
  void VeskItem69ItemPickUp(TObject* Sender);

  // Level 1.
  void OpenSecretDoorTrigger(TObject* Sender);
  void VeskTrigger2Trigger(TObject* Sender);
  void MoneyTriggerTrigger(TObject* Sender);
  void VeskTrigger3Trigger(TObject* Sender);
  void WeapBlockTrigger(TObject* Sender);
  void VeskTrigger4Trigger(TObject* Sender);
  void VeskItem25ItemPickUp(TObject* Sender);
  void VeskItem86ItemPickUp(TObject* Sender);

  // Level 2.
  void RedPillTrigger(TObject* Sender);
  void BluePillTrigger(TObject* Sender);
  void VeskTrigger5Trigger(TObject* Sender);
  void VeskTrigger6Trigger(TObject* Sender);
  void VeskTrigger7Trigger(TObject* Sender);
  void VeskTrigger8Trigger(TObject* Sender);
  void VeskTrigger1Trigger(TObject* Sender);

  // Level 3.
  void GhostTimerTimer(TObject* Sender);
  void GhostDie(TObject* Sender);
  void VeskItem87ItemPickUp(TObject* Sender);
  void VeskItem85ItemPickUp(TObject* Sender);
  void VeskItem82ItemPickUp(TObject* Sender);
  void Spikes1TrigTrigger(TObject* Sender);
  void Spikes2TrigTrigger(TObject* Sender);
  void VeskTrigger12Trigger(TObject* Sender);
  void VeskTrigger22Trigger(TObject* Sender);
  void VeskTrigger13Trigger(TObject* Sender);

  // Level 4.
  void TrigTradeDefTrigger(TObject* Sender);
  void TrigTradeContTrigger(TObject* Sender);
  void TrigTradeAtkTrigger(TObject* Sender);
  void TrigTradeLifeTrigger(TObject* Sender);
  void VeskItem161ItemPickUp(TObject* Sender);
  void VeskItem162ItemPickUp(TObject* Sender);
  void VeskItem163ItemPickUp(TObject* Sender);
  void VeskTrigger9Trigger(TObject* Sender);
  void TrigOrbTrigger(TObject* Sender);
  void TrigOdricTrigger(TObject* Sender);
  void TrigBoss4Trigger(TObject* Sender);
  void MoveSpikes41Trigger(TObject* Sender);
  void MoveSpikes42Trigger(TObject* Sender);
  void VeskTrigger27Trigger(TObject* Sender);
  void VeskItem138ItemPickUp(TObject* Sender);

  // Level 5.
  void GhostFireTimerTimer(TObject* Sender);
  void Ghost2Die(TObject* Sender);
  void VeskBadguy59Die(TObject* Sender);
  void VeskBadguy60Die(TObject* Sender);
  void VeskBadguy63Die(TObject* Sender);
  void VeskBadguy64Die(TObject* Sender);
  void VeskTrigger31Trigger(TObject* Sender);
  void Ghost2ObjectTouch(TObject* Sender);
  void FireGuy2ObjectTouch(TObject* Sender);

  // The riddle of level 3 (its verse is ours).
  static const char* const RiddleCaption;
  static const char* const RiddleText;

  bool NoLoseDefense() const { return FNoLoseDefense; }
  bool NoLoseAttack() const { return FNoLoseAttack; }
  bool NoLoseCash() const { return FNoLoseCash; }

  // The description binder.
  bool FindNotifyHandler(std::string_view name, TNotifyEvent& event) override;
  bool FindBeforeFightHandler(std::string_view name, TBeforeFightEvent& event) override;
  bool FindKeyHandler(std::string_view name, TKeyEvent& event) override;
  void ObjectCreated(TComponent& object, std::int32_t field) override;

  // Every level panel, in the order of the description.
  std::vector<TPanel*> LevelPanels() const;
  // The component of that name, or null (also once it has been destroyed).
  TComponent* FindComponent(const std::string& name) const;

  // Told what happens (passwords, levels, the game's end); may stay null.
  GameEvents* Events = nullptr;
  // The level's name of a panel, as the player knows it ("Level 1"); the
  // start panel is "Start", and a panel of no level its own name.
  static std::string LevelName(const TControl* panel);

 private:
  TForm1() : TForm(nullptr) {}
  friend struct Form1Deleter;

  // Moves the hero onto `panel` (rebuilding its scene list).
  void MoveHeroTo(TPanel* panel);
  // Tells the password of the next level, then shows `message`.
  void TellPassword(const char* password, const std::string& message);
  // One chasing step: 10 pixels per axis towards the hero's top-left corner.
  void ChaseHero(TVeskBadguy* hunter);
  // A trading post of level 4: question, refusal test, exchange.
  void TradingPost(const char* question, const std::function<bool()>& refused, const char* refusal,
                   const std::function<void()>& exchange);
  // The sliding spikes block of level 4 and the panel's colour.
  void MoveBlockSpikes(TVeskTrigger* other);
  void SetBlueWorldColor(TColor color);
  // Counts a boss death on level 5's final wall.
  void CountBossDeath();

  bool FNoLoseDefense = false;
  bool FNoLoseAttack = false;
  bool FNoLoseCash = false;
  // What the hero's status bar was last given: a step that changes none of
  // the numbers leaves a bar of the same revision as it is.
  struct ShownVeskInfo {
    std::uint64_t revision = 0;  // no status bar's
    std::int32_t values[6] = {};
  } FShownVeskInfo;
};

}  // namespace vesk
