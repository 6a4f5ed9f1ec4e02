// The hero's status bars, the level bonus, death and continues.
#include <algorithm>
#include <charconv>
#include <cstring>
#include <iterator>
#include <string_view>

#include "game/Unit1.h"
#include "platform/Arith.h"
#include "platform/Services.h"

namespace vesk {
namespace {

// A label and a number on a status panel. This runs after every step, so
// the text is made on the stack and replaced only when it changes.
void ShowNumber(TStatusBar& bar, int panel, std::string_view label, std::int32_t value) {
  // The longest label here, "Continues: ", has 11 characters and a 32-bit number at most 11 with
  // its sign, so 22 of the 32 bytes are used. A label beyond 21 could leave too little room.
  char text[32];
  std::memcpy(text, label.data(), label.size());
  const auto written = std::to_chars(text + label.size(), text + sizeof text, value);
  const std::string_view shown(text, static_cast<std::size_t>(written.ptr - text));
  if (bar.PanelText(panel) != shown) bar.SetPanelText(panel, std::string(shown));
}

}  // namespace

void TForm1::UpdateVeskInfo() {
  if (!Vesk || !StatusBar1) return;
  const TVeskPersInfo& stats = *Vesk->Stats();
  const std::int32_t values[6] = {Vesk->Continues,   stats.LifePoints,  stats.Cash,
                                  stats.AttackPower, stats.DefendPower, stats.Score};
  // The numbers alone are not enough for the early return: the bar's revision is compared too, so
  // a change made to the bar elsewhere gets the texts checked again.
  ShownVeskInfo& shown = FShownVeskInfo;
  if (shown.revision == StatusBar1->Revision() && std::equal(std::begin(values), std::end(values), shown.values))
    return;
  // Panel numbers do not follow the order of values: cash is the third value but stands on panel
  // 5.
  ShowNumber(*StatusBar1, 1, "Continues: ", values[0]);
  ShowNumber(*StatusBar1, 2, "Life: ", values[1]);
  ShowNumber(*StatusBar1, 5, "Cash: $", values[2]);
  ShowNumber(*StatusBar1, 3, "Attack: ", values[3]);
  ShowNumber(*StatusBar1, 4, "Defense: ", values[4]);
  ShowNumber(*StatusBar1, 6, "Score: ", values[5]);
  // Read after the panels are written, since writing them may itself move the revision.
  shown.revision = StatusBar1->Revision();
  std::copy(std::begin(values), std::end(values), shown.values);
}

// For example, 3 continues, 20 life, 10 attack, 10 defense, 2 listed items and 50 cash give 30 +
// 40 + 20 + 20 + 200 + 500 = 810. Only Score is changed.
void TForm1::RackPoints() {
  if (!Vesk) return;
  TVeskPersInfo& stats = *Vesk->Stats();
  const auto lines = ListBox1 ? static_cast<std::int32_t>(ListBox1->Items().size()) : 0;
  std::int32_t bonus = WrapMul(10, Vesk->Continues);
  bonus = WrapAdd(bonus, WrapMul(2, stats.LifePoints));
  bonus = WrapAdd(bonus, WrapMul(2, stats.AttackPower));
  bonus = WrapAdd(bonus, WrapMul(2, stats.DefendPower));
  bonus = WrapAdd(bonus, WrapMul(100, lines));
  bonus = WrapAdd(bonus, WrapMul(10, stats.Cash));
  stats.Score = WrapAdd(stats.Score, bonus);
}

// The place is relative to the hero's parent, so level changes call MoveHeroTo first; after a
// death it leads back to the start of the same level.
void TForm1::Restart() {
  if (!Vesk) return;
  Vesk->SetLeft(35);
  Vesk->SetTop(28);
}

void TForm1::VeskDied() {
  if (!Vesk) return;
  // The count before the loss decides: dying with 1 continue left plays on with 0, and the next
  // death ends the game.
  const std::int32_t left = Vesk->Continues;
  Vesk->Continues = WrapSub(left, 1);
  if (left <= 0) {
    if (Events) Events->GameOver(Vesk->Stats()->Score);
    ShowMessage("Game Over! Total score of " + IntToStr(Vesk->Stats()->Score));
    Close();
  }
  TVeskPersInfo& stats = *Vesk->Stats();
  // The quarter is rounded toward zero: 35 loses 8 and becomes 27, while 3 loses nothing.
  if (!FNoLoseAttack) stats.AttackPower = WrapSub(stats.AttackPower, stats.AttackPower / 4);
  if (!FNoLoseDefense) stats.DefendPower = WrapSub(stats.DefendPower, stats.DefendPower / 4);
  if (!FNoLoseCash) stats.Cash = WrapSub(stats.Cash, stats.Cash / 4);
  Vesk->SetLife(20);
}

void TForm1::VeskDie(TObject*) {
  VeskDied();
  Restart();
}

void TForm1::VeskBeforeFight(TObject* Opponent, bool&) {
  // An opponent that is not a TVeskPerson gives null and is left alone. The abort flag has no name
  // here, so this handler never calls off a fight.
  auto* enemy = dynamic_cast<TVeskPerson*>(Opponent);
  if (enemy && enemy->Stats()->PersonName == "Necromicus")
    enemy->Stats()->AttackPower = WrapMul(enemy->Stats()->AttackPower, 3);
}

// Sender is read as the enemy, not the hero. The hero's own bar is refreshed even when there is no
// enemy to show.
void TForm1::VeskAfterFight(TObject* Sender) {
  auto* enemy = dynamic_cast<TVeskPerson*>(Sender);
  if (enemy && StatusEnemy1) {
    const TVeskPersInfo& stats = *enemy->Stats();
    StatusEnemy1->SetPanelText(1, stats.PersonName);
    StatusEnemy1->SetPanelText(4, "Defense: " + IntToStr(stats.DefendPower));
    StatusEnemy1->SetPanelText(3, "Attack: " + IntToStr(stats.AttackPower));
    StatusEnemy1->SetPanelText(2, "Life: " + IntToStr(stats.LifePoints));
  }
  UpdateVeskInfo();
}

void TForm1::VeskItemPickUp(TObject*) {
  // The whole list is replaced from the hero's items; RackPoints later counts its lines at 100
  // points each.
  if (ListBox1 && Vesk) ListBox1->SetItems(Vesk->Stats()->Items().Texts());
}

void TForm1::VeskObjectTouch(TObject*) { UpdateVeskInfo(); }
void TForm1::VeskAfterObjTouch(TObject*) { UpdateVeskInfo(); }
void TForm1::VeskAfterSpikes(TObject*) { UpdateVeskInfo(); }
void TForm1::Vesk2BeforeFight(TObject*, bool&) {}
void TForm1::Vesk2AfterFight(TObject*) {}

}  // namespace vesk
