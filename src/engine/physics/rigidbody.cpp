/*
 * Passes velocity, force, sleep and pose requests on to the Bullet body held in the physics core's
 * record of this component. enabled() asks the core to add the component and disabled() asks it to
 * remove it; a non-null rec_ means there is a record to act on. The velocity setters and
 * bodyToPush reject non-finite input first, then test rec_, let the core settle the record, and
 * only then read isKinematic and touch the body. Velocities are also kept in the component, while
 * target poses are left in the record for the next step.
 */
#include "engine/physics/rigidbody.h"

#include <cmath>

#include "engine/core/report.h"
#include "engine/physics/internal/physics_core.h"

namespace eng {

namespace {

// Null both when no engine exists and when the engine has no PhysicsWorld service, so enabled()
// then leaves the component without a body.
detail::PhysicsCore* installedCore() {
  if (!Engine::exists()) return nullptr;
  PhysicsWorld* w = engine().service<PhysicsWorld>();
  return w ? &w->core() : nullptr;
}

// Kept out of line: the velocity sets run for every unit every frame, and
// the message's strings would cost each of them a stack frame.
[[gnu::cold, gnu::noinline]] void reportIgnored(const Rigidbody& rb, const char* message) {
  report({.module = "physics", .place = "Rigidbody on " + detail::where(rb), .message = message});
}

}  // namespace

Rigidbody::~Rigidbody() {
  // The engine reports removal first; this covers a body dropped without it.
  if (rec_) rec_->core->removeBody(*this);
}

void Rigidbody::enabled() {
  if (auto* core = installedCore()) core->addBody(*this);
}

void Rigidbody::disabled() {
  if (rec_) rec_->core->removeBody(*this);
}

// The live body wins over the stored value. After setVelocity on a kinematic body the two can
// differ, because the setter stores the value but does not pass it to Bullet.
Vec3 Rigidbody::velocity() const { return body_ ? detail::fromBt(body_->getLinearVelocity()) : velocity_; }

void Rigidbody::setVelocity(Vec3 v) {
  if (!detail::finite(v)) {
    reportIgnored(*this, "a non-finite velocity is ignored");
    return;
  }
  // Stored before the rec_ test, so a velocity set outside the world is kept for entry.
  velocity_ = v;
  if (!rec_) return;
  // Must come before isKinematic is read, so that the test and the write below see the settled
  // record.
  rec_->core->settle(*rec_);
  if (rec_->isKinematic) return;
  body_->setLinearVelocity(detail::toBt(v));
  // Only a non-zero velocity wakes the body; setting zero on a sleeping one leaves it asleep.
  if (v.sqrLength() > 0) body_->activate(true);
}

Vec3 Rigidbody::angularVelocity() const {
  return body_ ? detail::fromBt(body_->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::setAngularVelocity(Vec3 w) {
  if (!detail::finite(w)) {
    reportIgnored(*this, "a non-finite angular velocity is ignored");
    return;
  }
  angularVelocity_ = w;
  if (!rec_) return;
  rec_->core->settle(*rec_);
  if (rec_->isKinematic) return;
  // Bullet stores an angular velocity as given, without its angular factor, so the factor is
  // applied here. With a factor of (0, 0, 0) the body gets no spin, whatever w holds.
  rec_->body->setAngularVelocity(detail::toBt(w) * rec_->body->getAngularFactor());
  if (w.sqrLength() > 0) rec_->body->activate(true);
}

void Rigidbody::addForce(Vec3 force) { addForce(force, ForceMode::Force); }

// Common gate for addForce and addTorque: a non-null result is a settled, awake, non-kinematic
// body. `what` names the quantity in the log line. The pointer is borrowed from the record, so
// callers use it at once and don't keep it.
btRigidBody* Rigidbody::bodyToPush(Vec3 push, const char* what) {
  if (!detail::finite(push)) {
    report({.module = "physics",
            .place = "Rigidbody on " + detail::where(*this),
            .message = std::string("a non-finite ") + what + " is ignored"});
    return nullptr;
  }
  if (!rec_) return nullptr;
  rec_->core->settle(*rec_);
  if (rec_->isKinematic) return nullptr;
  // A sleeping body is woken first, or the push would be lost.
  rec_->body->activate(true);
  return rec_->body.get();
}

void Rigidbody::addForce(Vec3 force, ForceMode mode) {
  btRigidBody* body = bodyToPush(force, "force");
  if (!body) return;
  btRigidBody& b = *body;
  const btVector3 f = detail::toBt(force);
  switch (mode) {
    // Bullet integrates the accumulated force over the next step and then
    // clears it: one step of F, as the mode promises.
    case ForceMode::Force:
      b.applyCentralForce(f);
      break;
    case ForceMode::Acceleration:
      // Dividing by the inverse mass multiplies by the mass, which Bullet divides out again when
      // it integrates. For a 4 kg body the inverse mass is 0.25, so an acceleration of 3 becomes a
      // force of 12 and still yields 3.
      b.applyCentralForce(f / b.getInvMass());
      break;
    case ForceMode::Impulse:
      b.applyCentralImpulse(f);
      break;
    case ForceMode::VelocityChange:
      // Writing the velocity directly bypasses the linear factor that Bullet applies to forces and
      // impulses, so it is multiplied in here.
      b.setLinearVelocity(b.getLinearVelocity() + f * b.getLinearFactor());
      break;
  }
}

void Rigidbody::addTorque(Vec3 torque) { addTorque(torque, ForceMode::Force); }

void Rigidbody::addTorque(Vec3 torque, ForceMode mode) {
  btRigidBody* body = bodyToPush(torque, "torque");
  if (!body) return;
  btRigidBody& b = *body;
  const btVector3 t = detail::toBt(torque);
  switch (mode) {
    case ForceMode::Force:
      b.applyTorque(t);
      break;
    case ForceMode::Acceleration:
      // The inverse of the world inverse inertia is the inertia itself. Multiplying by it cancels
      // the inverse inertia Bullet applies later, leaving t as the angular acceleration.
      b.applyTorque(b.getInvInertiaTensorWorld().inverse() * t);
      break;
    case ForceMode::Impulse:
      b.applyTorqueImpulse(t);
      break;
    case ForceMode::VelocityChange:
      b.setAngularVelocity(b.getAngularVelocity() + t * b.getAngularFactor());
      break;
  }
}

void Rigidbody::addExplosionForce(float power, Vec3 centre, float radius, float upwardsModifier) {
  addExplosionForce(power, centre, radius, upwardsModifier, ForceMode::Force);
}

// For power 100, radius 10, centre at the origin, upwardsModifier 4 and a body at (3, 0, 0): the
// distance is 3, so the share is 0.7. The direction runs from (0, -4, 0) to the body, which
// normalizes to (0.6, 0.8, 0), and the push is (42, 56, 0).
void Rigidbody::addExplosionForce(float power, Vec3 centre, float radius, float upwardsModifier, ForceMode mode) {
  if (!std::isfinite(power) || !detail::finite(centre) || !std::isfinite(radius) || !std::isfinite(upwardsModifier) ||
      radius < 0) {
    report({.module = "physics",
            .place = "Rigidbody on " + detail::where(*this),
            .message = "addExplosionForce needs finite values and a radius of at least 0; ignored"});
    return;
  }
  if (!rec_ || rec_->isKinematic) return;
  const Vec3 pos = detail::fromBt(rec_->body->getWorldTransform().getOrigin());
  float share = 1;
  // Radius 0 skips the fall-off and also avoids dividing by zero below.
  if (radius > 0) {
    // Measured from the real centre, not the lowered one, so upwardsModifier tilts the push
    // without weakening it.
    const float d = Vec3::distance(pos, centre);
    if (d >= radius) return;
    share = 1 - d / radius;
  }
  Vec3 dir = (pos - (centre - Vec3{0, upwardsModifier, 0})).normalized();
  if (dir == Vec3::zero()) dir = Vec3::up();
  addForce(dir * (power * share), mode);
}

void Rigidbody::movePosition(Vec3 position) {
  if (!detail::finite(position)) {
    report({.module = "physics",
            .place = "Rigidbody on " + detail::where(*this),
            .message = "movePosition to a non-finite point is ignored"});
    return;
  }
  // Only records the target; a second call before the step replaces the first, and without a
  // record the request is dropped.
  if (rec_) rec_->movePos = position;
}

void Rigidbody::moveRotation(Quat rotation) {
  // The dot product is the squared length, so a quaternion shorter than about 1e-6 is refused
  // before normalized() would have to divide by that length.
  if (!detail::finite(rotation) || Quat::dot(rotation, rotation) < 1e-12f) {
    report({.module = "physics",
            .place = "Rigidbody on " + detail::where(*this),
            .message = "moveRotation needs a finite, non-zero rotation"});
    return;
  }
  if (rec_) rec_->moveRot = rotation.normalized();
}

// False outside the world. A body that Bullet merely wants to deactivate still counts as awake.
bool Rigidbody::isSleeping() const { return rec_ && rec_->body->getActivationState() == ISLAND_SLEEPING; }

void Rigidbody::wakeUp() {
  if (!rec_) return;
  rec_->core->settle(*rec_);
  if (!rec_->isKinematic) rec_->body->activate(true);
}

void Rigidbody::sleep() {
  if (!rec_) return;
  rec_->core->settle(*rec_);
  if (rec_->isKinematic) return;
  btRigidBody& b = *rec_->body;
  // Cleared before the state change, so the body does not resume its old motion when it wakes.
  b.setLinearVelocity(btVector3(0, 0, 0));
  b.setAngularVelocity(btVector3(0, 0, 0));
  // The forced variant is needed because Bullet's setActivationState leaves a body alone when its
  // deactivation is disabled.
  b.forceActivationState(ISLAND_SLEEPING);
}

// The casts choose between overloads, whose names alone are ambiguous. Scripted calls tell them
// apart by argument count, so two overloads under one name must not take the same number.
// "sleeping" has no setter and is read-only.
void Rigidbody::bind(ClassBinder<Rigidbody>& b) {
  b.field("mass", &Rigidbody::mass)
      .field("drag", &Rigidbody::drag)
      .field("angularDrag", &Rigidbody::angularDrag)
      .field("useGravity", &Rigidbody::useGravity)
      .field("isKinematic", &Rigidbody::isKinematic)
      .field("freezeRotation", &Rigidbody::freezeRotation)
      .property("velocity", &Rigidbody::velocity, &Rigidbody::setVelocity)
      .property("angularVelocity", &Rigidbody::angularVelocity, &Rigidbody::setAngularVelocity)
      .property("sleeping", &Rigidbody::isSleeping)
      .op("AddForce", static_cast<void (Rigidbody::*)(Vec3)>(&Rigidbody::addForce))
      .op("AddForce", static_cast<void (Rigidbody::*)(Vec3, ForceMode)>(&Rigidbody::addForce))
      .op("AddTorque", static_cast<void (Rigidbody::*)(Vec3)>(&Rigidbody::addTorque))
      .op("AddTorque", static_cast<void (Rigidbody::*)(Vec3, ForceMode)>(&Rigidbody::addTorque))
      .op("AddExplosionForce",
          static_cast<void (Rigidbody::*)(float, Vec3, float, float)>(&Rigidbody::addExplosionForce))
      .op("AddExplosionForce",
          static_cast<void (Rigidbody::*)(float, Vec3, float, float, ForceMode)>(&Rigidbody::addExplosionForce))
      .op("MovePosition", &Rigidbody::movePosition)
      .op("MoveRotation", &Rigidbody::moveRotation)
      .op("WakeUp", &Rigidbody::wakeUp)
      .op("Sleep", &Rigidbody::sleep)
      .op("IsSleeping", &Rigidbody::isSleeping);
}

}  // namespace eng
