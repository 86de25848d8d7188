#include "packages/vehicles/follow_camera.h"

#include "engine/math/quat.h"
#include "packages/vehicles/vehicle_controller.h"

namespace vehicles {

void FollowCamera::lateTick() {
  eng::SceneObject* t = target.get();
  if (!t || !t->activeInHierarchy()) {
    // The run switches the chosen vehicle on at its start; follow that one,
    // and look again only once it is gone or switched off.
    t = found_.get();
    if (!t || !t->activeInHierarchy()) {
      VehicleController* v = eng::engine().findComponent<VehicleController>();
      found_ = v ? &v->object() : nullptr;
      t = found_.get();
    }
  }
  if (!t) return;
  eng::SceneObject& self = object();
  // Behind the vehicle on the level plane, so a pitching car does not swing
  // the camera into the road.
  eng::Vec3 back = t->forward();
  back.y = 0;
  back = back.sqrLength() > 1e-8f ? back.normalized() : eng::Vec3::forward();
  const eng::Vec3 goal = t->position() - back * distance + eng::Vec3::up() * height;
  // Far off (a new run placed the car at another level's start): jump there
  // rather than sweep across the map.
  const float k = eng::Vec3::distance(self.position(), goal) > kJumpDistance
                      ? 1.0f
                      : eng::mathf::clamp01(damping * eng::gameTime().deltaTime());
  self.setPosition(eng::Vec3::lerp(self.position(), goal, k));
  self.lookAt(t->position() + eng::Vec3::up() * 1.0f);
}

void FollowCamera::bind(eng::ClassBinder<FollowCamera>& b) {
  b.field("target", &FollowCamera::target)
      .field("distance", &FollowCamera::distance)
      .field("height", &FollowCamera::height)
      .field("damping", &FollowCamera::damping);
}

}  // namespace vehicles
