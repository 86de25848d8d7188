#pragma once
// Slow motion on the main camera: lowers the global time scale for a while
// (in real seconds), then puts back the settings' time scale.

#include "engine/reflect/class_info.h"
#include "engine/scene/component.h"
#include "engine/time/routine.h"

namespace brawler {

class SlowMotion : public eng::ScriptComponent {
 public:
  float slowMotionTimeScale = 0.2f;
  // Real seconds of an effect started without a duration of its own.
  float duration = 0.6f;

  void StartSlowMotionEffect(float seconds);
  void StartSlowMotion() { StartSlowMotionEffect(duration); }

  static void bind(eng::ClassBinder<SlowMotion>& b);

 private:
  eng::TimedRoutine run(float seconds);
  uint64_t generation_ = 0;
};

// The slow motion of the main camera; null when the camera has none.
SlowMotion* mainCameraSlowMotion();
// Starts its default effect, if there is one.
void startSlowMotion();

}  // namespace brawler
