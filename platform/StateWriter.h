// The state bytes a kept frame compares: what each control's drawing reads,
// written one value after another, so that two frames differ in a control's
// bytes exactly when its drawing would.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <type_traits>

#include "platform/Graphics.h"

namespace vesk {

// Appends the values a control's drawing reads to a frame's state bytes.
// Small values gather in a buffer of its own, handed on in one piece: a
// frame writes a dozen of them for every control.
class StateWriter {
 public:
  explicit StateWriter(std::string& out) : out_(out) {}
  ~StateWriter() { Flush(); }
  StateWriter(const StateWriter&) = delete;
  StateWriter& operator=(const StateWriter&) = delete;
  template <class T>
  StateWriter& operator<<(const T& value) {
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= Room);
    if (used_ + sizeof value > Room) Flush();
    std::memcpy(buffer_ + used_, &value, sizeof value);
    used_ += sizeof value;
    return *this;
  }
  StateWriter& operator<<(const std::string& text) {
    *this << text.size();
    Flush();
    out_.append(text);
    return *this;
  }
  StateWriter& operator<<(const TFont& font) { return *this << font.Name << font.Height << font.Bold << font.Color; }
  // Everything written so far is in the state bytes.
  void Flush() {
    out_.append(buffer_, used_);
    used_ = 0;
  }

 private:
  static constexpr std::size_t Room = 128;
  std::string& out_;
  char buffer_[Room];
  std::size_t used_ = 0;
};

}  // namespace vesk
