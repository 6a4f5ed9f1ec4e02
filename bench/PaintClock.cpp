#include "bench/PaintClock.h"

#include <QEvent>
#include <QWidget>
#include <utility>

namespace vesk {

PaintClock::PaintClock(QWidget& widget, Told told) : QObject(&widget), told_(std::move(told)) {
  widget.installEventFilter(this);
}

bool PaintClock::eventFilter(QObject* watched, QEvent* event) {
  if (watched != parent() || event->type() != QEvent::Paint) return false;
  // Handed to the widget here, inside the paint Qt is delivering, so it
  // paints exactly as it would without the filter; the clock reads only the
  // widget's own handling.
  const Clock::time_point begin = Clock::now();
  watched->event(event);
  const Clock::time_point end = Clock::now();
  told_(begin, end);
  return true;
}

}  // namespace vesk
