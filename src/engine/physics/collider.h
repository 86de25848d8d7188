#pragma once
// Colliders: the shapes of the physics world. A collider belongs to the
// nearest Rigidbody on its object or a parent object (one compound body);
// without one it is static and follows its object when code moves it
// (moving a static collider does not wake sleeping bodies: give colliders
// that move a kinematic Rigidbody).
//
// Sizes are in the object's local space and scaled by its lossy scale (a
// sphere by the largest axis, a capsule's radius by the largest of the two
// axes across it). Fields may change at any time; the world rebuilds the
// shape before its next step. Sizes that are not positive are reported and
// replaced by their absolute value (at least 1 mm).
//
// A trigger collider has no contact response: it reports overlaps through the
// zone hooks instead of contact hooks. Pairs are reported only when at least
// one side belongs to a Rigidbody (kinematic counts). A body's solid colliders
// filter as the layer of the body's object; triggers and static colliders as
// their own object's layer. Queries use each collider's own object layer.

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "engine/math/vec3.h"
#include "engine/reflect/class_info.h"
#include "engine/scene/component.h"

namespace eng {

class Rigidbody;

namespace detail {
struct ColliderRec;
struct PhysicsCore;
}  // namespace detail

// A collider's geometry as its fields describe it (unscaled).
struct ColliderShape {
  enum class Kind { Box, Sphere, Capsule };
  Kind kind = Kind::Box;
  Vec3 center;
  Vec3 size = Vec3::one();  // box: full edge lengths
  float radius = 0.5f;      // sphere, capsule
  float height = 2;         // capsule: total height, caps included
  int direction = 1;        // capsule axis: 0 x, 1 y, 2 z
  bool operator==(const ColliderShape&) const = default;
};

class Collider : public Component {
 public:
  ~Collider() override;

  bool isTrigger = false;
  // Offset of the shape from the object's origin, in local space.
  Vec3 center;

  virtual ColliderShape shape() const = 0;
  // The body this collider moves with; null when static or outside the world.
  Rigidbody* attachedRigidbody() const;
  // Whether the collider is in the simulation right now.
  bool inWorld() const { return rec_ != nullptr; }

  void enabled() override;
  void disabled() override;

  static void bind(ClassBinder<Collider>& b);

 protected:
  Collider() = default;
  // The kinds below: the world polls their shape by their own fields.
  explicit Collider(ColliderShape::Kind k) : fieldsKind_(k), byFields_(true) {}

 private:
  friend struct detail::PhysicsCore;
  // Whether shape() would give `s`, without building it: what the world asks
  // of every collider every step.
  bool shapeIs(const ColliderShape& s) const;
  // The words shapeIs reads of the fields, to the bit: the centre, then the
  // kind's own three (a sphere's radius and two zeros). False for a kind
  // whose shape comes from shape() alone.
  bool fieldWords(std::array<uint32_t, 6>& out) const;
  detail::ColliderRec* rec_ = nullptr;
  ColliderShape::Kind fieldsKind_ = ColliderShape::Kind::Box;
  bool byFields_ = false;
};

class BoxCollider : public Collider {
 public:
  using Base = Collider;
  BoxCollider() : Collider(ColliderShape::Kind::Box) {}
  Vec3 size = Vec3::one();
  ColliderShape shape() const final;
  static void bind(ClassBinder<BoxCollider>& b);
};

class SphereCollider : public Collider {
 public:
  using Base = Collider;
  SphereCollider() : Collider(ColliderShape::Kind::Sphere) {}
  float radius = 0.5f;
  ColliderShape shape() const final;
  static void bind(ClassBinder<SphereCollider>& b);
};

class CapsuleCollider : public Collider {
 public:
  using Base = Collider;
  CapsuleCollider() : Collider(ColliderShape::Kind::Capsule) {}
  float radius = 0.5f;
  // Total height, caps included; below 2 * radius the capsule is a sphere.
  float height = 2;
  // Axis: 0 x, 1 y, 2 z. Other values are reported and y is used.
  int direction = 1;
  ColliderShape shape() const final;
  static void bind(ClassBinder<CapsuleCollider>& b);
};

// The same answer as shape() == s (see the kinds' shape()), field by field.
inline bool Collider::shapeIs(const ColliderShape& s) const {
  if (!byFields_) return shape() == s;
  static constexpr ColliderShape kUnset{};  // what a kind leaves of the others' fields
  if (s.kind != fieldsKind_ || !(s.center == center)) return false;
  switch (fieldsKind_) {
    case ColliderShape::Kind::Box:
      return s.size == static_cast<const BoxCollider*>(this)->size && s.radius == kUnset.radius &&
             s.height == kUnset.height && s.direction == kUnset.direction;
    case ColliderShape::Kind::Sphere:
      return s.radius == static_cast<const SphereCollider*>(this)->radius && s.size == kUnset.size &&
             s.height == kUnset.height && s.direction == kUnset.direction;
    case ColliderShape::Kind::Capsule: {
      const auto& c = *static_cast<const CapsuleCollider*>(this);
      return s.radius == c.radius && s.height == c.height && s.direction == c.direction && s.size == kUnset.size;
    }
  }
  return false;
}

inline bool Collider::fieldWords(std::array<uint32_t, 6>& out) const {
  if (!byFields_) return false;
  std::memcpy(&out[0], &center, sizeof center);
  switch (fieldsKind_) {
    case ColliderShape::Kind::Box:
      std::memcpy(&out[3], &static_cast<const BoxCollider*>(this)->size, sizeof(Vec3));
      break;
    case ColliderShape::Kind::Sphere:
      out[3] = std::bit_cast<uint32_t>(static_cast<const SphereCollider*>(this)->radius);
      out[4] = out[5] = 0;
      break;
    case ColliderShape::Kind::Capsule: {
      const auto& c = *static_cast<const CapsuleCollider*>(this);
      out[3] = std::bit_cast<uint32_t>(c.radius);
      out[4] = std::bit_cast<uint32_t>(c.height);
      out[5] = std::bit_cast<uint32_t>(c.direction);
      break;
    }
  }
  return true;
}

}  // namespace eng
