/*
 * Drives a car along its waypoints by one fixed-length step per physics tick, through the rigid
 * body when there is one and by setting the transform otherwise.
 */
#include "packages/vehicles/traffic_car.h"

#include "engine/physics/rigidbody.h"

namespace vehicles {

namespace {
// Keeps the car's height: waypoints mark the lane, not the body's centre.
eng::Vec3 onLevel(eng::Vec3 p, float y) { return {p.x, y, p.z}; }
}  // namespace

void TrafficCar::physicsTick() {
  const int n = static_cast<int>(waypoints.size());
  if (n < 2 || next < 0 || next >= n || !waypoints[next]) return;
  eng::SceneObject& self = object();
  const eng::Vec3 here = self.position();
  const eng::Vec3 goal = onLevel(waypoints[next]->position(), here.y);
  const float step = speed * eng::gameTime().fixedDeltaTime();
  const eng::Vec3 to = goal - here;
  eng::Rigidbody* body = self.getComponent<eng::Rigidbody>();
  // At 10 m/s and a 0.02 s tick a step is 0.2 m. Within that, `next` advances but `goal` stays, so
  // this tick still lands on the waypoint just reached.
  if (to.length() <= step) {
    if (next + 1 < n) {
      ++next;
    } else if (loop && waypoints[0]) {
      self.setPosition(onLevel(waypoints[0]->position(), here.y));
      // The car now stands on waypoint 0, so it heads for 1, which exists because n is at least 2.
      next = 1;
      return;
    } else {
      return;
    }
  }
  const eng::Vec3 target = eng::Vec3::moveTowards(here, goal, step);
  const eng::Vec3 dir = (goal - here).normalized();
  // Exactly on the goal there is no direction to face, so the rotation is kept.
  const eng::Quat facing = dir.sqrLength() > 0 ? eng::Quat::lookRotation(dir, eng::Vec3::up()) : self.rotation();
  if (body) {
    body->movePosition(target);
    body->moveRotation(facing);
  } else {
    self.setPosition(target);
    self.setRotation(facing);
  }
}

void TrafficCar::bind(eng::ClassBinder<TrafficCar>& b) {
  b.field("waypoints", &TrafficCar::waypoints)
      .field("speed", &TrafficCar::speed)
      .field("loop", &TrafficCar::loop)
      .field("next", &TrafficCar::next);
}

}  // namespace vehicles
