#pragma once
// A navigation agent: walks its object over the navigation mesh to a
// destination, steering round walls and other agents (see navigation.h for
// when it moves).
//
// `setDestination` snaps the point to the nearest reachable place of the mesh
// (a point off the mesh, or on a part the agent cannot reach, ends at the
// nearest point it can reach) and gives the agent a path at once: `hasPath`
// is true from then until the agent is within `stoppingDistance` (at least
// 5 cm) of the end, when the path is dropped and the agent brakes to a stop.
// A non-finite point is refused (logged once) and changes nothing.
//
// An agent whose scene has no navigation mesh, or that stands too far from
// it, logs one line and stays put; it joins the mesh as soon as one is there.

#include <string>

#include "engine/math/vec3.h"
#include "engine/reflect/class_info.h"
#include "engine/scene/component.h"

namespace eng {

class NavigationService;
namespace detail {
struct NavCore;
}

class NavAgent : public Component {
 public:
  float speed = 3.5f;           // metres per second
  float acceleration = 8.0f;    // metres per second squared
  float angularSpeed = 120.0f;  // degrees per second, when it turns its object
  float stoppingDistance = 0.0f;
  float radius = 0.5f;
  float height = 2.0f;
  int areaMask = -1;           // the areas it may walk on
  bool updateRotation = true;  // turn the object to face the way it walks

  // False when the agent is not on a mesh, the point is not finite or no
  // reachable point exists.
  bool setDestination(Vec3 target);
  // The last destination set (as given).
  Vec3 destination() const { return destination_; }
  void setDestinationValue(Vec3 target) { setDestination(target); }
  // The agent's velocity after the last crowd step.
  Vec3 velocity() const { return velocity_; }
  bool hasPath() const { return hasPath_; }
  bool isOnNavMesh() const { return slot_ >= 0; }
  // Along the path to its end; infinite while the end is not in view of the
  // path's first corners, 0 without a path.
  float remainingDistance() const { return remaining_; }
  // Stops and drops the path.
  void resetPath();

  void enabled() override;
  void disabled() override;

  static void bind(ClassBinder<NavAgent>& b);

 private:
  friend class NavigationService;
  friend struct detail::NavCore;
  Vec3 destination_;
  Vec3 velocity_;
  bool hasPath_ = false;
  float remaining_ = 0;
  // Service side.
  int slot_ = -1;  // crowd index; -1: not on the mesh
  Vec3 written_;   // the position the service last gave the object
  bool registered_ = false;
};

}  // namespace eng
