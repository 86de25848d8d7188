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

#include <bit>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>

#include "engine/time/time.h"

namespace eng {

enum class WaitKind : uint8_t { None, Seconds, RealSeconds, Frame, Until };

namespace detail {
// The clock the waits read, without a call or a test: the current engine's
// (the engine keeps it with its current engine), and while there is none a
// clock standing at zero (only an engine resumes routines, so none reads it).
inline const Time idleClock{};
inline const Time* routineClock = &idleClock;
inline const Time& clock() { return *routineClock; }
// What a routine's body let out: kept by its promise (the routine has ended
// then) until the one that resumed it takes it and throws it on.
inline std::exception_ptr routineError;
}  // namespace detail

struct WaitSeconds;
struct WaitRealSeconds;
struct WaitFrame;
struct WaitUntil;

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
    // clock, or the frame it wakes at as a number of the same kind (exact
    // far beyond any session), so one comparison serves every timed wait;
    // or the condition of an until wait, which lives in its awaiter (that
    // lasts across the suspension). Kept as bits: the engine reads the wake
    // value of any wait and compares it against a NaN for the untimed ones.
    double wakeAt() const { return std::bit_cast<double>(wake_); }
    void setWakeAt(double t) { wake_ = std::bit_cast<uint64_t>(t); }
    const std::function<bool()>* until() const {
      return reinterpret_cast<const std::function<bool()>*>(static_cast<uintptr_t>(wake_));
    }

    TimedRoutine get_return_object() { return TimedRoutine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    // An ended routine waits for nothing: the engine tells it by that.
    std::suspend_always final_suspend() noexcept {
      wait = WaitKind::None;
      return {};
    }
    void return_void() {}
    // Game code throws nothing; a contract trap's throw in a test reaches
    // the resumer through `detail::routineError`, and the routine counts as
    // ended. (Thrown on by the resumer rather than out of `resume`, so the
    // routine phase's loop needs no handler.)
    void unhandled_exception() { detail::routineError = std::current_exception(); }
    // A routine waits only by these. Each writes its wait into the promise
    // and suspends: no awaiter to keep and no handle to look up.
    inline std::suspend_always await_transform(WaitSeconds w);
    inline std::suspend_always await_transform(WaitRealSeconds w);
    inline std::suspend_always await_transform(WaitFrame w);
    inline std::suspend_always await_transform(const WaitUntil& w);

   private:
    uint64_t wake_ = 0;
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

// Resume after `s` scaled seconds.
struct WaitSeconds {
  float seconds;
};
// Resume after `s` unscaled seconds (runs while the game is paused).
struct WaitRealSeconds {
  float seconds;
};
// Resume in the next frame.
struct WaitFrame {};
// Resume in the first routine phase in which `cond` holds (no condition:
// the next phase).
struct WaitUntil {
  std::function<bool()> cond;
};

inline std::suspend_always TimedRoutine::promise_type::await_transform(WaitSeconds w) {
  wait = WaitKind::Seconds;
  setWakeAt(detail::clock().timePrecise() + w.seconds);
  return {};
}
inline std::suspend_always TimedRoutine::promise_type::await_transform(WaitRealSeconds w) {
  wait = WaitKind::RealSeconds;
  setWakeAt(detail::clock().unscaledTimePrecise() + w.seconds);
  return {};
}
inline std::suspend_always TimedRoutine::promise_type::await_transform(WaitFrame) {
  wait = WaitKind::Frame;
  setWakeAt(detail::clock().nextFrameNumber());
  return {};
}
// `w` is the awaited object itself, alive until the routine resumes.
inline std::suspend_always TimedRoutine::promise_type::await_transform(const WaitUntil& w) {
  wait = WaitKind::Until;
  wake_ = reinterpret_cast<uintptr_t>(&w.cond);
  return {};
}

inline WaitSeconds waitSeconds(float s) { return {s}; }
inline WaitRealSeconds waitRealSeconds(float s) { return {s}; }
inline WaitFrame waitFrame() { return {}; }

}  // namespace eng
