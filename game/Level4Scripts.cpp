// Level 4: the Fate Traders, the orbs, the secret walls, the dropping spikes,
// the sliding spikes block and the colour switches.
#include "game/Unit1.h"
#include "platform/Arith.h"
#include "platform/Random.h"
#include "platform/Services.h"

namespace vesk {

// The course of all four trades. The callbacks use Vesk without testing it, so the test here must
// come before either is called. Answering no, being refused and trading all end in the same move
// and the same charge.
void TForm1::TradingPost(const char* question, const std::function<bool()>& refused, const char* refusal,
                         const std::function<void()>& exchange) {
  if (!Vesk) return;
  if (MessageYesNo(question)) {
    // Judged after the answer, on the statistics of that moment.
    if (refused())
      ShowMessage(refusal);
    else
      exchange();
  }
  // Back to the sign, clear of all four posts; the visit costs the 50 points
  // the trigger gave.
  if (Label41) {
    Vesk->SetLeft(Label41->Left());
    Vesk->SetTop(Label41->Top());
  }
  Vesk->Stats()->Score = WrapSub(Vesk->Stats()->Score, 50);
}

// Exactly 10 defense is enough and leaves 0; 9 is refused.
void TForm1::TrigTradeDefTrigger(TObject*) {
  TradingPost(
      "Trade 10 defense for 1 continue?", [this] { return Vesk->GetDefense() < 10; }, "Not enough defense power!",
      [this] {
        Vesk->SetDefense(WrapSub(Vesk->GetDefense(), 10));
        Vesk->Continues = WrapAdd(Vesk->Continues, 1);
      });
}

void TForm1::TrigTradeContTrigger(TObject*) {
  TradingPost(
      "Trade 1 continue for 10 attack power?", [this] { return Vesk->Continues < 1; }, "Not enough continues!",
      [this] {
        Vesk->Continues = WrapSub(Vesk->Continues, 1);
        Vesk->SetAttack(WrapAdd(Vesk->GetAttack(), 10));
      });
}

void TForm1::TrigTradeAtkTrigger(TObject*) {
  TradingPost(
      "Trade 10 attack power for 20 life?", [this] { return Vesk->GetAttack() < 10; }, "Not enough attack power!",
      [this] {
        Vesk->SetAttack(WrapSub(Vesk->GetAttack(), 10));
        Vesk->SetLife(WrapAdd(Vesk->GetLife(), 20));
      });
}

// Unlike the other trades this one refuses at the price itself, because paying it would leave no
// life: 10 is refused, 11 leaves 1.
void TForm1::TrigTradeLifeTrigger(TObject*) {
  TradingPost(
      "Trade 10 life for $11 cash?", [this] { return Vesk->GetLife() <= 10; }, "Not enough life!",
      [this] {
        Vesk->SetLife(WrapSub(Vesk->GetLife(), 10));
        Vesk->SetCash(WrapAdd(Vesk->GetCash(), 11));
      });
}

// These three pickups only raise a flag on the window; the statistics themselves are not touched
// here.
void TForm1::VeskItem161ItemPickUp(TObject*) { FNoLoseDefense = true; }
void TForm1::VeskItem162ItemPickUp(TObject*) { FNoLoseAttack = true; }
void TForm1::VeskItem163ItemPickUp(TObject*) { FNoLoseCash = true; }

void TForm1::VeskTrigger9Trigger(TObject*) {
  // Both drop by the first one's height; 127 when the first one is gone.
  const std::int32_t drop = SecLev4Spks1 ? SecLev4Spks1->Height() : 127;
  // The drop was read before either control moves, and both use that one value, so their vertical
  // distance from each other stays the same.
  if (SecLev4Spks1) SecLev4Spks1->SetTop(WrapAdd(SecLev4Spks1->Top(), drop));
  if (SecLev4Spks2) SecLev4Spks2->SetTop(WrapAdd(SecLev4Spks2->Top(), drop));
}

void TForm1::TrigOrbTrigger(TObject*) { FreeAndNil(SecWallOrb); }
void TForm1::TrigOdricTrigger(TObject*) { FreeAndNil(SecWallOdric); }
void TForm1::TrigBoss4Trigger(TObject*) { FreeAndNil(SecWallBoss4); }

// Every colour change in this file goes through here, so the test for a missing panel is made in
// one place.
void TForm1::SetBlueWorldColor(TColor color) {
  if (PnlBlueWorld) PnlBlueWorld->SetColor(color);
}

// Whichever of the two triggers fires removes its partner, so the block is not pushed a second
// time from the other one. The block slides left by its own width: at 300 and 80 wide it lands at
// 220.
void TForm1::MoveBlockSpikes(TVeskTrigger* other) {
  FreeAndNil(other);
  if (BlockSpikes4) BlockSpikes4->SetLeft(WrapSub(BlockSpikes4->Left(), BlockSpikes4->Width()));
  SetBlueWorldColor(RandomBelow(2) == 0 ? clRed : clBlack);
}

void TForm1::MoveSpikes41Trigger(TObject*) { MoveBlockSpikes(MoveSpikes42); }
void TForm1::MoveSpikes42Trigger(TObject*) { MoveBlockSpikes(MoveSpikes41); }

// Only black turns red; any other colour, including one the panel started with, turns black. From
// then on the two alternate.
void TForm1::VeskTrigger27Trigger(TObject*) {
  if (PnlBlueWorld) SetBlueWorldColor(PnlBlueWorld->Color() == clBlack ? clRed : clBlack);
}

// Here a draw of 1 gives red, while in MoveBlockSpikes 0 does. Swapping either test would change
// the colours that a given seed produces.
void TForm1::VeskItem138ItemPickUp(TObject*) { SetBlueWorldColor(RandomBelow(2) == 1 ? clRed : clBlack); }

}  // namespace vesk
