#pragma once
// Timed routines: C++20 coroutines owned by a component.
//
//   TimedRoutine Splash::LoadMainManu() {
//     co_await waitSeconds(1);
//     ...
//   }
//   startRoutine(LoadMainManu());
//
// A started routine runs at once up to its first wait; it is resumed in the
// frame's routine phase once its wait is over, and ends when its owner's
// object is deactivated or removed. Waits count scaled time.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>

namespace eng {

enum class WaitKind { None, Seconds, RealSeconds, Frame, Until };

class TimedRoutine {
 public:
  struct promise_type {
    WaitKind wait = WaitKind::None;
    double wakeAt = 0;
    uint64_t wakeFrame = 0;
    std::function<bool()> until;

    TimedRoutine get_return_object() { return TimedRoutine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    // Game code throws nothing; a contract trap's throw in a test reaches
    // the resumer, and the routine counts as ended.
    void unhandled_exception() { throw; }
  };
  using Handle = std::coroutine_handle<promise_type>;

  TimedRoutine() = default;
  explicit TimedRoutine(Handle h) : h_(h) {}
  TimedRoutine(TimedRoutine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
  TimedRoutine& operator=(TimedRoutine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = o.h_;
      o.h_ = {};
    }
    return *this;
  }
  TimedRoutine(const TimedRoutine&) = delete;
  TimedRoutine& operator=(const TimedRoutine&) = delete;
  ~TimedRoutine() {
    if (h_) h_.destroy();
  }
  Handle release() {
    Handle h = h_;
    h_ = {};
    return h;
  }

 private:
  Handle h_;
};

namespace detail {
double routineNow();
double routineUnscaledNow();
uint64_t routineFrame();
}  // namespace detail

// Resume after `s` scaled seconds.
struct WaitSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(TimedRoutine::Handle h) const {
    h.promise().wait = WaitKind::Seconds;
    h.promise().wakeAt = detail::routineNow() + seconds;
  }
  void await_resume() const noexcept {}
};
// Resume after `s` unscaled seconds (runs while the game is paused).
struct WaitRealSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(TimedRoutine::Handle h) const {
    h.promise().wait = WaitKind::RealSeconds;
    h.promise().wakeAt = detail::routineUnscaledNow() + seconds;
  }
  void await_resume() const noexcept {}
};
// Resume in the next frame.
struct WaitFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(TimedRoutine::Handle h) const {
    h.promise().wait = WaitKind::Frame;
    h.promise().wakeFrame = detail::routineFrame() + 1;
  }
  void await_resume() const noexcept {}
};
// Resume in the first routine phase in which `cond` holds.
struct WaitUntil {
  std::function<bool()> cond;
  bool await_ready() const { return false; }
  void await_suspend(TimedRoutine::Handle h) const {
    h.promise().wait = WaitKind::Until;
    h.promise().until = cond;
  }
  void await_resume() const noexcept {}
};

inline WaitSeconds waitSeconds(float s) { return {s}; }
inline WaitRealSeconds waitRealSeconds(float s) { return {s}; }
inline WaitFrame waitFrame() { return {}; }

}  // namespace eng
