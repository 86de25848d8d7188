/*
 * Ties a collider's presence in the scene to the physics core and packs its fields into a
 * ColliderShape. Enabling passes the collider to the PhysicsWorld service's core; disabling or
 * destroying it goes back through the core its record names. Removal and body lookup first test
 * that record, which is null outside the world.
 */
#include "engine/physics/collider.h"

#include "engine/physics/internal/physics_core.h"

namespace eng {

Collider::~Collider() {
  // The engine reports removal first; this covers a collider dropped without it.
  if (rec_) rec_->core->removeCollider(*this);
}

void Collider::enabled() {
  // With no engine or no PhysicsWorld, the collider stays out of the world and rec_ is untouched.
  if (!Engine::exists()) return;
  if (PhysicsWorld* w = engine().service<PhysicsWorld>()) w->core().addCollider(*this);
}

void Collider::disabled() {
  if (rec_) rec_->core->removeCollider(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
  if (!rec_) return nullptr;
  // A collider waiting to be attached already belongs to the body it will join.
  const detail::BodyRec* b = rec_->attached ? rec_->body : rec_->core->resolveBody(object());
  return b ? b->rb : nullptr;
}

void Collider::bind(ClassBinder<Collider>& b) {
  b.field("isTrigger", &Collider::isTrigger).field("center", &Collider::center);
}

// Radius, height and direction must keep their defaults: shapeIs compares them with an unset
// ColliderShape.
ColliderShape BoxCollider::shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Box;
  s.center = center;
  s.size = size;
  return s;
}

void BoxCollider::bind(ClassBinder<BoxCollider>& b) { b.field("size", &BoxCollider::size); }

ColliderShape SphereCollider::shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Sphere;
  s.center = center;
  s.radius = radius;
  return s;
}

void SphereCollider::bind(ClassBinder<SphereCollider>& b) { b.field("radius", &SphereCollider::radius); }

// Values go out unchecked: a direction of 5 or a negative radius is copied as it stands.
ColliderShape CapsuleCollider::shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Capsule;
  s.center = center;
  s.radius = radius;
  s.height = height;
  s.direction = direction;
  return s;
}

void CapsuleCollider::bind(ClassBinder<CapsuleCollider>& b) {
  b.field("radius", &CapsuleCollider::radius)
      .field("height", &CapsuleCollider::height)
      .field("direction", &CapsuleCollider::direction);
}

}  // namespace eng
