// Bound event handlers. A handler is a function plus the name it was bound
// under (the name shows in vesk-sim's object lines); an event is raised only
// when a handler is bound.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/Callable.h"

namespace vesk {

class TObject;

template <class... Args>
class TEvent {
 public:
  using Function = Callable<void(Args...)>;

  TEvent() = default;
  TEvent(std::string handlerName, Function function)
      : bound_(std::make_unique<Bound>(Bound{std::move(handlerName), std::move(function)})) {}
  TEvent(const TEvent& other) : bound_(other.bound_ ? std::make_unique<Bound>(*other.bound_) : nullptr) {}
  TEvent& operator=(const TEvent& other) {
    if (this != &other) bound_ = other.bound_ ? std::make_unique<Bound>(*other.bound_) : nullptr;
    return *this;
  }
  TEvent(TEvent&&) noexcept = default;
  TEvent& operator=(TEvent&&) noexcept = default;

  // Binds another handler in place: the name's storage is reused, so an
  // event that is bound over and over allocates nothing for it.
  template <class F>
  void Bind(std::string_view handlerName, F&& function) {
    if (!bound_) bound_ = std::make_unique<Bound>();
    bound_->name.assign(handlerName);
    bound_->function = std::forward<F>(function);
  }

  explicit operator bool() const { return bound_ && bound_->function; }
  const std::string& HandlerName() const {
    static const std::string none;
    return bound_ ? bound_->name : none;
  }
  // Calls the handler when one is bound. The handler is copied first, so a
  // handler that rebinds or destroys the event's owner finishes safely.
  void operator()(Args... args) const {
    if (!*this) return;
    Function copy = bound_->function;
    copy(std::forward<Args>(args)...);
  }

 private:
  struct Bound {
    std::string name;
    Function function;
  };
  // Apart until bound: most events of most objects never are, and a level
  // holds thousands of objects with an event or two each.
  std::unique_ptr<Bound> bound_;
};

using TNotifyEvent = TEvent<TObject*>;
// (Opponent, Abort): the one event of the kit that is not a notify event.
using TBeforeFightEvent = TEvent<TObject*, bool&>;
// (Sender, Key, Shift)
using TKeyEvent = TEvent<TObject*, std::uint16_t&, std::uint32_t>;

}  // namespace vesk
