// Level 1: secret walls, money doors, the weapon block and the speed items.
#include "game/Unit1.h"
#include "platform/Arith.h"

namespace vesk {

void TForm1::OpenSecretDoorTrigger(TObject*) { FreeAndNil(SecretDoor); }

void TForm1::VeskTrigger2Trigger(TObject*) { FreeAndNil(SecretDoor2); }

void TForm1::MoneyTriggerTrigger(TObject*) {
  if (MoneyDoor) MoneyDoor->SetTop(WrapSub(MoneyDoor->Top(), 50));
  if (MoneyDoor2) MoneyDoor2->SetTop(WrapAdd(MoneyDoor2->Top(), 45));
}

void TForm1::VeskTrigger3Trigger(TObject*) {
  if (MoneyDoor2) MoneyDoor2->SetTop(WrapAdd(MoneyDoor2->Top(), 45));
}

void TForm1::WeapBlockTrigger(TObject*) {
  // The block slides left by its own width: first into the shop's lower
  // entrance, and with the second trigger on past it.
  if (SecretWeaponBlock) SecretWeaponBlock->SetLeft(WrapSub(SecretWeaponBlock->Left(), SecretWeaponBlock->Width()));
}

void TForm1::VeskTrigger4Trigger(TObject* Sender) { WeapBlockTrigger(Sender); }

void TForm1::VeskItem25ItemPickUp(TObject*) {
  if (Vesk) Vesk->Stats()->Score = WrapAdd(Vesk->Stats()->Score, 50);
}

void TForm1::VeskItem86ItemPickUp(TObject*) {
  if (ControlTimer && ControlTimer->Interval() > 15) ControlTimer->SetInterval(ControlTimer->Interval() - 15);
}

}  // namespace vesk
