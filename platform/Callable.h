// A copyable function object of one signature, like std::function without
// its run-time type information. std::function keeps, for every callable
// type it is given, a vtable, a type_info and the type's mangled name (for
// target() and target_type(), which nothing here asks): the property tables
// alone give it hundreds of lambda types, and their names were a large part
// of the page's module. A Callable keeps two function pointers instead.
//
// A small, trivially copyable callable (a captureless lambda, one that
// captures pointers, member pointers or numbers) lives inside the Callable
// and is copied as bytes; any other is kept in a block of its own.
#pragma once

#include <cstddef>
#include <cstring>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

namespace vesk {

template <class Signature>
class Callable;

template <class R, class... Args>
class Callable<R(Args...)> {
 public:
  Callable() noexcept = default;
  Callable(std::nullptr_t) noexcept {}  // NOLINT(google-explicit-constructor): as std::function
  template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Callable> &&
                                              std::is_invocable_r_v<R, std::decay_t<F>&, Args...>>>
  Callable(F&& function) {  // NOLINT(google-explicit-constructor): as std::function
    Emplace<std::decay_t<F>>(std::forward<F>(function));
  }
  Callable(const Callable& other) { CopyFrom(other); }
  Callable(Callable&& other) noexcept { MoveFrom(other); }
  Callable& operator=(const Callable& other) {
    if (this != &other) {
      Callable copy(other);
      Reset();
      MoveFrom(copy);
    }
    return *this;
  }
  Callable& operator=(Callable&& other) noexcept {
    if (this != &other) {
      Reset();
      MoveFrom(other);
    }
    return *this;
  }
  Callable& operator=(std::nullptr_t) noexcept {
    Reset();
    return *this;
  }
  template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Callable> &&
                                              std::is_invocable_r_v<R, std::decay_t<F>&, Args...>>>
  Callable& operator=(F&& function) {
    Callable made(std::forward<F>(function));
    Reset();
    MoveFrom(made);
    return *this;
  }
  ~Callable() { Reset(); }

  explicit operator bool() const noexcept { return invoke_ != nullptr; }

  // Calling an empty one throws, as std::function does.
  R operator()(Args... args) const {
    if (!invoke_) throw std::bad_function_call();
    return invoke_(storage_, std::forward<Args>(args)...);
  }

 private:
  static constexpr std::size_t kSize = 4 * sizeof(void*);
  enum class Op { Copy, Destroy };
  using Invoke = R (*)(void* storage, Args&&... args);
  // Null for a callable kept inside: its bytes are copied as they are and
  // there is nothing to destroy.
  using Manage = void (*)(Op op, void* to, const void* from);

  template <class F>
  static constexpr bool kInside = sizeof(F) <= kSize &&
                                  alignof(F) <= alignof(std::max_align_t) && std::is_trivially_copyable_v<F>;

  template <class F, class G>
  void Emplace(G&& function) {
    if constexpr (std::is_pointer_v<F> || std::is_member_pointer_v<F>) {
      if (!function) return;  // a null function pointer makes an empty one, as in std::function
    }
    if constexpr (kInside<F>) {
      ::new (static_cast<void*>(storage_)) F(std::forward<G>(function));
      invoke_ = [](void* storage, Args&&... args) -> R {
        return std::invoke(*std::launder(reinterpret_cast<F*>(storage)), std::forward<Args>(args)...);
      };
    } else {
      F* held = new F(std::forward<G>(function));
      std::memcpy(storage_, &held, sizeof held);
      invoke_ = [](void* storage, Args&&... args) -> R {
        F* target;
        std::memcpy(&target, storage, sizeof target);
        return std::invoke(*target, std::forward<Args>(args)...);
      };
      manage_ = [](Op op, void* to, const void* from) {
        F* source;
        std::memcpy(&source, from, sizeof source);
        if (op == Op::Destroy) {
          delete source;
        } else {
          F* copy = new F(*source);
          std::memcpy(to, &copy, sizeof copy);
        }
      };
    }
  }

  void CopyFrom(const Callable& other) {
    if (other.manage_)
      other.manage_(Op::Copy, storage_, other.storage_);
    else
      std::memcpy(storage_, other.storage_, kSize);
    invoke_ = other.invoke_;
    manage_ = other.manage_;
  }
  // Either way the bytes move as they are (a held callable's are its
  // pointer) and the other is left empty.
  void MoveFrom(Callable& other) noexcept {
    std::memcpy(storage_, other.storage_, kSize);
    invoke_ = other.invoke_;
    manage_ = other.manage_;
    other.invoke_ = nullptr;
    other.manage_ = nullptr;
  }
  void Reset() noexcept {
    if (manage_) manage_(Op::Destroy, nullptr, storage_);
    invoke_ = nullptr;
    manage_ = nullptr;
  }

  alignas(std::max_align_t) mutable unsigned char storage_[kSize] = {};
  Invoke invoke_ = nullptr;
  Manage manage_ = nullptr;
};

}  // namespace vesk
