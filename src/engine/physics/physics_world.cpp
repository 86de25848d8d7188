/*
 * Puts the public physics calls of the engine in front of a Bullet-backed core that holds the
 * bodies, colliders, pairs and layer matrix. Settings and queries check that no simulation step is
 * running before they touch the core. A query validates its arguments, flushes the core, hands a
 * ray or a temporary shape to Bullet, and lets a callback filter what comes back by layer and
 * trigger flag. Bullet objects lead back to engine colliders through the owner record in their
 * user pointer. Bad arguments are reported and give an empty result or leave the settings
 * unchanged.
 */
#include <algorithm>
#include <cmath>

#include "engine/core/assert.h"
#include "engine/core/report.h"
#include "engine/data/internal/scene_builder.h"
#include "engine/physics/internal/physics_core.h"
#include "engine/physics/internal/ray_box.h"
#include "engine/physics/physics.h"

namespace eng {

using detail::BulletOwner;
using detail::ColliderRec;
using detail::fromBt;
using detail::toBt;

PhysicsWorld::PhysicsWorld() : core_(std::make_unique<detail::PhysicsCore>()) {}
// Defined here because deleting the core through its unique_ptr needs the complete PhysicsCore
// type.
PhysicsWorld::~PhysicsWorld() = default;

Vec3 PhysicsWorld::gravity() const { return fromBt(core_->world.getGravity()); }

void PhysicsWorld::setGravity(Vec3 g) {
  // The check comes before any write, so a NaN or infinite component leaves both the world and its
  // bodies with the old gravity.
  if (!detail::finite(g)) {
    report({.module = "physics", .message = "setGravity needs a finite vector; gravity unchanged"});
    return;
  }
  core_->checkNotStepping("gravity changed during the simulation step");
  core_->world.setGravity(toBt(g));
  // Bullet only updates awake bodies; sleeping ones get it too.
  for (auto& b : core_->bodies) core_->applyMotionSettings(*b);
}

void PhysicsWorld::setLayersCollide(int a, int b, bool collide) {
  if (a < 0 || a > 31 || b < 0 || b > 31) {
    report({.module = "physics",
            .message = "setLayersCollide(" + std::to_string(a) + ", " + std::to_string(b) +
                       "): layers are 0..31; nothing changed"});
    return;
  }
  core_->checkNotStepping("the layer matrix changed during the simulation step");
  // Each row is a 32-bit set of the layers it collides with, and both halves are written to keep
  // the matrix symmetric. For layers 2 and 5, row 2 changes bit 5 (value 32) and row 5 changes bit
  // 2 (value 4).
  auto set = [&](int row, int col) {
    if (collide)
      core_->layerMatrix[row] |= 1u << col;
    else
      core_->layerMatrix[row] &= ~(1u << col);
  };
  set(a, b);
  set(b, a);
  // Existing pairs were admitted under the old matrix.
  core_->refreshAllFilters();
}

bool PhysicsWorld::layersCollide(int a, int b) const { return core_->layersCollide(a, b); }

void PhysicsWorld::syncTransforms() {
  core_->checkNotStepping("syncTransforms during the simulation step");
  core_->sync();
}

size_t PhysicsWorld::bodyCount() const { return core_->bodies.size(); }
size_t PhysicsWorld::colliderCount() const { return core_->colliders.size(); }
size_t PhysicsWorld::pairCount() const { return core_->pairs.size(); }

// The layer is looked up on the first call and kept for the life of the process. If it were layer
// 2, the mask would be ~4, every bit but bit 2; a negative lookup result excludes nothing.
int PhysicsWorld::defaultPickMask() {
  static const int layer = layerByName("Ignore Raycast");
  return layer >= 0 ? ~(1 << layer) : kAllLayers;
}

void PhysicsWorld::physicsStep(float dt) { core_->step(dt); }

void PhysicsWorld::componentRemoved(Component& c) {
  if (auto* r = dynamic_cast<Rigidbody*>(&c))
    core_->removeBody(*r);
  else if (auto* k = dynamic_cast<Collider*>(&c))
    core_->removeCollider(*k);
  else if (auto* v = dynamic_cast<WheeledVehicle*>(&c))
    core_->removeVehicle(*v);
}

// These are the same three classes that componentRemoved tells apart.
std::vector<std::type_index> PhysicsWorld::keptClasses() const {
  return {typeid(Rigidbody), typeid(Collider), typeid(WheeledVehicle)};
}

void PhysicsWorld::reset() { core_->clearAll(); }

// ---------------------------------------------------------------- queries

namespace {

// Decides which colliders a query may return; the ray and overlap callbacks share it so both
// follow the same rules.
struct QueryFilter {
  int mask;
  bool triggers;
  bool wants(const ColliderRec* c) const {
    if (!c || (c->trigger && !triggers)) return false;
    const int layer = c->collider->object().layer();
    // The range test must come first, since shifting a 32-bit value by 32 or more, or by a
    // negative count, is undefined. The unsigned cast keeps a mask with its top bit set from
    // shifting in ones. With mask 4, layer 2 gives 4 >> 2 & 1 = 1 and passes, while layer 1 gives
    // 0.
    return layer >= 0 && layer < 32 && (static_cast<uint32_t>(mask) >> layer & 1u) != 0;
  }
  // Broadphase check; a body's parts are checked one by one later.
  bool wantsObject(const btBroadphaseProxy* proxy) const {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    auto* w = static_cast<const BulletOwner*>(o->getUserPointer());
    // An object without an owner record can't be traced to a collider, so it is dropped here.
    if (!w) return false;
    // With a single collider the full test can run now. Otherwise the parts may differ in layer,
    // so the object passes if it has any solids and addSingleResult filters the part that was hit.
    return w->single ? wants(w->single) : !w->body->solids.empty();
  }
};

// A hit as Bullet reports it: fraction runs from 0 at the ray's start to 1 at its end, and normal
// is in world space. toHit turns it into engine terms.
struct RayHitRec {
  const ColliderRec* collider;
  float fraction;
  btVector3 normal;
};

// Nearest first, entry order breaking ties.
bool nearerHit(const RayHitRec& a, const RayHitRec& b) {
  // Comparing ids on equal fractions makes the order repeatable. Fraction 0.2 with id 9 comes
  // before 0.5 with id 1, and at 0.5 each, id 1 comes before id 4.
  return a.fraction != b.fraction ? a.fraction < b.fraction : a.collider->id < b.collider->id;
}

struct RayCollector : btCollisionWorld::RayResultCallback {
  RayCollector(QueryFilter f, bool all) : filter(f), all(all) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.wantsObject(proxy); }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    auto* w = static_cast<const BulletOwner*>(r.m_collisionObject->getUserPointer());
    // For a compound, Bullet passes the child's index as the triangle index.
    const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    const ColliderRec* c = w ? w->colliderAt(child) : nullptr;
    // Returning the current fraction leaves the ray at its present length, so a filtered-out
    // collider doesn't hide a wanted one behind it.
    if (!filter.wants(c)) return m_closestHitFraction;
    // Only the rotation is applied, because a normal is a direction and must not pick up the
    // object's position.
    const btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                           : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    const RayHitRec hit{c, r.m_hitFraction, n};
    m_collisionObject = r.m_collisionObject;
    if (all) {
      hits.push_back(hit);
      return m_closestHitFraction;  // keep looking
    }
    // The nearest is kept as it comes: a list of every hit sorted would
    // put the same one first.
    if (!found || nearerHit(hit, nearest)) nearest = hit;
    found = true;
    // Shortening the ray lets Bullet skip whatever lies beyond this hit.
    m_closestHitFraction = r.m_hitFraction;
    return r.m_hitFraction;
  }
  QueryFilter filter;
  bool all;
  std::vector<RayHitRec> hits;  // every hit, when `all`
  RayHitRec nearest{};
  bool found = false;
};

