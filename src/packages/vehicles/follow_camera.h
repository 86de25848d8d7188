#pragma once
// The driving camera: stays behind and above the player's vehicle and looks
// at it, easing towards that place each frame. Switching the component off
// (the finish does) leaves the camera where it is.

#include "engine/engine.h"

namespace vehicles {

class FollowCamera : public eng::ScriptComponent {
 public:
  // What to follow; when unset, the first active player vehicle.
  eng::Ref<eng::SceneObject> target;
  float distance = 8;
  float height = 3;
  // Easing rate per scaled second (0 = never catches up).
  float damping = 5;

  void lateTick() override;

  // Beyond this many metres from its place the camera jumps there.
  static constexpr float kJumpDistance = 60;

  static void bind(eng::ClassBinder<FollowCamera>& b);

 private:
  eng::Ref<eng::SceneObject> found_;  // the vehicle followed while `target` is unset
};

}  // namespace vehicles
