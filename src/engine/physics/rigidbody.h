#pragma once
// A rigid body simulated by the physics world. Its shape is the solid
// colliders on its object and on child objects without a Rigidbody of their
// own (one compound body); with no solid collider it is a point mass.
//
// The body's pose is its object's world position and rotation (scale only
// sizes the colliders). The centre of mass is the object's origin.
//
// Settings are plain fields: game code may change them at any time and the
// world applies them before its next step. Velocities, forces and sleep act on
// the simulated body at once; on a body outside the world (inactive object,
// disabled component, no physics installed) they are ignored, except that a
// velocity set then is kept and used when the body enters the world.
//
// Units: metres, kilograms, seconds; angular velocity in radians per second.

#include <utility>
#include <vector>

#include "engine/math/quat.h"
#include "engine/math/vec3.h"
#include "engine/reflect/class_info.h"
#include "engine/scene/component.h"

class btRigidBody;  // Bullet stays behind the physics sources

namespace eng {

namespace detail {
struct BodyRec;
struct PhysicsCore;
}  // namespace detail

// How addForce / addTorque read their argument. `Force` and `Acceleration`
// act over the next physics step (0.02 s); `Impulse` and `VelocityChange`
// change the velocity at once. Force and Impulse divide by the mass (or the
// inertia), Acceleration and VelocityChange ignore it.
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

inline std::vector<std::pair<const char*, ForceMode>> enumValues(ForceMode) {
  return {{"Force", ForceMode::Force},
          {"Acceleration", ForceMode::Acceleration},
          {"Impulse", ForceMode::Impulse},
          {"VelocityChange", ForceMode::VelocityChange}};
}

class Rigidbody : public Component {
 public:
  Rigidbody() = default;
  ~Rigidbody() override;

  // Kilograms; a value that is not positive is reported and 1 is used.
  float mass = 1;
  // Linear and angular drag per second (0: none). Negative values count as 0.
  float drag = 0;
  float angularDrag = 0.05f;
  bool useGravity = true;
  // Moved by code only (setPosition / movePosition), pushes dynamic bodies,
  // never moved by them.
  bool isKinematic = false;
  // No rotation from contacts, torques or angular velocity.
  bool freezeRotation = false;

  Vec3 velocity() const;
  void setVelocity(Vec3 v);
  Vec3 angularVelocity() const;
  void setAngularVelocity(Vec3 w);

  // Forces wake a sleeping body first. Non-finite arguments are reported and
  // ignored. A kinematic body ignores forces.
  void addForce(Vec3 force);
  void addForce(Vec3 force, ForceMode mode);
  void addTorque(Vec3 torque);
  void addTorque(Vec3 torque, ForceMode mode);
  // Pushes the body away from `centre` - (0, upwardsModifier, 0) with
  // power * (1 - distance / radius), distance measured from `centre` to the
  // body's position: nothing at or beyond the radius. A radius of 0 means no
  // fall-off (full power at any distance); a negative radius is reported and
  // nothing happens. A body exactly at the (moved) centre is pushed straight up.
  void addExplosionForce(float power, Vec3 centre, float radius, float upwardsModifier);
  void addExplosionForce(float power, Vec3 centre, float radius, float upwardsModifier, ForceMode mode);

  // Moves the body to this pose during the next step. A kinematic body
  // travels there (bodies in the way are pushed); a dynamic body is placed
  // there. The object follows after the step. Setting the object's position
  // directly instead teleports the body (a kinematic one pushes nothing).
  void movePosition(Vec3 position);
  void moveRotation(Quat rotation);

  bool isSleeping() const;
  void wakeUp();
  // Puts the body to sleep now (velocities cleared); it wakes when touched or
  // pushed.
  void sleep();

  // Whether the body is in the simulation right now.
  bool inWorld() const { return rec_ != nullptr; }

  void enabled() override;
  void disabled() override;

  static void bind(ClassBinder<Rigidbody>& b);

 private:
  // The body a force or torque acts on: null (and a log line for a value
  // that is not finite) when there is nothing to push.
  btRigidBody* bodyToPush(Vec3 push, const char* what);
  friend struct detail::PhysicsCore;
  detail::BodyRec* rec_ = nullptr;
  btRigidBody* body_ = nullptr;  // rec_'s body, one load nearer
  // Kept while outside the world, applied on entry.
  Vec3 velocity_, angularVelocity_;
};

}  // namespace eng
