/*
 * Drives a rigid body from the input axes and lets it jump off the ground. The frame tick only
 * notes a jump press; the physics tick turns the axes into a horizontal velocity and spends the
 * noted jump if the ground test passes. Otherwise the body's vertical speed is kept.
 */
#include "exploration/first_person_walker.h"

#include <algorithm>
#include <cmath>

#include "engine/input/input.h"
#include "engine/physics/physics.h"

void FirstPersonWalker::started() {
  body_ = object().getComponent<eng::Rigidbody>();
  capsule_ = object().getComponent<eng::CapsuleCollider>();
}

void FirstPersonWalker::tick() {
  if (eng::input().getButtonDown(eng::InputButton::Jump)) jumpQueued_ = true;
}

bool FirstPersonWalker::isGrounded() const {
  eng::CapsuleCollider* c = capsule_.get();
  if (!c) return false;
  const eng::SceneObject& o = object();
  const eng::Vec3 s = o.lossyScale();
  // Height 2, radius 0.5 and y scale 1 give 1. The radius takes over when the height is less than
  // twice as large.
  const float halfHeight = std::max(c->height * 0.5f, c->radius) * std::abs(s.y);
  // From the capsule's centre: the ray starts inside the player's own
  // capsule, which it therefore does not hit.
  const eng::Vec3 centre = o.transformPoint(c->center);
  eng::RaycastHit hit;
  return eng::physics().raycast(centre, eng::Vec3::down(), halfHeight + groundReach, eng::kAllLayers, hit);
}

void FirstPersonWalker::physicsTick() {
  eng::Rigidbody* b = body_.get();
  if (!b || !b->inWorld()) return;
  eng::InputService& in = eng::input();
  eng::Vec3 fwd = object().forward();
  // Without this, looking up or down would tilt the move and shorten its part along the ground.
  fwd.y = 0;
  fwd = fwd.normalized();
  const eng::Vec3 right = eng::Vec3::cross(eng::Vec3::up(), fwd);
  eng::Vec3 move = right * in.getAxis(eng::Axis::Horizontal) + fwd * in.getAxis(eng::Axis::Vertical);
  // Both axes at 1 give a length of about 1.41, which would make diagonals faster; shorter input
  // keeps its length.
  if (move.sqrLength() > 1) move = move.normalized();
  eng::Vec3 v = b->velocity();
  v.x = move.x * walkSpeed;
  v.z = move.z * walkSpeed;
  if (jumpQueued_ && isGrounded()) v.y = jumpSpeed;
  // Dropped even when not grounded, so a press in the air does not fire on landing.
  jumpQueued_ = false;
  b->setVelocity(v);
}

void FirstPersonWalker::bind(eng::ClassBinder<FirstPersonWalker>& b) {
  b.field("walkSpeed", &FirstPersonWalker::walkSpeed)
      .field("jumpSpeed", &FirstPersonWalker::jumpSpeed)
      .field("groundReach", &FirstPersonWalker::groundReach)
      .property("grounded", &FirstPersonWalker::isGrounded);
}
