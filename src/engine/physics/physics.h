#pragma once
// The physics service: rigid bodies, colliders, triggers, queries and wheeled
// vehicles on Bullet. Gravity (0, -9.81, 0); one simulation step per engine
// fixed step (0.02 scaled s).
//
// Each step, in this order:
//   1. colliders and bodies whose objects were moved by code take their
//      objects' poses (kinematic and static: always; dynamic: only when moved
//      since the step last wrote them); changed fields are applied;
//   2. the simulation advances one step;
//   3. dynamic bodies write their pose back to their objects;
//   4. the step's contact and overlap pairs are compared with the last
//      step's, and the hooks are called (never from inside the simulation):
//      - contactBegan(other object) once when two solid colliders start to
//        touch (penetrate); nothing while they keep touching;
//      - zoneEntered / zoneStayed (each later step) / zoneExited(other
//        collider) for pairs where either side is a trigger.
//      `other` is the other collider, or its object. A hook goes to every
//      active component of the collider's object and, when the collider's
//      Rigidbody sits on another object (a parent), of the Rigidbody's object
//      too. A step delivers its exits first, then new pairs, then stays, each
//      in the colliders' entry order, so runs repeat exactly.
//
// Ending pairs: a pair ends when its colliders separate or the pair changes
// kind (a trigger flag switched; a body gone, leaving two static colliders),
// and when either side leaves the world (object deactivated, collider
// disabled) or is removed. zoneExited is sent whenever both colliders still
// exist when it is delivered: in the step that sees the pair gone, or at the
// next step for a side that left the world. A side that left gets nothing
// itself while its components are inactive. When a collider is removed, its
// pairs are dropped without zoneExited: the reference passed would dangle. A
// zone that keeps a list of occupants holds Ref<Collider> handles, which
// unset themselves.
//
// Hooks may change anything (deactivate, add or remove components, query):
// the world applies such changes at once, outside the simulation, and the
// hooks still due in that step are delivered to components that are still
// active. No game code runs while the simulation is inside its step; changing
// the world from there is a broken contract (ENG_ASSERT).
//
// Queries see the world as of the last step plus colliders added or removed
// since; objects moved by code since then are seen after `syncTransforms()` or
// the next step. Layer masks have one bit per layer (1 << layer); -1 is every
// layer (see layerMask() in engine/data/layers.h for masks by name).

#include <limits>
#include <memory>
#include <vector>

#include "engine/engine.h"
#include "engine/math/quat.h"
#include "engine/math/ray.h"
#include "engine/math/vec3.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheeled_vehicle.h"

namespace eng {

namespace detail {
struct PhysicsCore;
}

// Pointers stay valid until the end of the frame (removals happen then).
struct RaycastHit {
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;  // the collider's body, if any
  SceneObject* object = nullptr;   // the collider's object
  Vec3 point;
  Vec3 normal;  // unit, facing the ray's origin side
  float distance = 0;
};

inline constexpr int kAllLayers = -1;
// Rays never reach beyond this (metres); longer or infinite distances clamp.
inline constexpr float kMaxRayDistance = 10000;
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

class PhysicsWorld final : public EngineService {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;

  Vec3 gravity() const;
  void setGravity(Vec3 g);

  // Whether objects on layers a and b collide and report pairs (all do by
  // default). Layers outside 0..31 are reported and ignored.
  void setLayersCollide(int a, int b, bool collide);
  bool layersCollide(int a, int b) const;

  // The first collider hit by the ray within maxDistance on the masked
  // layers; triggers only when hitTriggers. A collider the ray starts inside
  // is not hit. A zero or non-finite direction or origin is reported and hits
  // nothing.
  bool raycast(Vec3 origin, Vec3 direction, float maxDistance, int layerMask, RaycastHit& out,
               bool hitTriggers = false);
  bool raycast(const Ray& ray, float maxDistance, int layerMask, RaycastHit& out, bool hitTriggers = false);
  // Every collider hit, nearest first.
  std::vector<RaycastHit> raycastAll(Vec3 origin, Vec3 direction, float maxDistance = kInfinity,
                                     int layerMask = kAllLayers, bool hitTriggers = false);
  // Picking through a screen point: the camera turns the point into `ray`.
  // Triggers are hit (pointer hooks go to any collider); the "Ignore Raycast"
  // layer is skipped by the default mask.
  bool raycastFromScreen(const Ray& ray, RaycastHit& out, float maxDistance = kInfinity,
                         int layerMask = defaultPickMask());
  // Colliders that overlap the sphere (touching counts), in entry order.
  std::vector<Collider*> overlapSphere(Vec3 centre, float radius, int layerMask = kAllLayers, bool hitTriggers = true);
  // Colliders that overlap the box of these half extents (touching counts),
  // in entry order.
  std::vector<Collider*> overlapBox(Vec3 centre, Vec3 halfExtents, Quat rotation = Quat::identity(),
                                    int layerMask = kAllLayers, bool hitTriggers = true);

  // Pushes the poses of objects moved by code into the world now (the step
  // does it anyway).
  void syncTransforms();

  // What is in the world now.
  size_t bodyCount() const;
  size_t colliderCount() const;
  // Pairs in contact or overlap as of the last step.
  size_t pairCount() const;

  static int defaultPickMask();

  // EngineService.
  void physicsStep(float dt) override;
  void componentRemoved(Component& c) override;
  std::vector<std::type_index> keptClasses() const override;
  void reset() override;

  // Engine side: the simulation behind the facade.
  detail::PhysicsCore& core() { return *core_; }

 private:
  std::unique_ptr<detail::PhysicsCore> core_;
};

// Installs the physics service into `e` (once; later calls return it) and
// takes in the physics components already in the world.
PhysicsWorld& installPhysics(Engine& e);
// The current engine's physics service; it must be installed.
PhysicsWorld& physics();

}  // namespace eng
