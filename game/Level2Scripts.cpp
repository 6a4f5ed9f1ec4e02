// Level 2: the two pills, the treasure room, the store, the teleport and the
// boss's spikes.
#include "game/Unit1.h"
#include "platform/Arith.h"

namespace vesk {

void TForm1::RedPillTrigger(TObject*) {
  if (MovingWall) MovingWall->SetLeft(WrapAdd(MovingWall->Left(), MovingWall->Width()));
  if (LongWall && TopWall) LongWall->SetTop(TopWall->Top());
  if (LongWall) LongWall->SetHeight(WrapAdd(LongWall->Height(), 30));
  FreeAndNil(BlueLabel);
  FreeAndNil(RedLabel);
  FreeAndNil(BluePill);
}

void TForm1::BluePillTrigger(TObject*) {
  if (MovingWall) MovingWall->SetLeft(WrapAdd(MovingWall->Left(), MovingWall->Width() / 2));
  FreeAndNil(BlueLabel);
  FreeAndNil(RedLabel);
  FreeAndNil(RedPill);
}

void TForm1::VeskTrigger5Trigger(TObject*) {
  FreeAndNil(TreasureSpikes1);
  FreeAndNil(TreasureSpikes3);
  FreeAndNil(TreasureSpikes2);
}

void TForm1::VeskTrigger6Trigger(TObject*) { FreeAndNil(VeskWall70); }

void TForm1::VeskTrigger7Trigger(TObject*) {
  // Straight to the partner portal: no test of the new place, nothing touched
  // there until the hero's next step.
  if (!Vesk || !VeskPortal3) return;
  Vesk->SetLeft(WrapSub(VeskPortal3->Left(), 30));
  Vesk->SetTop(WrapAdd(VeskPortal3->Top(), 5));
}

void TForm1::VeskTrigger8Trigger(TObject*) {
  if (BossSpikes) BossSpikes->SetLeft(WrapSub(BossSpikes->Left(), BossSpikes->Width()));
}

void TForm1::VeskTrigger1Trigger(TObject*) { FreeAndNil(DoorToLoad); }

}  // namespace vesk
