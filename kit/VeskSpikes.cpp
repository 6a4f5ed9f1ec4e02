/*
 * Keeps the number that has to be guessed at the spikes and publishes it with the settings that
 * decide how it is chosen.
 */
#include "kit/VeskSpikes.h"

#include "platform/Arith.h"
#include "platform/Properties.h"
#include "platform/Random.h"

namespace vesk {

TVeskSpikes::TVeskSpikes(TComponent* owner) : TVeskObject(owner) {
  SetKind(TClassKind::VeskSpikes);
  SetBrushStyle(TBrushStyle::bsBDiagonal);
  SetBrushColor(clBlack);
  // CRandom and Total have to be set before SetCorrect, which reads both: here the 3 is ignored
  // and a number from 1 to 5 is drawn.
  CRandom = true;
  Total = 5;
  SetCorrect(3);
}

void TVeskSpikes::SetCorrect(std::int32_t Value) {
  if (CRandom) {
    FCorrect = WrapAdd(RandomBelow(Total), 1);
  } else if (Value <= 0) {
    FCorrect = 1;
  } else if (Value > Total) {
    // Total 5 and Value 8 make Total 8, so the number stays within the range asked for.
    Total = Value;
    FCorrect = Value;
  } else {
    FCorrect = Value;
  }
}

const PropertyTable& TVeskSpikes::Properties() const {
  // Published order, which is also the order the description stores them in.
  static const PropertyTable table(
      &TVeskObject::Properties(),
      {
          Accessor<TVeskSpikes>(
              "Correct", PropKind::Integer, [](const TVeskSpikes& o) { return o.Correct(); },
              [](TVeskSpikes& o, std::int32_t v) { o.SetCorrect(v); }),
          IntegerProperty<TVeskSpikes>("WrongPenalty", &TVeskSpikes::WrongPenalty),
          IntegerProperty<TVeskSpikes>("Total", &TVeskSpikes::Total),
          BoolProperty<TVeskSpikes>("CRandom", &TVeskSpikes::CRandom),
      });
  return table;
}

}  // namespace vesk
