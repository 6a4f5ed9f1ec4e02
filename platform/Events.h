// Bound event handlers. A handler is a function plus the name it was bound
// under (the name shows in vesk-sim's object lines); an event is raised only
// when a handler is bound.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace vesk {

class TObject;

template <class... Args>
class TEvent {
 public:
  using Function = std::function<void(Args...)>;

  TEvent() = default;
  TEvent(std::string handlerName, Function function) : name_(std::move(handlerName)), function_(std::move(function)) {}

  // Binds another handler in place: the name's storage is reused, so an
  // event that is bound over and over allocates nothing for it.
  template <class F>
  void Bind(std::string_view handlerName, F&& function) {
    name_.assign(handlerName);
    function_ = std::forward<F>(function);
  }

  explicit operator bool() const { return static_cast<bool>(function_); }
  const std::string& HandlerName() const { return name_; }
  // Calls the handler when one is bound. The handler is copied first, so a
  // handler that rebinds or destroys the event's owner finishes safely.
  void operator()(Args... args) const {
    if (!function_) return;
    Function copy = function_;
    copy(std::forward<Args>(args)...);
  }

 private:
  std::string name_;
  Function function_;
};

using TNotifyEvent = TEvent<TObject*>;
// (Opponent, Abort): the one event of the kit that is not a notify event.
using TBeforeFightEvent = TEvent<TObject*, bool&>;
// (Sender, Key, Shift)
using TKeyEvent = TEvent<TObject*, std::uint16_t&, std::uint32_t>;

}  // namespace vesk
