// The beginner's level: each trigger and item explains what lies ahead.
#include "game/Unit1.h"

namespace vesk {
namespace {

// Shared by the handlers below, which are event handlers that do nothing but hand over a fixed
// text. Each text replaces the one before it, so the label shows whichever trigger or item fired
// last, and it stays until another one fires.
void SetHelp(TLabel* help, const char* text) {
  // With no label the message is dropped and the handler still returns normally.
  if (help) help->SetCaption(text);
}

}  // namespace

void TForm1::VeskTrigger14Trigger(TObject*) { SetHelp(Help, "You are Vesk, the little dude you are moving around."); }

// The worked figures are the distance between guess and number: 5 against 2 costs 3, 1 against 2
// costs 1. Nothing is computed here, so the text has to be kept in step with the spikes by hand.
void TForm1::VeskTrigger15Trigger(TObject*) {
  SetHelp(Help,
          "Directly in front of Vesk is what we call spikes.When you walk into spikes, you will be prompted for a "
          "number 1 through 5. If you guess the right number, the spikes will be destroyed. However, if you guess "
          "the wrong number you will lose life.Pretend the correct number is 2 and you guess 5, You will lose 3 "
          "lives because that is the difference.Now lets say you guess 1. You will lose only 1 life.Good luck "
          "getting past these spikes!");
}

void TForm1::VeskTrigger16Trigger(TObject*) {
  SetHelp(Help, "Good job you made it! In front of you is a money bag. pick it up!");
}

// Explains the pickup only; no cash is added in this handler.
void TForm1::VeskItem68ItemPickUp(TObject*) {
  SetHelp(Help,
          "You just picked up extra cash! Look to the right to see your stats. You can use cash to buy cool items.");
}

void TForm1::VeskTrigger17Trigger(TObject*) {
  SetHelp(Help,
          "In front of Vesk is a badguy. To fight badguys, just run into them. After killing a badguy, you get his "
          "cash and bonus points. ");
}

void TForm1::VeskTrigger18Trigger(TObject*) {
  SetHelp(Help,
          "When you fight him, your attack power does most of the damage. Look to the right to see your "
          "attack/defense power vs the enemy's. ");
}

void TForm1::VeskTrigger19Trigger(TObject*) {
  SetHelp(Help,
          "It looks like you are ready for the real world! To the right is a Portal, Enter it to get to level 1!");
}

// Sets the text only, and leaves the hero's life as it is.
void TForm1::VeskItem69ItemPickUp(TObject*) {
  SetHelp(Help,
          "This will give you more life! (if you couldn't tell) Collect these before or after fighting badguys! ");
}

}  // namespace vesk
