// A person: a picture that steps, touches, fights and has statistics.
//
// A step moves the person by 10 pixels, processes what the new rectangle
// overlaps (items, triggers, spikes, enemies) and takes the step back when a
// wall, spikes or an enemy was among them. What a person can touch is its
// scene list, rebuilt from its panel whenever the kit removes an object.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "kit/VeskPersInfo.h"
#include "platform/Controls.h"
#include "platform/Events.h"
#include "platform/StringList.h"

namespace vesk {

class TVeskPerson : public TImage {
 public:
  explicit TVeskPerson(TComponent* owner);
  ~TVeskPerson() override;
  const char* ClassName() const override { return "TVeskPerson"; }
  const PropertyTable& Properties() const override;

  TVeskPersInfo* Stats() const { return FStats.get(); }

  // Movement and lookup.
  void MoveLeft();
  void MoveRight();
  void MoveUp();
  void MoveDown();
  bool AreaIsClear();
  std::unique_ptr<TStringList> GetTouchedObjects();
  std::unique_ptr<TStringList> GetTouchedObjsByArea();
  std::unique_ptr<TStringList> GetTouchedObjsByDistance();  // nothing to offer: always empty
  TObject* GetTouchObject();
  std::unique_ptr<TStringList> GetVeskComponents();
  void SetParent(TWinControl* parent) override;

  // Interaction.
  void ProcessObject(TObject* Obj);
  void ProcessAllObjects();
  void ProcessImportantObject();
  void PickupItem(TObject* Obj);
  void DestroySpikes(TObject* Obj);
  void Trigger(TObject* Obj);

  // Combat.
  bool Fight(TObject* Obj);
  void AfterFight(TObject* Obj, bool Won);

  // Statistics. No accessor limits its value; SetLife raises OnDie at every
  // value of 0 or less.
  void SetLife(std::int32_t Value);
  void SetAttack(std::int32_t Value) { FStats->AttackPower = Value; }
  void SetDefense(std::int32_t Value) { FStats->DefendPower = Value; }
  void SetMagic(std::int32_t Value) { FStats->Magic = Value; }
  void SetExp(std::int32_t Value) { FStats->Experience = Value; }
  void SetCash(std::int32_t Value) { FStats->Cash = Value; }
  std::int32_t GetLife() const { return FStats->LifePoints; }
  std::int32_t GetAttack() const { return FStats->AttackPower; }
  std::int32_t GetDefense() const { return FStats->DefendPower; }
  std::int32_t GetMagic() const { return FStats->Magic; }
  std::int32_t GetExp() const { return FStats->Experience; }
  std::int32_t GetCash() const { return FStats->Cash; }

  TNotifyEvent OnDie;
  TBeforeFightEvent OnBeforeFight;
  TNotifyEvent OnAfterFight;
  TNotifyEvent OnDestroySpikes;
  TNotifyEvent OnTrigger;
  TNotifyEvent OnAfterSpikes;
  TNotifyEvent OnAfterObjTouch;
  TNotifyEvent OnMove;
  TNotifyEvent OnObjectTouch;
  TNotifyEvent OnItemPickUp;

  // One entry per collected object on the person's panel (text: class name).
  // Replaced as a whole, never edited entry by entry.
  std::unique_ptr<TStringList> SceneObjects;

  bool Processing() const { return FProcessing; }

  // RectsTouch(mine, control.BoundsRect()). The scan of a step runs this for
  // every scene object; the control keeps its rectangle ready.
  static bool Touches(const TRect& mine, const TControl& control) { return RectsTouch(mine, control.BoundsRect()); }
  TStringList* ItemList() const { return FItemList; }
  TStringList* SpellList() const { return FSpellList; }

 private:
  enum class Axis { Horizontal, Vertical };
  void Step(Axis axis, std::int32_t change);
  // The scene list made again in place: its room is kept for the next time.
  void RebuildSceneObjects();
  void FillVeskComponents(TStringList& list);
  // Calls visit(control) for every object of the scene list that touches the
  // person and is not of the person's own class, in list order. While the
  // list is still what its panel holds, only what lies near is looked at.
  template <class Visit>
  void ForEachTouched(Visit visit);
  bool TouchesByName(const TRect& mine, TObject& object) const;
  void CollectTouched(TStringList& touched);
  void AskSpikes(class TVeskSpikes& spikes);
  void TakeItem(class TVeskItem& item);
  void FireTrigger(class TVeskTrigger& trigger);
  bool Blows(TVeskPerson& enemy);

  std::unique_ptr<TVeskPersInfo> FStats;
  std::unique_ptr<TStringList> FSpareTouched;  // a step's touched list, kept for the next
  std::vector<SceneIndex::Id> FNear;           // a step's search of the panel, kept likewise
  bool FProcessing = false;
  TStringList* FItemList = nullptr;
  TStringList* FSpellList = nullptr;
};

}  // namespace vesk
