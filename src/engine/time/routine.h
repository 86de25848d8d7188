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

#include "engine/time/time.h"

namespace eng {

enum class WaitKind : uint8_t { None, Seconds, RealSeconds, Frame, Until };

class TimedRoutine {
 public:
  struct promise_type {
    WaitKind wait = WaitKind::None;
    // The engine's bookkeeping of a started routine, kept here because the
    // routine phase reads the promise anyway: `flags` (below) and its slot.
    static constexpr uint8_t kStopped = 1;     // stopped; its frame is freed later
    static constexpr uint8_t kCheckOwner = 2;  // owner outside the world: checked at each wake
    static constexpr uint8_t kAwake = 4;       // held by the list of routines that may wake soon
    uint8_t flags = 0;
    uint32_t slot = 0;
    // `wait` and `flags` as one number, for the engine's tests of the common
    // cases (next to each other, they read as one load).
    static constexpr uint16_t stateOf(WaitKind w, uint8_t f) {
      return static_cast<uint16_t>(static_cast<uint16_t>(w) | static_cast<uint16_t>(f << 8));
    }
    uint16_t state() const { return stateOf(wait, flags); }
    // What the current wait waits for (which one: `wait`): the time on its
    // clock or the frame it wakes at; the condition of an until wait, which
    // lives in its awaiter (that lasts across the suspension).
    union {
      double wakeAt = 0;
      uint64_t wakeFrame;
      const std::function<bool()>* until;
    };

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
// The current engine's clock (null when there is none), read by the waits
// without a call; the engine keeps it with its current engine.
inline const Time* routineClock = nullptr;
[[noreturn]] void noRoutineClock();
inline const Time& clock() {
  if (!routineClock) noRoutineClock();
  return *routineClock;
}
}  // namespace detail

// Resume after `s` scaled seconds.
struct WaitSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(TimedRoutine::Handle h) const {
    h.promise().wait = WaitKind::Seconds;
    h.promise().wakeAt = detail::clock().timePrecise() + seconds;
  }
  void await_resume() const noexcept {}
};
// Resume after `s` unscaled seconds (runs while the game is paused).
struct WaitRealSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(TimedRoutine::Handle h) const {
    h.promise().wait = WaitKind::RealSeconds;
    h.promise().wakeAt = detail::clock().unscaledTimePrecise() + seconds;
  }
  void await_resume() const noexcept {}
};
// Resume in the next frame.
struct WaitFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(TimedRoutine::Handle h) const {
    h.promise().wait = WaitKind::Frame;
    h.promise().wakeFrame = detail::clock().frameCount() + 1;
  }
  void await_resume() const noexcept {}
};
// Resume in the first routine phase in which `cond` holds.
struct WaitUntil {
  std::function<bool()> cond;
  bool await_ready() const { return false; }
  void await_suspend(TimedRoutine::Handle h) const {
    h.promise().wait = WaitKind::Until;
    h.promise().until = &cond;
  }
  void await_resume() const noexcept {}
};

inline WaitSeconds waitSeconds(float s) { return {s}; }
inline WaitRealSeconds waitRealSeconds(float s) { return {s}; }
inline WaitFrame waitFrame() { return {}; }

}  // namespace eng