bool checkRay(Vec3 origin, Vec3 dir, float maxDistance, const char* what) {
  // The direction needs a length above 1e-6, or normalizing it would be meaningless. An infinite
  // distance is accepted because runRay caps it; zero and negative ones pass too and end there as
  // a plain miss, without a report.
  if (detail::finite(origin) && detail::finite(dir) && dir.sqrLength() > 1e-12f && !std::isnan(maxDistance))
    return true;
  report({.module = "physics",
          .message = std::string(what) + " needs a finite origin, a non-zero direction and a distance; no hit"});
  return false;
}

RaycastHit toHit(const RayHitRec& h, Vec3 origin, Vec3 dir, float length) {
  RaycastHit out;
  out.collider = h.collider->collider;
  out.rigidbody = h.collider->body ? h.collider->body->rb : nullptr;
  out.object = &out.collider->object();
  // Because dir has unit length, the fraction scales straight to a distance: 0.25 of a 50-unit ray
  // is 12.5, and the point lies 12.5 along dir from the origin.
  out.distance = h.fraction * length;
  out.point = origin + dir * out.distance;
  out.normal = fromBt(h.normal).normalized();
  return out;
}

// Runs the ray into `cb`; false when it has no length.
bool runRay(detail::PhysicsCore& core, Vec3 origin, Vec3 direction, float maxDistance, RayCollector& cb, Vec3& dir,
            float& length) {
  core.checkNotStepping("a ray cast during the simulation step");
  core.flush();
  length = std::min(maxDistance, kMaxRayDistance);
  // Written as a negation so that NaN fails as well. On this path dir is never set, so callers
  // must not use it after false.
  if (!(length > 0)) return false;
  dir = direction.normalized();
  const btVector3 from = toBt(origin), to = toBt(origin + dir * length);
  detail::rayTest(core.world, from, to, cb);
  return true;
}

}  // namespace

