// Level 3: the chasing ghost and its stopper, the spikes-destroying item, the
// continues, the sliding spikes, the stash and the riddle.
#include <algorithm>
#include <cctype>

#include "game/Unit1.h"
#include "platform/Arith.h"
#include "platform/Services.h"

namespace vesk {

// The 20 named here is repeated as a number in VeskTrigger13Trigger; change both together.
const char* const TForm1::RiddleCaption = "Just in time to guess this riddle or lose 20 life";
const char* const TForm1::RiddleText =
    "I have no wings, and yet I fly;\n"
    "I have no feet, and still I run;\n"
    "I heal your wounds as I pass by,\n"
    "and wait for none beneath the sun.\n"
    "What am I?";

// One step of the chase, made once per timer tick for each hunter. The axes are handled apart, so
// a hunter off on both moves diagonally, 10 each way. The step is never shortened: from 100
// towards a hero at 125 it goes 110, 120, 130, then back to 120, and it rests on an axis only when
// the two positions are equal.
void TForm1::ChaseHero(TVeskBadguy* hunter) {
  // Straight through walls: the position is set directly, nothing is touched.
  if (!hunter || !Vesk) return;
  if (hunter->Left() > Vesk->Left())
    hunter->SetLeft(WrapSub(hunter->Left(), 10));
  else if (hunter->Left() < Vesk->Left())
    hunter->SetLeft(WrapAdd(hunter->Left(), 10));
  if (hunter->Top() > Vesk->Top())
    hunter->SetTop(WrapSub(hunter->Top(), 10));
  else if (hunter->Top() < Vesk->Top())
    hunter->SetTop(WrapAdd(hunter->Top(), 10));
}

void TForm1::GhostTimerTimer(TObject*) { ChaseHero(Ghost); }

// The stopped timer is also what VeskTrigger12Trigger reads to decide what becomes of the stash
// door.
void TForm1::GhostDie(TObject*) {
  if (GhostTimer) GhostTimer->SetEnabled(false);
}

// Stops the chase as well as moving the ghost, since a running timer would walk it back from the
// corner 10 at a time.
void TForm1::VeskItem87ItemPickUp(TObject*) {
  if (GhostTimer) GhostTimer->SetEnabled(false);
  if (Ghost) {
    Ghost->SetLeft(0);
    Ghost->SetTop(0);
  }
}

void TForm1::VeskItem85ItemPickUp(TObject*) {
  if (!PnlLev3) return;
  // Collect first, destroy afterwards: destroying changes the panel's list.
  std::vector<Ref<TControl>> doomed;
  for (int i = 0; i < PnlLev3->ControlCount(); ++i) {
    TControl* control = PnlLev3->Controls(i);
    // Tag 999 marks controls of other classes that are to go together with the spikes.
    if (control->Tag == 999 || control->ClassNameIs("TVeskSpikes")) doomed.emplace_back(control);
  }
  for (TControl* control : doomed) FreeAndNil(control);
}

void TForm1::VeskItem82ItemPickUp(TObject*) {
  if (Vesk) Vesk->Continues = WrapAdd(Vesk->Continues, 5);
}

void TForm1::Spikes1TrigTrigger(TObject*) {
  if (Spikes1) Spikes1->SetLeft(WrapAdd(Spikes1->Left(), Spikes1->Width()));
}

void TForm1::Spikes2TrigTrigger(TObject*) {
  if (Spikes2) Spikes2->SetLeft(WrapSub(Spikes2->Left(), Spikes2->Width()));
}

// The ghost's clock decides: while it runs, the door only shifts 50 to the right; once GhostDie or
// VeskItem87ItemPickUp has stopped it, the door is removed. A missing timer counts as stopped.
void TForm1::VeskTrigger12Trigger(TObject*) {
  if (GhostTimer && GhostTimer->Enabled()) {
    if (StashDoor) StashDoor->SetLeft(WrapAdd(StashDoor->Left(), 50));
  } else {
    FreeAndNil(StashDoor);
  }
}

void TForm1::VeskTrigger22Trigger(TObject*) { FreeAndNil(BossWall); }

void TForm1::VeskTrigger13Trigger(TObject*) {
  std::string answer;
  while (!InputQuery(RiddleCaption, RiddleText, answer)) {
    // Cancel only brings the riddle back.
  }
  std::string lower = answer;
  // Folds only the ASCII letters, whatever the locale, so "Time" and "TIME" match, while "time "
  // with a trailing space is a wrong answer.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
  if (lower == "time")
    ShowMessage("Good Job you got it!");
  else if (Vesk)
    Vesk->SetLife(WrapSub(Vesk->GetLife(), 20));
}

}  // namespace vesk
