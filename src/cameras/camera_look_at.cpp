/*
 * Places the object on its circle afresh each tick from total game time, so no error accumulates,
 * then aims it from there.
 */
#include "cameras/camera_look_at.h"

#include <cmath>

void CameraLookAt::tick() {
  const float a = eng::gameTime().time() * vel;
  object().setPosition({radius * std::cos(a), radius * std::sin(a), -10});
  if (eng::SceneObject* t = target.get()) object().lookAt(t->position(), eng::Vec3::up());
}

void CameraLookAt::bind(eng::ClassBinder<CameraLookAt>& b) {
  b.field("target", &CameraLookAt::target).field("radius", &CameraLookAt::radius).field("vel", &CameraLookAt::vel);
}