bool PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance, int layerMask, RaycastHit& out,
                           bool hitTriggers) {
  // Cleared before any check, so a miss or a bad argument never leaves an earlier hit in the
  // caller's variable.
  out = RaycastHit{};
  if (!checkRay(origin, direction, maxDistance, "raycast")) return false;
  RayCollector cb({layerMask, hitTriggers}, false);
  Vec3 dir;
  float length = 0;
  if (!runRay(*core_, origin, direction, maxDistance, cb, dir, length) || !cb.found) return false;
  out = toHit(cb.nearest, origin, dir, length);
  return true;
}

bool PhysicsWorld::raycast(const Ray& ray, float maxDistance, int layerMask, RaycastHit& out, bool hitTriggers) {
  return raycast(ray.origin, ray.direction, maxDistance, layerMask, out, hitTriggers);
}

std::vector<RaycastHit> PhysicsWorld::raycastAll(Vec3 origin, Vec3 direction, float maxDistance, int layerMask,
                                                 bool hitTriggers) {
  if (!checkRay(origin, direction, maxDistance, "raycastAll")) return {};
  RayCollector cb({layerMask, hitTriggers}, true);
  Vec3 dir;
  float length = 0;
  if (!runRay(*core_, origin, direction, maxDistance, cb, dir, length)) return {};
  // Hits arrive in whatever order Bullet visits objects, so the nearest-first order is made here.
  std::sort(cb.hits.begin(), cb.hits.end(), nearerHit);
  std::vector<RaycastHit> out;
  out.reserve(cb.hits.size());
  for (const RayHitRec& h : cb.hits) out.push_back(toHit(h, origin, dir, length));
  return out;
}

// Unlike the other ray casts, this one gives no choice about triggers: they are always hit.
bool PhysicsWorld::raycastFromScreen(const Ray& ray, RaycastHit& out, float maxDistance, int layerMask) {
  return raycast(ray.origin, ray.direction, maxDistance, layerMask, out, true);
}

