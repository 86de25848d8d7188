#pragma once
// Tweens (namespace `tween`): move an object's local x scale, local scale,
// position or local position to a target over a time, in scaled time, so a
// time scale of 0 holds every tween where it is.
//
// The tween service steps every running tween at the start of each frame
// (before `started` and `tick`), so a tween of 1 s started during frame N
// lands exactly on its target in frame N + 60 at 60 frames per second. The
// start value is read when the tween is made.
//
// One property of an object runs one tween: a new tween on the same object
// and property (x scale and scale count as one, so do position and local
// position) replaces the running one, which stops where it is and does not
// complete. A tween whose object is removed ends silently.

#include <cstdint>
#include <functional>

#include "engine/engine.h"

namespace tween {

enum class Ease {
  Linear,
  OutQuad,  // fast start, slowing into the target
};

// Names one tween; stays valid (answering "not running") after it ends.
struct TweenId {
  uint64_t value = 0;  // 0: none
  explicit operator bool() const { return value != 0; }
  bool operator==(const TweenId&) const = default;
};

enum class Property { ScaleX, Scale, Position, LocalPosition };

class TweenService : public eng::EngineService {
 public:
  // Starts a tween of `property` towards `target` (for ScaleX only x counts).
  // A duration of 0 lands on the target at the next step. A target or a
  // duration that is not a finite number (or a negative duration) is refused
  // with a log line naming the object, and answers no tween.
  TweenId start(eng::SceneObject& o, Property property, eng::Vec3 target, float seconds, Ease ease = Ease::Linear);
  bool isRunning(TweenId id) const;
  // Called once when the tween lands on its target (not when it is replaced
  // or killed). False when the tween is not running.
  bool onComplete(TweenId id, std::function<void()> f);
  // Stops a tween where it is. False when it was not running.
  bool kill(TweenId id);
  // Stops every tween of an object; returns how many.
  int killAll(const eng::SceneObject& o);
  size_t runningCount() const;

  void beginFrame() override;
  void reset() override { tweens_.clear(); }

 private:
  struct Entry {
    uint64_t id;
    eng::Ref<eng::SceneObject> object;
    Property property;
    eng::Vec3 from, to;
    double duration;
    double elapsed = 0;
    Ease ease;
    std::function<void()> done;
    bool dead = false;
  };
  Entry* find(TweenId id);
  const Entry* find(TweenId id) const;

  std::vector<Entry> tweens_;
  uint64_t nextId_ = 1;
};

// Adds the tween service to `e` (once) and returns it.
TweenService& installTweens(eng::Engine& e);

// Shorthands on the current engine's tween service (installTweens first).
TweenId tweenScaleX(eng::SceneObject& o, float target, float seconds, Ease ease = Ease::Linear);
TweenId tweenScale(eng::SceneObject& o, eng::Vec3 target, float seconds, Ease ease = Ease::Linear);
TweenId tweenPosition(eng::SceneObject& o, eng::Vec3 target, float seconds, Ease ease = Ease::Linear);
TweenId tweenLocalPosition(eng::SceneObject& o, eng::Vec3 target, float seconds, Ease ease = Ease::Linear);
bool isTweening(TweenId id);
bool killTween(TweenId id);
int killTweens(const eng::SceneObject& o);
bool onTweenComplete(TweenId id, std::function<void()> f);

}  // namespace tween
