#pragma once
// Frame time. `deltaTime` is the unscaled frame duration times the global
// time scale (0 while paused); inside `physicsTick` it is the fixed step.
// Scaled and unscaled clocks are kept in double so that long sessions do not
// drift, and read out as float like the rest of the game's numbers.

#include <cstdint>

namespace eng {

// Slack for "has this clip or delay run out" tests against the summed clock:
// a 1 s clip played at 1/60 s per frame ends on frame 60, whatever the
// rounding of the sum.
inline constexpr double kClockSlack = 1e-6;

class Time {
 public:
  static constexpr float kFixedStep = 0.02f;
  // The largest time scale: one frame stands for at most this many times its
  // own duration.
  static constexpr float kMaxTimeScale = 100;
  // At most this many fixed steps run in one frame; what a longer frame
  // leaves over is dropped from physics (as engines cap the delta time), so
  // no frame can take unbounded work.
  static constexpr int kMaxFixedStepsPerFrame = 50;

  float deltaTime() const { return inFixedStep_ ? kFixedStep : static_cast<float>(dt_); }
  float unscaledDeltaTime() const { return static_cast<float>(unscaledDt_); }
  float fixedDeltaTime() const { return kFixedStep; }
  // Scaled seconds since the start.
  float time() const { return static_cast<float>(now_); }
  double timePrecise() const { return now_; }
  float unscaledTime() const { return static_cast<float>(unscaledNow_); }
  double unscaledTimePrecise() const { return unscaledNow_; }
  float timeScale() const { return scale_; }
  // Negative values are a caller bug in other engines; here they clamp to 0.
  // Above kMaxTimeScale the scale clamps, with one log line; NaN is refused
  // with one log line and the scale stays. False when the value was changed
  // or refused.
  bool setTimeScale(float s);
  uint64_t frameCount() const { return frame_; }
  // frameCount() + 1 as a double: the wake value of a frame wait.
  double nextFrameNumber() const { return nextFrame_; }
  int targetFrameRate() const { return targetFps_; }
  void setTargetFrameRate(int fps) { targetFps_ = fps; }
  bool inFixedStep() const { return inFixedStep_; }

 private:
  friend class Engine;
  double dt_ = 0, unscaledDt_ = 0, now_ = 0, unscaledNow_ = 0, fixedAccumulator_ = 0;
  float scale_ = 1;
  uint64_t frame_ = 0;
  double nextFrame_ = 1;
  int targetFps_ = -1;
  bool inFixedStep_ = false;
};

}  // namespace eng