namespace {

// Every collider touching `shape` placed at `pose`, in entry order.
std::vector<Collider*> overlapShape(detail::PhysicsCore& core, btCollisionShape& shape, const btTransform& pose,
                                    int layerMask, bool hitTriggers) {
  core.checkNotStepping("an overlap query during the simulation step");
  core.flush();
  // The probe lives on the stack and is never added to the world; contactTest only compares it
  // with what is there.
  btCollisionObject probe;
  probe.setCollisionShape(&shape);
  probe.setWorldTransform(pose);

  struct Collector : btCollisionWorld::ContactResultCallback {
    Collector(QueryFilter f, const btCollisionObject* probe) : filter(f), probe(probe) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.wantsObject(proxy); }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
      // A positive distance means the shapes are still apart, so only touching (0) or penetrating
      // (negative) points count.
      if (cp.getDistance() > 0) return 0;
      // The probe may be on either side of the pair, and the child index must come from the same
      // side as the other object, or a compound would yield the wrong part.
      const bool firstIsProbe = w0->getCollisionObject() == probe;
      const btCollisionObject* other = firstIsProbe ? w1->getCollisionObject() : w0->getCollisionObject();
      auto* w = static_cast<const BulletOwner*>(other->getUserPointer());
      const ColliderRec* c = w ? w->colliderAt(firstIsProbe ? index1 : index0) : nullptr;
      if (filter.wants(c)) found.push_back(c);
      return 0;
    }
    QueryFilter filter;
    const btCollisionObject* probe;
    std::vector<const ColliderRec*> found;
  } cb({layerMask, hitTriggers}, &probe);
  core.world.contactTest(&probe, cb);

  // One collider can give several contact points, and unique only drops neighbouring repeats, so
  // the sort has to come first. Ids 7, 3, 7, 3 become 3, 3, 7, 7 and then 3, 7.
  std::sort(cb.found.begin(), cb.found.end(), [](const ColliderRec* a, const ColliderRec* b) { return a->id < b->id; });
  cb.found.erase(std::unique(cb.found.begin(), cb.found.end()), cb.found.end());
  std::vector<Collider*> out;
  out.reserve(cb.found.size());
  for (const ColliderRec* c : cb.found) out.push_back(c->collider);
  return out;
}

}  // namespace

std::vector<Collider*> PhysicsWorld::overlapSphere(Vec3 centre, float radius, int layerMask, bool hitTriggers) {
  // An infinite radius is refused, unlike an infinite ray distance, as nothing here caps it.
  if (!detail::finite(centre) || !std::isfinite(radius) || radius < 0) {
    report({.module = "physics",
            .message = "overlapSphere needs a finite centre and a radius of at least 0; nothing found"});
    return {};
  }
  // A zero radius is a point test; Bullet needs some size to work with.
  btSphereShape sphere(std::max(radius, 1e-4f));
  return overlapShape(*core_, sphere, btTransform(btQuaternion::getIdentity(), toBt(centre)), layerMask, hitTriggers);
}

std::vector<Collider*> PhysicsWorld::overlapBox(Vec3 centre, Vec3 halfExtents, Quat rotation, int layerMask,
                                                bool hitTriggers) {
  if (!detail::finite(centre) || !detail::finite(halfExtents) || halfExtents.x < 0 || halfExtents.y < 0 ||
      halfExtents.z < 0 || !std::isfinite(rotation.x) || !std::isfinite(rotation.y) || !std::isfinite(rotation.z) ||
      !std::isfinite(rotation.w)) {
    report({.module = "physics",
            .message = "overlapBox needs a finite centre and rotation and half extents of at least 0; nothing found"});
    return {};
  }
  // No margin: a box query touches what the box itself touches.
  btBoxShape box(
      btVector3(std::max(halfExtents.x, 1e-4f), std::max(halfExtents.y, 1e-4f), std::max(halfExtents.z, 1e-4f)));
  box.setMargin(0);
  const Quat q = rotation.normalized();
  return overlapShape(*core_, box, btTransform(btQuaternion(q.x, q.y, q.z, q.w), toBt(centre)), layerMask, hitTriggers);
}

// ---------------------------------------------------------------- set-up

PhysicsWorld& installPhysics(Engine& e) {
  // A repeated call returns the installed world and doesn't run adoptExisting again.
  if (PhysicsWorld* w = e.service<PhysicsWorld>()) return *w;
  PhysicsWorld& w = e.addService(std::make_unique<PhysicsWorld>());
  w.core().adoptExisting();
  return w;
}

// Needs installPhysics to have run on the current engine. The service is looked up on each call,
// not cached, so the result follows whatever engine() returns.
PhysicsWorld& physics() {
  PhysicsWorld* w = engine().service<PhysicsWorld>();
  ENG_ASSERT(w != nullptr, "physics is not installed (installPhysics)");
  return *w;
}

}  // namespace eng
