// Times each paint of a widget from outside it: an event filter that hands
// the widget its paint events itself, between two clock readings.
#pragma once

#include <QObject>
#include <chrono>
#include <functional>

class QWidget;

namespace vesk {

class PaintClock final : public QObject {
 public:
  using Clock = std::chrono::steady_clock;
  using Told = std::function<void(Clock::time_point begin, Clock::time_point end)>;

  // A child of `widget`: it watches the widget for as long as both live.
  PaintClock(QWidget& widget, Told told);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Told told_;
};

}  // namespace vesk
