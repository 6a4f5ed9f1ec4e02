// Timers and the application's activation events. A timer only holds its
// settings; the backend's timer host schedules it and calls Fire.
#pragma once

#include <cstdint>

#include "platform/Classes.h"
#include "platform/Events.h"

namespace vesk {

class TTimer : public TComponent {
 public:
  explicit TTimer(TComponent* owner) : TComponent(owner) { SetKind(TClassKind::Timer); }
  ~TTimer() override;
  const char* ClassName() const override { return "TTimer"; }
  const PropertyTable& Properties() const override;

  bool Enabled() const { return enabled_; }
  // Changing either setting restarts the interval, as a real timer does.
  void SetEnabled(bool value);
  std::int32_t Interval() const { return interval_; }
  void SetInterval(std::int32_t value);

  TNotifyEvent OnTimer;
  void Fire();

 protected:
  void BeforeDestruction() override;

 private:
  bool enabled_ = true;
  std::int32_t interval_ = 1000;
};

// Reports when the whole application gains or loses the activation.
class TApplicationEvents : public TComponent {
 public:
  explicit TApplicationEvents(TComponent* owner) : TComponent(owner) { SetKind(TClassKind::ApplicationEvents); }
  const char* ClassName() const override { return "TApplicationEvents"; }
  const PropertyTable& Properties() const override;

  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
};

}  // namespace vesk
