#pragma once
// A traffic car: a solid kinematic body (tagged "TrafficCar" in the scene)
// that drives from where the scene put it through its waypoints in order,
// from `next` on, at a steady speed, facing where it goes. At the last waypoint it starts over from the first (a jump
// back, like a new car joining the road) or, with `loop` off, stops there.

#include <vector>

#include "engine/engine.h"

namespace vehicles {

class TrafficCar : public eng::ScriptComponent {
 public:
  std::vector<eng::Ref<eng::SceneObject>> waypoints;
  float speed = 10;  // m/s
  bool loop = true;
  // Index of the waypoint being driven to.
  int next = 0;

  void physicsTick() override;

  static void bind(eng::ClassBinder<TrafficCar>& b);
};

}  // namespace vehicles
