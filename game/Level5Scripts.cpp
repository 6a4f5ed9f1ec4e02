// Level 5: the two hunters and the final wall that counts the bosses' deaths
// in its Tag.
#include "game/Unit1.h"
#include "platform/Arith.h"

namespace vesk {

void TForm1::GhostFireTimerTimer(TObject*) {
  ChaseHero(Ghost2);
  ChaseHero(FireGuy2);
}

void TForm1::CountBossDeath() {
  if (FinalWall) FinalWall->Tag = WrapAdd(FinalWall->Tag, 1);
}

void TForm1::Ghost2Die(TObject*) {
  if (GhostFireTimer) GhostFireTimer->SetEnabled(false);
  CountBossDeath();
}

void TForm1::VeskBadguy59Die(TObject*) { CountBossDeath(); }
void TForm1::VeskBadguy60Die(TObject*) { CountBossDeath(); }
void TForm1::VeskBadguy63Die(TObject*) { CountBossDeath(); }
void TForm1::VeskBadguy64Die(TObject*) { CountBossDeath(); }

void TForm1::VeskTrigger31Trigger(TObject*) {
  if (Vesk) Vesk->Stats()->Score = WrapSub(Vesk->Stats()->Score, 50);
  if (FinalWall && FinalWall->Tag < 6) return;
  FreeAndNil(FinalWall);
  // Taken off the panel like a self-deleting trigger, once this handler returns.
  if (VeskTrigger31) VeskTrigger31->DeleteOnTrigger = true;
}

// Raised only if a hunter ever stepped by itself; the hunters are moved by
// their clock, so in play these never run.
void TForm1::Ghost2ObjectTouch(TObject*) {
  if (Vesk) Vesk->OnDie(nullptr);
}

void TForm1::FireGuy2ObjectTouch(TObject*) {
  if (Vesk) Vesk->OnDie(nullptr);
}

}  // namespace vesk
