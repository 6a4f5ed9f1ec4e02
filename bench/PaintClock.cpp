#include "bench/PaintClock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <utility>

namespace vesk {

PaintClock::PaintClock(QWidget& widget, Told told) : QObject(&widget), told_(std::move(told)) {
  widget.installEventFilter(this);
}

bool PaintClock::eventFilter(QObject* watched, QEvent* event) {
  if (delivering_ || watched != parent() || event->type() != QEvent::Paint) return false;
  // Delivered here, inside the paint the window system asked for, so the
  // widget paints exactly as it would without the filter.
  delivering_ = true;
  const Clock::time_point begin = Clock::now();
  QCoreApplication::sendEvent(watched, event);
  const Clock::time_point end = Clock::now();
  delivering_ = false;
  told_(begin, end);
  return true;
}

}  // namespace vesk
