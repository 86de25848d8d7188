#include "engine/physics/internal/physics_core.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <typeinfo>
#include <utility>

#include "engine/core/assert.h"
#include "engine/core/log.h"
#include "engine/core/report.h"
#include "engine/physics/internal/broadphase_bounds.h"
#include "engine/physics/internal/capsule_box_algorithm.h"
#include "engine/physics/internal/lanes.h"
#include "engine/physics/internal/ray_box.h"
#include "engine/physics/internal/single_parts_algorithm.h"
#include "engine/time/time.h"

namespace eng::detail {

namespace {

// Bullet multiplies the friction of the two surfaces; this per-surface value
// gives the usual 0.6 between two default surfaces.
constexpr float kSurfaceFriction = 0.7745967f;
constexpr float kMinExtent = 0.001f;
constexpr float kBoxMargin = 0.04f;
// Bullet's defaults (0.8 m/s) would put a slowly rolling car to sleep.
constexpr float kSleepLinear = 0.1f;
constexpr float kSleepAngular = 0.1f;

void afterTick(btDynamicsWorld* w, btScalar) { static_cast<PhysicsCore*>(w->getWorldUserInfo())->collectPairs(); }

// Removes element `slot` by moving the last one into its place.
template <class R>
void eraseSlot(std::vector<std::unique_ptr<R>>& v, size_t slot) {
  if (slot + 1 != v.size()) {
    v[slot] = std::move(v.back());
    v[slot]->slot = slot;
  }
  v.pop_back();
}

using lanes::sameBits;

std::string str(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}
std::string str(Vec3 v) { return "(" + str(v.x) + ", " + str(v.y) + ", " + str(v.z) + ")"; }

// Asks for the cache lines of [p, p + bytes) ahead of their use.
void fetchAhead(const void* p, size_t bytes) {
  const auto* c = static_cast<const char*>(p);
  for (size_t at = 0; at < bytes; at += 64) __builtin_prefetch(c + at);
}

// What the walks read beside a record: the component's fields (settings,
// shape) and the object's transform; write-back reads Bullet's pose instead
// of the component.
void fetchParts(const BodyRec& b) {
  fetchAhead(b.rb, sizeof(Rigidbody));
  fetchAhead(b.object, sizeof(SceneObject));
}
void fetchParts(const ColliderRec& c) {
  fetchAhead(c.collider, sizeof(BoxCollider));
  fetchAhead(c.object, sizeof(SceneObject));
}
void fetchWriteParts(const BodyRec& b) {
  const btTransform* t = &b.body->getWorldTransform();
  __builtin_prefetch(t);
  __builtin_prefetch(reinterpret_cast<const char*>(t + 1) - 1);
  fetchAhead(b.object, sizeof(SceneObject));
}

// The leading bytes of a record that the walks below read (see the records).
constexpr size_t kBodyPollBytes = 128, kBodyWriteBytes = 320, kColliderPollBytes = 192, kColliderPairBytes = 256;

// Calls `f` on every record in order. The walks of the step read records,
// components and objects that lie apart on the heap, one chain of loads per
// record: the leading `recBytes` of the records a few places ahead are
// fetched, and what they point to (`parts`) a little nearer.
template <class R, class P, class F>
void walkAhead(const std::vector<std::unique_ptr<R>>& recs, size_t recBytes, P parts, F f) {
  constexpr size_t kRecsAhead = 8, kPartsAhead = 4;
  for (size_t i = 0; i < recs.size(); ++i) {
    if (i + kRecsAhead < recs.size()) fetchAhead(recs[i + kRecsAhead].get(), recBytes);
    if (i + kPartsAhead < recs.size()) parts(*recs[i + kPartsAhead]);
    f(*recs[i]);
  }
}

// Sorts pair keys by (a, b, trigger). A step's thousand-odd keys come in
// the order of Bullet's manifolds, which has nothing to do with theirs: a
// comparison sort mispredicts about every other comparison. While the ids
// fit, (a, b) packs into one integer of 2 * idBits bits and a stable radix
// sort orders them in as few passes of at most 11 bits as cover it. One
// step's keys with the same colliders are the same pair (a collider's
// trigger flag holds for the step), so the trigger never decides between
// them; should two ever differ by it alone, the check after the sort finds
// them and a comparison sort decides.
// Below this many keys a comparison sort is cheaper than the radix sort's
// buckets (the fight's few dozen pairs).
constexpr size_t kRadixFrom = 256;

void sortPairs(std::vector<PairKey>& keys, std::vector<PairKey>& scratch, uint32_t idLimit) {
  const int idBits = std::bit_width(idLimit);
  if (keys.size() < kRadixFrom || 2 * idBits > 64) {
    std::sort(keys.begin(), keys.end());
    return;
  }
  auto packed = [&](const PairKey& k) { return static_cast<uint64_t>(k.a) << idBits | k.b; };
  constexpr int kMaxDigitBits = 11, kMaxPasses = 6;
  const int keyBits = 2 * idBits;
  const int passes = (keyBits + kMaxDigitBits - 1) / kMaxDigitBits;
  const int digitBits = (keyBits + passes - 1) / passes;
  const uint64_t digitMask = (uint64_t{1} << digitBits) - 1;
  const size_t buckets = size_t{1} << digitBits;
  // Every pass's counts in one walk; then each pass places the keys by its
  // digit, in the order of the last.
  std::array<std::array<uint32_t, size_t{1} << kMaxDigitBits>, kMaxPasses> start;
  for (int pass = 0; pass < passes; ++pass) std::fill_n(start[pass].begin(), buckets, 0u);
  for (const PairKey& k : keys) {
    const uint64_t v = packed(k);
    for (int pass = 0; pass < passes; ++pass) ++start[pass][v >> (digitBits * pass) & digitMask];
  }
  scratch.resize(keys.size());
  for (int pass = 0; pass < passes; ++pass) {
    const int shift = digitBits * pass;
    uint32_t sum = 0;
    for (size_t d = 0; d < buckets; ++d) sum += std::exchange(start[pass][d], sum);
    for (const PairKey& k : keys) scratch[start[pass][packed(k) >> shift & digitMask]++] = k;
    keys.swap(scratch);
  }
  if (!std::is_sorted(keys.begin(), keys.end())) std::sort(keys.begin(), keys.end());
}

// Bullet's a == b, the origins first: a body that moved mostly kept its
// basis.
bool samePose(const btTransform& a, const btTransform& b) {
  return a.getOrigin() == b.getOrigin() && a.getBasis() == b.getBasis();
}

// push_back, its common case in line: the walks that collect pairs call it
// for every manifold.
inline void append(std::vector<PairKey>& v, const PairKey& k) {
  if (v.size() < v.capacity()) [[likely]] {
    v.emplace_back(k);
    return;
  }
  v.push_back(k);
}

float safeMass(float m) { return m > 0 && std::isfinite(m) ? m : 1.0f; }
float safeDrag(float d) { return d > 0 && std::isfinite(d) ? d : 0.0f; }

}  // namespace

std::string where(const Component& c) { return "'" + c.object().path() + "'"; }

float dampingFor(float drag) {
  drag = safeDrag(drag);
  if (drag == 0) return 0;
  // Bullet scales velocity by (1 - d)^dt each step.
  const float dt = Time::kFixedStep;
  const float perStep = 1.0f / (1.0f + drag * dt);
  return std::clamp(1.0f - std::pow(perStep, 1.0f / dt), 0.0f, 1.0f);
}

ColliderRec* BulletOwner::colliderAt(int index) const {
  if (single) return single;
  if (!body || body->solids.empty()) return nullptr;
  // A body of one part may carry the bare shape: no child index then.
  if (body->solids.size() == 1) return body->solids[0];
  if (index < 0 || index >= static_cast<int>(body->solids.size())) return nullptr;
  return body->solids[static_cast<size_t>(index)];
}

bool BulletOwner::partPerPoint() const { return !single && body && body->solids.size() > 1; }

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
  auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
  auto* w0 = o0 ? static_cast<const BulletOwner*>(o0->getUserPointer()) : nullptr;
  auto* w1 = o1 ? static_cast<const BulletOwner*>(o1->getUserPointer()) : nullptr;
  if (!w0 || !w1) return false;
  if (!w0->body && !w1->body) return false;  // two static colliders
  if (w0->body == w1->body) return false;    // parts of one body
  // A body with no solid collider is a point mass: it touches nothing.
  if (!w0->single && w0->body->solids.empty()) return false;
  if (!w1->single && w1->body->solids.empty()) return false;
  return core->layersCollide(w0->layer, w1->layer);
}

// ---------------------------------------------------------------- the world

namespace {

bool sameBits(Quat a, Quat b) {
  return sameBits(a.x, b.x) && sameBits(a.y, b.y) && sameBits(a.z, b.z) && sameBits(a.w, b.w);
}
inline bool sameBits(const btMatrix3x3& a, const btMatrix3x3& b) {
  return sameBits(a[0], b[0]) && sameBits(a[1], b[1]) && sameBits(a[2], b[2]);
}

}  // namespace

BodyRec* DynamicsWorld::recordOf(const btRigidBody& b) {
  auto* owner = static_cast<BulletOwner*>(b.getUserPointer());
  return owner && owner->body && owner->body->body.get() == &b ? owner->body : nullptr;
}

void DynamicsWorld::damp(btRigidBody& b, btScalar dt) {
  BodyRec* rec = recordOf(b);
  if (!rec) {
    b.applyDamping(dt);
    return;
  }
  // Bullet's damping: each velocity times (1 - damping)^dt; the engine's
  // bodies never use its "additional damping". The powers are worked out
  // again only when the damping or the step changes.
  auto& d = rec->damping;
  const btScalar lin = b.getLinearDamping(), ang = b.getAngularDamping();
  if (!d.valid || !sameBits(d.linear, lin) || !sameBits(d.angular, ang) || !sameBits(d.dt, dt)) {
    d.linear = lin;
    d.angular = ang;
    d.dt = dt;
    d.linearFactor = std::pow(btScalar(1) - lin, dt);
    d.angularFactor = std::pow(btScalar(1) - ang, dt);
    d.valid = true;
  }
  b.setLinearVelocity(b.getLinearVelocity() * d.linearFactor);
  b.setAngularVelocity(b.getAngularVelocity() * d.angularFactor);
}

bool DynamicsWorld::predict(btRigidBody& b, BodyRec* rec, btScalar dt, btTransform& out) {
  const btTransform& from = b.getWorldTransform();
  if (!rec || !reuseTurns_) {
    b.predictIntegratedTransform(dt, out);
    return false;
  }
  auto& turn = rec->turn;
  if (turn.valid && sameBits(turn.dt, dt) && sameBits(turn.spin, b.getAngularVelocity()) &&
      sameBits(turn.from, from.getBasis())) {
    // Bullet's own step of the origin: origin + velocity * dt.
    out.setOrigin(from.getOrigin() + b.getLinearVelocity() * dt);
    out.setBasis(turn.to);
    return true;
  }
  const btVector3 origin = from.getOrigin() + b.getLinearVelocity() * dt;
  turn.from = from.getBasis();
  turn.spin = b.getAngularVelocity();
  turn.dt = dt;
  b.predictIntegratedTransform(dt, out);
  turn.to = out.getBasis();
  turn.valid = true;
  turn.inertiaValid = false;
  // The origin above is the one Bullet computes; should a build of Bullet
  // ever round it otherwise, nothing is reused any more.
  if (!sameBits(origin, out.getOrigin())) {
    reuseTurns_ = false;
    return false;
  }
  return true;
}

void DynamicsWorld::proceed(btRigidBody& b, BodyRec& rec, const btTransform& to) {
  auto& turn = rec.turn;
  if (!turn.inertiaValid || !sameBits(turn.inertiaLocal, b.getInvInertiaDiagLocal())) {
    b.proceedToTransform(to);
    turn.inertia = b.getInvInertiaTensorWorld();
    turn.inertiaLocal = b.getInvInertiaDiagLocal();
    turn.inertiaValid = true;
    return;
  }
  // btRigidBody::setCenterOfMassTransform, Bullet's fields written as it
  // writes them (no update revision counted), the inertia kept.
  b.getInterpolationWorldTransform() = to;
  const_cast<btVector3&>(b.getInterpolationLinearVelocity()) = b.getLinearVelocity();
  const_cast<btVector3&>(b.getInterpolationAngularVelocity()) = b.getAngularVelocity();
  b.getWorldTransform() = to;
  const_cast<btMatrix3x3&>(b.getInvInertiaTensorWorld()) = turn.inertia;
}

void DynamicsWorld::predictUnconstraintMotion(btScalar dt) {
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* b = m_nonStaticRigidBodies[i];
    if (b->isStaticOrKinematicObject()) continue;
    // Velocities are integrated by the solver, not here.
    damp(*b, dt);
    predict(*b, recordOf(*b), dt, b->getInterpolationWorldTransform());
  }
}

void DynamicsWorld::createPredictiveContacts(btScalar dt) {
  releasePredictiveContacts();
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* b = m_nonStaticRigidBodies[i];
    // Bullet predicts every body's motion here but uses it only for bodies
    // with continuous collision; for the others the step resets the hit
    // fraction and nothing else.
    if (continuous(*b))
      createPredictiveContactsInternal(&b, 1, dt);
    else
      b->setHitFraction(1.f);
  }
}

void DynamicsWorld::integrateTransforms(btScalar dt) {
  if (m_applySpeculativeContactRestitution) {
    btDiscreteDynamicsWorld::integrateTransforms(dt);
    return;
  }
  btTransform next;
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* b = m_nonStaticRigidBodies[i];
    if (continuous(*b)) {
      integrateTransformsInternal(&b, 1, dt);
      continue;
    }
    b->setHitFraction(1.f);
    if (!b->isActive() || b->isStaticOrKinematicObject()) continue;
    BodyRec* rec = recordOf(*b);
    if (predict(*b, rec, dt, next))
      proceed(*b, *rec, next);
    else
      b->proceedToTransform(next);
  }
}

namespace {

// Bullet keeps a compound's local box to itself; its getAabb reads it.
struct CompoundBox : btCompoundShape {
  static constexpr btVector3 btCompoundShape::*localMin = &CompoundBox::m_localAabbMin;
  static constexpr btVector3 btCompoundShape::*localMax = &CompoundBox::m_localAabbMax;
};

}  // namespace

void DynamicsWorld::updateAabbs() {
  BT_PROFILE("updateAabbs");
  dbvt_ = typeid(*m_broadphasePairCache) == typeid(btDbvtBroadphase)
              ? static_cast<btDbvtBroadphase*>(m_broadphasePairCache)
              : nullptr;
  for (int i = 0; i < m_collisionObjects.size(); i++) {
    btCollisionObject* o = m_collisionObjects[i];
    if (!m_forceUpdateAllAabbs && !o->isActive()) continue;
    const btCollisionShape* s = o->getCollisionShape();
    if (s->getShapeType() == COMPOUND_SHAPE_PROXYTYPE && typeid(*s) == typeid(btCompoundShape))
      updateCompoundAabb(*o, *static_cast<const btCompoundShape*>(s));
    else
      updateSingleAabb(o);
  }
}

void DynamicsWorld::updateCompoundAabb(btCollisionObject& o, const btCompoundShape& c) {
  // btCompoundShape::getAabb, its parts that depend on the basis alone made
  // once for both poses when they share it, and kept for the next step.
  const btTransform& t = o.getWorldTransform();
  const btMatrix3x3& basis = t.getBasis();
  const btVector3& localMin = c.*CompoundBox::localMin;
  const btVector3& localMax = c.*CompoundBox::localMax;
  const btScalar margin = c.btCompoundShape::getMargin();
  const size_t index = static_cast<size_t>(o.getWorldArrayIndex());
  if (index >= bounds_.size()) bounds_.resize(static_cast<size_t>(m_collisionObjects.size()));
  CompoundBounds& kept = bounds_[index];
  // An empty compound's box is Bullet's special case: not kept.
  if (!kept.valid || !c.getNumChildShapes() || !sameBits(kept.basis, basis) || !sameBits(kept.localMin, localMin) ||
      !sameBits(kept.localMax, localMax) || !sameBits(kept.margin, margin)) {
    btVector3 localHalfExtents = btScalar(0.5) * (localMax - localMin);
    btVector3 localCenter = btScalar(0.5) * (localMax + localMin);
    if (!c.getNumChildShapes()) {
      localHalfExtents.setValue(0, 0, 0);
      localCenter.setValue(0, 0, 0);
    }
    localHalfExtents += btVector3(margin, margin, margin);
    kept.basis = basis;
    kept.localMin = localMin;
    kept.localMax = localMax;
    kept.margin = margin;
    kept.localHalfExtents = localHalfExtents;
    kept.localCenter = localCenter;
    // trans(localCenter) is localCenter.dot3(rows) + origin.
    kept.turned = localCenter.dot3(basis[0], basis[1], basis[2]);
    const btMatrix3x3 absB = basis.absolute();
    kept.extent = localHalfExtents.dot3(absB[0], absB[1], absB[2]);
    kept.valid = c.getNumChildShapes() != 0;
  }
  // The rest is btCollisionWorld::updateSingleAabb, each btVector3
  // operation on lanes.
  using lanes::Lanes;
  const Lanes turned = lanes::load(kept.turned), extent = lanes::load(kept.extent);
  const Lanes contactThreshold = lanes::splat(gContactBreakingThreshold);
  const Lanes center = turned + lanes::load(t.getOrigin());
  Lanes minAabb = (center - extent) - contactThreshold;
  Lanes maxAabb = (center + extent) + contactThreshold;
  if (getDispatchInfo().m_useContinuous && o.getInternalType() == btCollisionObject::CO_RIGID_BODY &&
      !o.isStaticOrKinematicObject()) {
    const btTransform& t2 = o.getInterpolationWorldTransform();
    Lanes turned2 = turned, extent2 = extent;
    if (!sameBits(t2.getBasis(), basis)) {
      const btMatrix3x3& b2 = t2.getBasis();
      turned2 = lanes::load(kept.localCenter.dot3(b2[0], b2[1], b2[2]));
      const btMatrix3x3 absB = b2.absolute();
      extent2 = lanes::load(kept.localHalfExtents.dot3(absB[0], absB[1], absB[2]));
    }
    const Lanes center2 = turned2 + lanes::load(t2.getOrigin());
    minAabb = lanes::lesser(minAabb, (center2 - extent2) - contactThreshold);
    maxAabb = lanes::greater(maxAabb, (center2 + extent2) + contactThreshold);
  }
  if (o.isStaticObject() || lanes::dot(maxAabb - minAabb, maxAabb - minAabb) < btScalar(1e12)) {
    const btVector3 aabbMin = lanes::vector3(minAabb), aabbMax = lanes::vector3(maxAabb);
    if (dbvt_)
      broadphase_bounds::setAabb(*dbvt_, o.getBroadphaseHandle(), aabbMin, aabbMax, m_dispatcher1);
    else
      m_broadphasePairCache->setAabb(o.getBroadphaseHandle(), aabbMin, aabbMax, m_dispatcher1);
    return;
  }
  // Bullet's overflow case, with its reporting.
  updateSingleAabb(&o);
}

void DynamicsWorld::solveConstraints(btContactSolverInfo& solverInfo) {
  // The island pass keeps no order for Bullet's deterministic pairs.
  if (getDispatchInfo().m_deterministicOverlappingPairs) {
    btDiscreteDynamicsWorld::solveConstraints(solverInfo);
    return;
  }
  // btDiscreteDynamicsWorld::solveConstraints, with the island pass and
  // Bullet's island callback of internal/islands.h.
  BT_PROFILE("solveConstraints");
  m_sortedConstraints.resize(m_constraints.size());
  for (int i = 0; i < getNumConstraints(); i++) m_sortedConstraints[i] = m_constraints[i];
  struct OnIsland {
    bool operator()(const btTypedConstraint* lhs, const btTypedConstraint* rhs) const {
      return islands::islandIdOf(lhs) < islands::islandIdOf(rhs);
    }
  };
  m_sortedConstraints.quickSort(OnIsland());
  btTypedConstraint** constraintsPtr = getNumConstraints() ? &m_sortedConstraints[0] : nullptr;
  solverIslands_.setup(m_constraintSolver, getCollisionWorld()->getDispatcher(), &solverInfo, constraintsPtr,
                       m_sortedConstraints.size(), getDebugDrawer());
  m_constraintSolver->prepareSolve(getCollisionWorld()->getNumCollisionObjects(),
                                   getCollisionWorld()->getDispatcher()->getNumManifolds());
  islands_.buildAndProcess(*m_islandManager, getCollisionWorld()->getDispatcher(), getCollisionWorld(),
                           &solverIslands_);
  solverIslands_.processConstraints();
  m_constraintSolver->allSolved(solverInfo, m_debugDrawer);
}

// ---------------------------------------------------------------- lifetime

PhysicsCore::PhysicsCore() {
  filter.core = this;
  layerMatrix.fill(0xffffffffu);
  world.setGravity(btVector3(0, -9.81f, 0));
  world.getPairCache()->setOverlapFilterCallback(&filter);
  world.setInternalTickCallback(afterTick, this, false);
  registerCapsuleBox(dispatcher);
  registerSingleParts(dispatcher);
  // Static colliders get their bounds refreshed when they move, not every step.
  world.setForceUpdateAllAabbs(false);
}

PhysicsCore::~PhysicsCore() { clearAll(); }

void PhysicsCore::checkNotStepping(const char* what) const {
  if (stepping) contractFailed("!stepping", __FILE__, __LINE__, what);
}

void PhysicsCore::clearAll() {
  for (auto& v : vehicles) {
    dropVehicle(*v);
    v->vehicle->rec_ = nullptr;
  }
  for (auto& c : colliders) {
    if (c->ownObject) world.removeCollisionObject(c->ownObject.get());
    c->collider->rec_ = nullptr;
  }
  for (auto& b : bodies) {
    if (b->body->isInWorld()) world.removeRigidBody(b->body.get());
    b->rb->rec_ = nullptr;
    b->rb->body_ = nullptr;
  }
  vehicles.clear();
  colliders.clear();
  bodies.clear();
  bodyByObject.clear();
  ++bodiesVersion;
  toAttach.clear();
  pairs.clear();
  stepPairs.clear();
  nearPairs.clear();
  lingering.clear();
  pending.clear();
}

void PhysicsCore::adoptExisting() {
  std::vector<Rigidbody*> rbs;
  std::vector<Collider*> cols;
  std::vector<WheeledVehicle*> vs;
  Engine::current().forEachObject([&](SceneObject& o) {
    if (!o.inWorld() || !o.activeInHierarchy()) return;
    for (size_t i = 0; i < o.componentCount(); ++i) {
      Component* c = o.componentAt(i);
      if (!c->isActiveAndEnabled()) continue;
      if (auto* r = dynamic_cast<Rigidbody*>(c)) rbs.push_back(r);
      if (auto* k = dynamic_cast<Collider*>(c)) cols.push_back(k);
      if (auto* v = dynamic_cast<WheeledVehicle*>(c)) vs.push_back(v);
    }
  });
  for (auto* r : rbs) addBody(*r);
  for (auto* c : cols) addCollider(*c);
  for (auto* v : vs) addVehicle(*v);
}

// ---------------------------------------------------------------- bodies

void PhysicsCore::addBody(Rigidbody& rb) {
  checkNotStepping("a Rigidbody entered the world during the simulation step");
  if (rb.rec_) return;
  SceneObject& o = rb.object();
  if (bodyByObject.count(&o)) {
    report({.module = "physics", .message = "a second Rigidbody on " + where(rb) + " is ignored"});
    return;
  }
  auto rec = std::make_unique<BodyRec>();
  BodyRec& b = *rec;
  b.rb = &rb;
  b.object = &o;
  b.core = this;
  b.ref = Ref<Rigidbody>(&rb);
  b.slot = bodies.size();
  b.owner.body = &b;
  b.owner.layer = b.lastLayer = o.layer();
  b.body = std::make_unique<btRigidBody>(
      btRigidBody::btRigidBodyConstructionInfo(1, nullptr, &emptyShape, btVector3(0, 0, 0)));
  b.body->setUserPointer(&b.owner);
  b.body->setSleepingThresholds(kSleepLinear, kSleepAngular);
  b.body->setFriction(kSurfaceFriction);

  b.lastPos = o.position();
  b.lastRot = o.rotation();
  btTransform t = btTransform::getIdentity();
  if (finite(b.lastPos) && finite(b.lastRot)) {
    t = poseOf(b.lastPos, b.lastRot);
  } else {
    report({.module = "physics",
            .message = "Rigidbody on " + where(rb) + " has a non-finite pose; placed at the origin",
            .once = onceKey("physics.pose", rb)});
  }
  b.body->setWorldTransform(t);
  b.body->setInterpolationWorldTransform(t);
  b.lastBt = t;

  b.mass = rb.mass;
  b.drag = rb.drag;
  b.angularDrag = rb.angularDrag;
  b.useGravity = rb.useGravity;
  b.isKinematic = rb.isKinematic;
  b.freezeRotation = rb.freezeRotation;
  reportBadSettings(b, true, true, true);
  if (!b.isKinematic) {
    b.body->setLinearVelocity(toBt(rb.velocity_));
    b.body->setAngularVelocity(toBt(rb.angularVelocity_));
  }

  rb.rec_ = &b;
  rb.body_ = b.body.get();
  bodyByObject[&o] = &b;
  ++bodiesVersion;
  bodies.push_back(std::move(rec));
  rebuildBody(b);

  // Colliders below that now move with this body.
  for (Collider* c : o.getComponentsInChildren<Collider>(true)) {
    ColliderRec* cr = c->rec_;
    if (cr && cr->attached && resolveBody(c->object()) != cr->body) {
      detach(*cr, true);
      queueAttach(*cr);
    }
  }
  for (auto& v : vehicles)
    if (!v->body && &v->vehicle->object() == &o) {
      v->body = &b;
      b.vehicle = v.get();
    }
}

void PhysicsCore::removeBody(Rigidbody& rb) {
  checkNotStepping("a Rigidbody left the world during the simulation step");
  BodyRec* bp = rb.rec_;
  if (!bp) return;
  BodyRec& b = *bp;
  if (!b.isKinematic) {
    // Kept for a later return to the world.
    rb.velocity_ = fromBt(b.body->getLinearVelocity());
    rb.angularVelocity_ = fromBt(b.body->getAngularVelocity());
  }
  if (b.vehicle) {
    dropVehicle(*b.vehicle);
    b.vehicle->body = nullptr;
    b.vehicle = nullptr;
  }
  if (b.body->isInWorld()) world.removeRigidBody(b.body.get());
  // Its colliders stay: they find their new owner (a parent's body, or none)
  // before the next use of the world.
  for (ColliderRec* c : b.solids) {
    c->attached = false;
    setBody(*c, nullptr);
    c->childIndex = -1;
    queueAttach(*c);
  }
  b.solids.clear();
  b.owner.sole = nullptr;
  b.owner.soleId = 0;
  b.owner.perPoint = false;
  std::vector<ColliderRec*> trig = b.triggers;
  for (ColliderRec* c : trig) {
    detach(*c, false);
    queueAttach(*c);
  }
  bodyByObject.erase(&rb.object());
  ++bodiesVersion;
  rb.rec_ = nullptr;
  rb.body_ = nullptr;
  // A body that comes back is news again.
  forgetReport("physics.pose", rb);
  eraseSlot(bodies, b.slot);
}

void PhysicsCore::reportBadSettings(const BodyRec& b, bool mass, bool drag, bool angularDrag) const {
  // The object's name is built only for a report: this runs for every new body.
  auto body = [&] { return "Rigidbody on " + where(*b.rb); };
  if (mass && safeMass(b.mass) != b.mass)
    report({.module = "physics", .message = body() + " has mass " + str(b.mass) + "; mass must be positive, using 1"});
  if (drag && safeDrag(b.drag) != b.drag && b.drag != 0)
    report({.module = "physics", .message = body() + " has drag " + str(b.drag) + "; using 0"});
  if (angularDrag && safeDrag(b.angularDrag) != b.angularDrag && b.angularDrag != 0)
    report({.module = "physics", .message = body() + " has angularDrag " + str(b.angularDrag) + "; using 0"});
}

btVector3 PhysicsCore::inertiaOf(const BodyRec& b, float mass) const {
  if (b.solids.empty()) return btVector3(1, 1, 1) * (mass / 6);  // a 1 m cube
  float volume = 0;
  for (const ColliderRec* c : b.solids) volume += c->volume;
  btVector3 sum(0, 0, 0);
  for (const ColliderRec* c : b.solids) {
    // Mass shared by volume; each part's own inertia turned into the body's
    // axes (diagonal kept) plus the parallel-axis term of its offset.
    const float m = volume > 0 ? mass * c->volume / volume : mass / static_cast<float>(b.solids.size());
    btVector3 own;
    c->shape->calculateLocalInertia(m, own);
    const btTransform& t = c->lastPose;
    const btMatrix3x3& r = t.getBasis();
    for (int i = 0; i < 3; ++i) {
      float v = 0;
      for (int k = 0; k < 3; ++k) v += r[i][k] * r[i][k] * own[k];
      sum[i] += v;
    }
    const btVector3& d = t.getOrigin();
    sum += btVector3(d.y() * d.y() + d.z() * d.z(), d.x() * d.x() + d.z() * d.z(), d.x() * d.x() + d.y() * d.y()) * m;
  }
  return sum;
}

void PhysicsCore::rebuildBody(BodyRec& b) {
  btRigidBody& body = *b.body;
  if (body.isInWorld()) world.removeRigidBody(&body);
  std::unique_ptr<btCompoundShape> compound;
  btCollisionShape* shape = &emptyShape;
  for (size_t i = 0; i < b.solids.size(); ++i) {
    ColliderRec& c = *b.solids[i];
    c.childIndex = static_cast<int>(i);
    c.lastPose = childPose(c, b);
  }
  if (b.solids.size() == 1 && b.solids[0]->lastPose == btTransform::getIdentity()) {
    // One part at the body's origin: the bare shape spares Bullet the
    // compound pass on every pair.
    shape = b.solids[0]->shape.get();
  } else if (!b.solids.empty()) {
    compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.solids.size()));
    for (ColliderRec* c : b.solids) compound->addChildShape(c->lastPose, c->shape.get());
    shape = compound.get();
  }
  body.setCollisionShape(shape);
  b.compound = std::move(compound);  // the old one goes now that nothing points at it
  b.owner.sole = b.owner.colliderAt(-1);
  b.owner.soleId = b.owner.sole ? b.owner.sole->id : 0;
  b.owner.perPoint = b.owner.partPerPoint();

  int flags =
      body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (b.isKinematic) {
    body.setMassProps(0, btVector3(0, 0, 0));
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
  } else {
    const float m = safeMass(b.mass);
    body.setMassProps(m, inertiaOf(b, m));
  }
  // setMassProps marks a massless body static; a kinematic one is not.
  body.setCollisionFlags(flags);
  body.setAngularFactor(b.freezeRotation ? 0.0f : 1.0f);
  if (b.freezeRotation) body.setAngularVelocity(btVector3(0, 0, 0));
  // A body that cannot turn keeps a zero angular velocity, so its gyroscopic
  // impulse is always zero: Bullet need not compute it every step.
  int rbFlags = body.getFlags();
  rbFlags = b.freezeRotation ? rbFlags & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY
                             : rbFlags | BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY;
  body.setFlags(rbFlags);
  body.updateInertiaTensor();
  applyMotionSettings(b);
  world.addRigidBody(&body, -1, -1);
  applyMotionSettings(b);  // addRigidBody resets gravity
  if (b.isKinematic) {
    body.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    if (body.getActivationState() == DISABLE_DEACTIVATION) body.forceActivationState(ACTIVE_TAG);
    body.activate(true);  // a new shape may touch something
  }
  b.dirty = false;
}

void PhysicsCore::applyMotionSettings(BodyRec& b) {
  btRigidBody& body = *b.body;
  body.setDamping(dampingFor(b.drag), dampingFor(b.angularDrag));
  const bool gravity = b.useGravity && !b.isKinematic;
  body.setFlags(gravity ? body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY : body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
  body.setGravity(gravity ? world.getGravity() : btVector3(0, 0, 0));
}

void PhysicsCore::applyBodySettings(BodyRec& b) {
  if (!settingsChanged(b)) return;
  Rigidbody& rb = *b.rb;
  if (!sameBits(rb.mass, b.mass)) {
    b.mass = rb.mass;
    reportBadSettings(b, true, false, false);
    markDirty(b);
  }
  if (rb.isKinematic != b.isKinematic || rb.freezeRotation != b.freezeRotation) {
    b.isKinematic = rb.isKinematic;
    b.freezeRotation = rb.freezeRotation;
    markDirty(b);
  }
  const bool dragChanged = !sameBits(rb.drag, b.drag), angChanged = !sameBits(rb.angularDrag, b.angularDrag);
  if (dragChanged || angChanged || rb.useGravity != b.useGravity) {
    b.drag = rb.drag;
    b.angularDrag = rb.angularDrag;
    b.useGravity = rb.useGravity;
    reportBadSettings(b, false, dragChanged, angChanged);
    applyMotionSettings(b);
    if (b.useGravity && !b.isKinematic) b.body->activate(true);
  }
}

void PhysicsCore::teleport(BodyRec& b, const btTransform& t) {
  btRigidBody& body = *b.body;
  body.setWorldTransform(t);
  body.setInterpolationWorldTransform(t);
  if (!b.isKinematic) body.activate(true);
  if (body.isInWorld()) world.updateSingleAabb(&body);
  b.lastBt = t;
}

void PhysicsCore::syncBody(BodyRec& b) {
  SceneObject& o = *b.object;
  if (o.layer() != b.lastLayer) {
    b.lastLayer = b.owner.layer = o.layer();
    refreshFilter(*b.body);
  }
  const Vec3 p = o.position();
  const Quat q = o.rotation();
  const bool moved = !(p == b.lastPos) || !(q == b.lastRot);
  const bool move = b.movePos || b.moveRot;
  if (!moved && !move) return;
  b.lastPos = p;
  b.lastRot = q;
  Vec3 tp = b.movePos.value_or(p);
  Quat tq = b.moveRot.value_or(q);
  if (!finite(tp) || !finite(tq)) {
    report({.module = "physics",
            .message = "Rigidbody on " + where(*b.rb) + " was given a non-finite pose; ignored",
            .once = onceKey("physics.pose", *b.rb)});
    b.movePos.reset();
    b.moveRot.reset();
    return;
  }
  forgetReport("physics.pose", *b.rb);
  const btTransform t = poseOf(tp, tq.normalized());
  if (move && b.isKinematic) {
    // Travels during the step: Bullet derives the velocity that pushes
    // dynamic bodies from the previous pose.
    b.body->setWorldTransform(t);
    world.updateSingleAabb(b.body.get());
    b.lastBt = t;
  } else {
    teleport(b, t);
  }
}

void PhysicsCore::writeBack() {
  auto write = [&](BodyRec& b) {
    const bool move = b.movePos || b.moveRot;
    b.movePos.reset();
    b.moveRot.reset();
    const btTransform& t = b.body->getWorldTransform();
    if (b.isKinematic ? !move : samePose(t, b.lastBt)) return;
    const Vec3 p = fromBt(t.getOrigin());
    // A body that did not turn (a unit that cannot) gets the rotation its
    // basis gave last time, not converted again.
    auto& given = b.given;
    const bool turned = !given.valid || !sameBits(t.getBasis(), given.basis);
    if (turned) {
      given.basis = t.getBasis();
      given.rot = fromBt(t.getRotation());
      given.finite = finite(given.rot);
      given.valid = true;
      given.set = false;
    }
    const Quat q = given.rot;
    if (!finite(p) || !given.finite) return;  // never seen; keep the object as it was
    SceneObject& o = *b.object;
    // Setting that rotation again on a root object that still has what it
    // made of it last time would leave the object as it is.
    const bool sameRotation = given.set && !o.parent() && sameBits(o.rotation(), given.made);
    o.setPosition(p);
    if (!sameRotation) o.setRotation(q);
    given.set = true;
    b.lastPos = o.position();
    b.lastRot = given.made = o.rotation();
    b.lastBt = t;
  };
  walkAhead(
      bodies, kBodyWriteBytes, [](const BodyRec& b) { fetchWriteParts(b); }, write);
}

// ---------------------------------------------------------------- colliders

void PhysicsCore::resolveAgain(ColliderRec& c, uint64_t structure) {
  c.resolvedStructure = structure;
  c.resolvedBodies = bodiesVersion;
  c.resolved = resolveBody(c.collider->object());
}

BodyRec* PhysicsCore::resolveBody(const SceneObject& o) const {
  if (bodyByObject.empty()) return nullptr;
  for (const SceneObject* p = &o; p; p = p->parent())
    if (auto it = bodyByObject.find(p); it != bodyByObject.end()) return it->second;
  return nullptr;
}

void PhysicsCore::addCollider(Collider& col) {
  checkNotStepping("a collider entered the world during the simulation step");
  if (col.rec_) return;
  auto rec = std::make_unique<ColliderRec>();
  ColliderRec& c = *rec;
  c.id = nextId++;
  c.collider = &col;
  c.object = &col.object();
  c.core = this;
  c.ref = Ref<Collider>(&col);
  c.slot = colliders.size();
  col.rec_ = &c;
  colliders.push_back(std::move(rec));
  queueAttach(c);
}

void PhysicsCore::removeCollider(Collider& col) {
  checkNotStepping("a collider left the world during the simulation step");
  ColliderRec* cp = col.rec_;
  if (!cp) return;
  ColliderRec& c = *cp;
  endPairsOf(c);
  detach(c, true);
  if (c.waiting) std::erase(toAttach, &c);
  col.rec_ = nullptr;
  forgetReport("physics.pose", col);
  eraseSlot(colliders, c.slot);
}

void PhysicsCore::queueAttach(ColliderRec& c) {
  if (c.waiting) return;
  c.waiting = true;
  toAttach.push_back(&c);
}

void PhysicsCore::rebuildShape(ColliderRec& c) {
  const Collider& col = *c.collider;
  const ColliderShape s = col.shape();
  const Vec3 sc = col.object().lossyScale();
  c.builtShape = s;
  c.builtScale = sc;
  auto number = [](float v) { return !std::isnan(v); };
  c.builtWordsExact = col.fieldWords(c.builtWords) && number(s.center.x) && number(s.center.y) && number(s.center.z) &&
                      number(s.size.x) && number(s.size.y) && number(s.size.z) && number(s.radius) && number(s.height);
  const Vec3 a{std::fabs(sc.x), std::fabs(sc.y), std::fabs(sc.z)};
  auto extent = [](float v) { return std::isfinite(v) ? std::max(std::fabs(v), kMinExtent) : kMinExtent; };
  auto bad = [](float v) { return !(v > 0) || !std::isfinite(v); };
  const char* kind = s.kind == ColliderShape::Kind::Box      ? "BoxCollider"
                     : s.kind == ColliderShape::Kind::Sphere ? "SphereCollider"
                                                             : "CapsuleCollider";
  auto report = [&](const std::string& what) {
    eng::report({.module = "physics", .message = std::string(kind) + " on " + where(col) + " " + what});
  };

  switch (s.kind) {
    case ColliderShape::Kind::Box: {
      if (bad(s.size.x) || bad(s.size.y) || bad(s.size.z))
        report("has size " + str(s.size) + "; sizes must be positive, using their absolute values");
      const btVector3 half(extent(s.size.x * a.x) / 2, extent(s.size.y * a.y) / 2, extent(s.size.z * a.z) / 2);
      auto box = std::make_unique<btBoxShape>(half);
      // The margin sits inside the box; thin boxes need a thinner one.
      box->setMargin(std::min(kBoxMargin, half[half.minAxis()] / 2));
      c.volume = 8 * half.x() * half.y() * half.z();
      c.shape = std::move(box);
      break;
    }
    case ColliderShape::Kind::Sphere: {
      if (bad(s.radius)) report("has radius " + str(s.radius) + "; it must be positive, using its absolute value");
      const float r = extent(s.radius * std::max({a.x, a.y, a.z}));
      c.volume = 4.18879f * r * r * r;
      c.shape = std::make_unique<btSphereShape>(r);
      break;
    }
    case ColliderShape::Kind::Capsule: {
      int dir = s.direction;
      if (dir < 0 || dir > 2) {
        report("has direction " + std::to_string(dir) + "; it must be 0 (x), 1 (y) or 2 (z), using 1");
        dir = 1;
      }
      if (bad(s.radius)) report("has radius " + str(s.radius) + "; it must be positive, using its absolute value");
      if (bad(s.height)) report("has height " + str(s.height) + "; it must be positive, using its absolute value");
      const float along = dir == 0 ? a.x : dir == 1 ? a.y : a.z;
      const float across = dir == 0 ? std::max(a.y, a.z) : dir == 1 ? std::max(a.x, a.z) : std::max(a.x, a.y);
      const float r = extent(s.radius * across);
      const float cyl = std::max(0.0f, extent(s.height * along) - 2 * r);
      c.volume = 3.14159265f * r * r * cyl + 4.18879f * r * r * r;
      if (dir == 0)
        c.shape = std::make_unique<btCapsuleShapeX>(r, cyl);
      else if (dir == 1)
        c.shape = std::make_unique<btCapsuleShape>(r, cyl);
      else
        c.shape = std::make_unique<btCapsuleShapeZ>(r, cyl);
      break;
    }
  }
  Vec3 centre = Vec3::scale(s.center, sc);
  if (!finite(centre)) {
    report("has a non-finite center; using (0, 0, 0)");
    centre = Vec3::zero();
  }
  c.centerPose = btTransform(btQuaternion::getIdentity(), toBt(centre));
}

btTransform PhysicsCore::childPose(const ColliderRec& c, const BodyRec& b) const {
  const SceneObject& co = c.collider->object();
  const SceneObject& bo = b.rb->object();
  if (&co == &bo) return c.centerPose;
  const btTransform bw = poseOf(bo.position(), bo.rotation());
  const btTransform cw = poseOf(co.position(), co.rotation());
  return bw.inverse() * cw * c.centerPose;
}

bool PhysicsCore::ownPose(const ColliderRec& c, btTransform& out) const {
  const SceneObject& o = c.collider->object();
  const Vec3 p = o.position();
  const Quat q = o.rotation();
  if (!finite(p) || !finite(q)) return false;
  out = poseOf(p, q);
  if (c.body) {
    // A trigger riding on a body goes where the body is about to be, which a
    // kinematic movePosition sets before the object follows.
    const SceneObject& bo = c.body->rb->object();
    out = &bo == &o ? c.body->body->getWorldTransform()
                    : c.body->body->getWorldTransform() * poseOf(bo.position(), bo.rotation()).inverse() * out;
  }
  return true;
}

void PhysicsCore::attach(ColliderRec& c) {
  Collider& col = *c.collider;
  SceneObject& o = col.object();
  if (!c.shape) rebuildShape(c);
  BodyRec* b = resolveBody(o);
  setBody(c, b);
  c.trigger = col.isTrigger;
  c.attached = true;
  c.lastLayer = o.layer();
  if (b && !c.trigger) {
    b->solids.push_back(&c);
    markDirty(*b);  // the compound is rebuilt once for all new parts
    return;
  }
  c.ownObject = std::make_unique<btCollisionObject>();
  if (c.centerPose == btTransform::getIdentity()) {
    c.ownObject->setCollisionShape(c.shape.get());
  } else {
    c.ownCompound = std::make_unique<btCompoundShape>(false, 1);
    c.ownCompound->addChildShape(c.centerPose, c.shape.get());
    c.ownObject->setCollisionShape(c.ownCompound.get());
  }
  c.owner = BulletOwner{b, &c, c.lastLayer, c.trigger};
  c.owner.sole = &c;
  c.owner.soleId = c.id;
  c.ownObject->setUserPointer(&c.owner);
  c.ownObject->setFriction(kSurfaceFriction);
  int flags = b ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  c.ownObject->setCollisionFlags(flags);
  c.lastObjPos = o.position();
  c.lastObjRot = o.rotation();
  if (b) c.lastBodyPose = b->body->getWorldTransform();
  btTransform t = btTransform::getIdentity();
  if (!ownPose(c, t))
    report({.module = "physics",
            .message = "collider on " + where(col) + " has a non-finite pose; placed at the origin",
            .once = onceKey("physics.pose", col)});
  c.ownObject->setWorldTransform(t);
  c.ownObject->setInterpolationWorldTransform(t);
  c.lastPose = t;
  world.addCollisionObject(c.ownObject.get(), -1, -1);
  // Solid static colliders rest; triggers and parts of bodies stay awake so
  // that they see sleeping bodies come and go.
  c.ownObject->forceActivationState(b || c.trigger ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
  if (b) b->triggers.push_back(&c);
}

void PhysicsCore::detach(ColliderRec& c, bool rebuild) {
  if (!c.attached) return;
  if (c.body && !c.ownObject) {
    std::erase(c.body->solids, &c);
    // The compound still points at this collider's shape: rebuild it now.
    if (rebuild) rebuildBody(*c.body);
  } else {
    world.removeCollisionObject(c.ownObject.get());
    c.ownObject.reset();
    c.ownCompound.reset();
    if (c.body) std::erase(c.body->triggers, &c);
  }
  setBody(c, nullptr);
  c.attached = false;
  c.childIndex = -1;
}

void PhysicsCore::setBody(ColliderRec& c, BodyRec* b) {
  c.body = b;
  SceneObject* bo = b ? &b->rb->object() : nullptr;
  c.bodyObject = bo != &c.collider->object() ? Ref<SceneObject>(bo) : Ref<SceneObject>();
  c.hearers.structure = 0;  // a new body object may have hearers of its own
}

const std::vector<Hearer>& PhysicsCore::hearersOf(ColliderRec& c) {
  auto& h = c.hearers;
  const uint64_t structure = engine().structureVersion();
  if (h.structure == structure) return h.components;
  h.structure = structure;
  h.components.clear();
  // Only classes with one of these hooks can hear them (the others' are
  // no-ops).
  auto take = [&](const SceneObject& o) {
    for (size_t k = 0; k < o.componentCount(); ++k)
      if (Component* x = o.componentAt(k); (x->classInfo().hooks & kHookPhysicsEvents) != 0)
        h.components.push_back({x, Ref<Component>(x)});
  };
  const SceneObject& so = c.collider->object();
  take(so);
  if (const SceneObject* bo = c.bodyObject.get(); bo && bo != &so) take(*bo);
  return h.components;
}

// Called from sync's walk alone; its rare paths are out of line.
[[gnu::always_inline]] inline void PhysicsCore::syncCollider(ColliderRec& c) {
  if (!c.attached) return;
  Collider& col = *c.collider;
  SceneObject& o = *c.object;
  // The fields' bits as built answer for the common case; a NaN or a
  // changed bit (perhaps -0 for 0) asks shapeIs.
  std::array<uint32_t, 6> words;
  const bool sameWords =
      c.builtWordsExact && col.fieldWords(words) && std::memcmp(words.data(), c.builtWords.data(), sizeof words) == 0;
  const bool shapeChanged = !(sameWords || col.shapeIs(c.builtShape)) || !(o.lossyScale() == c.builtScale);
  if (shapeChanged || bodyOf(c) != c.body || col.isTrigger != c.trigger) {
    reattach(c, shapeChanged);
    return;
  }
  if (o.layer() != c.lastLayer) newLayer(c);
  if (c.ownObject) {
    // Cheap test first: most colliders never move.
    const bool bodyMoved = c.body && !samePose(c.body->body->getWorldTransform(), c.lastBodyPose);
    if (o.position() == c.lastObjPos && o.rotation() == c.lastObjRot && !bodyMoved) return;
    moveOwnObject(c);
  } else if (c.bodyObject.id() != HandleId{} && !c.body->dirty) {
    movePart(c);
  }
}

void PhysicsCore::reattach(ColliderRec& c, bool shapeChanged) {
  detach(c, true);
  if (shapeChanged) rebuildShape(c);
  attach(c);
}

void PhysicsCore::newLayer(ColliderRec& c) {
  c.lastLayer = c.object->layer();
  if (c.ownObject) {
    c.owner.layer = c.lastLayer;
    refreshFilter(*c.ownObject);
  }
}

void PhysicsCore::moveOwnObject(ColliderRec& c) {
  const Collider& col = *c.collider;
  const SceneObject& o = *c.object;
  const Vec3 p = o.position();
  const Quat q = o.rotation();
  c.lastObjPos = p;
  c.lastObjRot = q;
  if (c.body) c.lastBodyPose = c.body->body->getWorldTransform();
  btTransform t;
  if (!ownPose(c, t)) {
    report({.module = "physics",
            .message = "collider on " + where(col) + " was given a non-finite pose; ignored",
            .once = onceKey("physics.pose", col)});
    return;
  }
  forgetReport("physics.pose", col);
  if (t == c.lastPose) return;
  c.ownObject->setWorldTransform(t);
  c.ownObject->setInterpolationWorldTransform(t);
  world.updateSingleAabb(c.ownObject.get());
  c.lastPose = t;
}

void PhysicsCore::movePart(ColliderRec& c) {
  // A part on a child object that code moves within the body (a body
  // object is kept only when it is not the collider's own).
  const btTransform t = childPose(c, *c.body);
  if (t == c.lastPose) return;
  c.lastPose = t;
  if (!c.body->compound) {
    markDirty(*c.body);  // a bare shape that moved off the origin needs a compound
    return;
  }
  c.body->compound->updateChildTransform(c.childIndex, t, true);
  world.updateSingleAabb(c.body->body.get());
}

void PhysicsCore::refreshFilter(btCollisionObject& o) {
  if (o.getBroadphaseHandle()) world.refreshBroadphaseProxy(&o);
}

void PhysicsCore::refreshAllFilters() {
  for (auto& b : bodies) refreshFilter(*b->body);
  for (auto& c : colliders)
    if (c->ownObject) refreshFilter(*c->ownObject);
}

// ---------------------------------------------------------------- vehicles

void PhysicsCore::addVehicle(WheeledVehicle& v) {
  checkNotStepping("a vehicle entered the world during the simulation step");
  if (v.rec_) return;
  auto rec = std::make_unique<VehicleRec>();
  VehicleRec& r = *rec;
  r.vehicle = &v;
  r.core = this;
  r.ref = Ref<WheeledVehicle>(&v);
  r.slot = vehicles.size();
  if (auto it = bodyByObject.find(&v.object()); it != bodyByObject.end()) {
    if (it->second->vehicle) {
      report({.module = "physics", .message = "a second WheeledVehicle on " + where(v) + " is ignored"});
      return;
    }
    r.body = it->second;
    r.body->vehicle = &r;
  }
  v.rec_ = &r;
  vehicles.push_back(std::move(rec));
}

void PhysicsCore::removeVehicle(WheeledVehicle& v) {
  checkNotStepping("a vehicle left the world during the simulation step");
  VehicleRec* r = v.rec_;
  if (!r) return;
  dropVehicle(*r);
  if (r->body) r->body->vehicle = nullptr;
  v.rec_ = nullptr;
  forgetReport("physics.vehicleInput", v);
  forgetReport("physics.vehicleBody", v);
  eraseSlot(vehicles, r->slot);
}

void PhysicsCore::dropVehicle(VehicleRec& v) {
  if (v.bt) world.removeAction(v.bt.get());
  v.bt.reset();
  v.raycaster.reset();
  v.built.clear();
}

void PhysicsCore::buildVehicle(VehicleRec& v) {
  BodyRec& b = *v.body;
  const WheeledVehicle& car = *v.vehicle;
  btRaycastVehicle::btVehicleTuning tuning;
  v.raycaster = std::make_unique<VehicleRaycaster>(*this, b);
  v.bt = std::make_unique<btRaycastVehicle>(tuning, b.body.get(), v.raycaster.get());
  v.bt->setCoordinateSystem(0, 1, 2);
  for (size_t i = 0; i < car.wheels.size(); ++i) {
    WheelSettings w = car.wheels[i];
    const std::string at = "WheeledVehicle on " + where(car) + " wheel " + std::to_string(i);
    auto atLeast0 = [&](float& x, const char* name) {
      if (x >= 0 && std::isfinite(x)) return;
      report({.module = "physics", .place = at, .message = name + (" " + str(x)) + " must not be negative; using 0"});
      x = 0;
    };
    if (!(w.radius > 0) || !std::isfinite(w.radius)) {
      report({.module = "physics", .place = at, .message = "radius " + str(w.radius) + " must be positive; using 0.4"});
      w.radius = 0.4f;
    }
    if (!finite(w.connectionPoint)) {
      report({.module = "physics", .place = at, .message = "connectionPoint must be finite; using (0, 0, 0)"});
      w.connectionPoint = Vec3::zero();
    }
    atLeast0(w.suspensionRestLength, "suspensionRestLength");
    atLeast0(w.suspensionStiffness, "suspensionStiffness");
    atLeast0(w.suspensionDamping, "suspensionDamping");
    atLeast0(w.friction, "friction");
    atLeast0(w.rollInfluence, "rollInfluence");
    // Down along -y, axle along -x: Bullet's forward (up x axle) is then +z.
    btWheelInfo& info = v.bt->addWheel(toBt(w.connectionPoint), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                       w.suspensionRestLength, w.radius, tuning, w.steered);
    info.m_suspensionStiffness = w.suspensionStiffness;
    info.m_wheelsDampingCompression = w.suspensionDamping;
    info.m_wheelsDampingRelaxation = w.suspensionDamping;
    info.m_frictionSlip = w.friction;
    info.m_rollInfluence = w.rollInfluence;
    // Bullet's default cap (6000 N) would drop heavy cars onto their chassis.
    info.m_maxSuspensionForce = 1e7f;
  }
  world.addAction(v.bt.get());
  v.built = car.wheels;
  b.body->activate(true);
}

void PhysicsCore::pushVehicleInputs(VehicleRec& v) {
  WheeledVehicle& car = *v.vehicle;
  float force = car.engineForce, brake = car.brake, steer = car.steering;
  if (!std::isfinite(force) || !std::isfinite(brake) || !std::isfinite(steer) || brake < 0) {
    report({.module = "physics",
            .message = "WheeledVehicle on " + where(car) + " has engineForce " + str(force) + ", brake " + str(brake) +
                       ", steering " + str(steer) + "; non-finite values count as 0, brake as at least 0",
            .once = onceKey("physics.vehicleInput", car)});
    if (!std::isfinite(force)) force = 0;
    if (!std::isfinite(brake) || brake < 0) brake = 0;
    if (!std::isfinite(steer)) steer = 0;
  } else {
    forgetReport("physics.vehicleInput", car);
  }
  int driven = 0;
  for (const WheelSettings& w : v.built) driven += w.driven ? 1 : 0;
  for (int i = 0; i < v.bt->getNumWheels(); ++i) {
    const WheelSettings& w = v.built[static_cast<size_t>(i)];
    v.bt->applyEngineForce(w.driven ? force / static_cast<float>(driven) : 0.0f, i);
    // Bullet takes the brake as the largest impulse per step.
    v.bt->setBrake(brake * Time::kFixedStep, i);
    v.bt->setSteeringValue(w.steered ? steer * mathf::kDeg2Rad : 0.0f, i);
  }
  if (force != 0) v.body->body->activate(true);
}

void* VehicleRaycaster::castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) {
  struct Nearest : btCollisionWorld::ClosestRayResultCallback {
    Nearest(const btVector3& a, const btVector3& b, const PhysicsCore& core, const BodyRec& self)
        : ClosestRayResultCallback(a, b), core(core), self(self) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      auto* w = static_cast<const BulletOwner*>(o->getUserPointer());
      if (!w || w->body == &self || w->trigger) return false;
      return core.layersCollide(self.owner.layer, w->layer);
    }
    const PhysicsCore& core;
    const BodyRec& self;
  } cb(from, to, core_, body_);
  detail::rayTest(core_.world, from, to, cb);
  if (!cb.hasHit()) return nullptr;
  result.m_hitPointInWorld = cb.m_hitPointWorld;
  result.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
  result.m_distFraction = cb.m_closestHitFraction;
  return const_cast<btCollisionObject*>(cb.m_collisionObject);
}

// ---------------------------------------------------------------- the step

void PhysicsCore::flush() {
  if (!toAttach.empty()) {
    std::vector<ColliderRec*> list;
    list.swap(toAttach);
    for (ColliderRec* c : list) {
      c->waiting = false;
      if (!c->attached) attach(*c);
    }
  }
  // Most calls (every velocity set settles its body) find nothing to
  // rebuild: that costs a flag test, not a walk over all bodies.
  if (!anyDirty) return;
  anyDirty = false;
  for (auto& b : bodies)
    if (b->dirty) rebuildBody(*b);
}

void PhysicsCore::sync() {
  flush();
  auto parts = [](const auto& r) { fetchParts(r); };
  // One walk finds the bodies whose settings changed and those that code
  // moved (or asked to move); then, as before, the settings are applied,
  // the bodies rebuilt, and the moved ones pushed. Neither applying nor
  // rebuilding touches what the second test reads.
  std::vector<BodyRec*>& changed = syncChanged;
  std::vector<BodyRec*>& moved = syncMoved;
  changed.clear();
  moved.clear();
  walkAhead(bodies, kBodyPollBytes, parts, [&](BodyRec& b) {
    if (settingsChanged(b)) changed.push_back(&b);
    const SceneObject& o = *b.object;
    if (o.layer() != b.lastLayer || b.movePos || b.moveRot || !(o.position() == b.lastPos) ||
        !(o.rotation() == b.lastRot))
      moved.push_back(&b);
  });
  for (BodyRec* b : changed) applyBodySettings(*b);
  flush();
  for (BodyRec* b : moved) syncBody(*b);
  walkAhead(colliders, kColliderPollBytes, parts, [&](ColliderRec& c) { syncCollider(c); });
  flush();
  for (auto& vp : vehicles) {
    VehicleRec& v = *vp;
    if (!v.body) {
      report({.module = "physics",
              .message = "WheeledVehicle on " + where(*v.vehicle) + " needs a Rigidbody on the same object",
              .once = onceKey("physics.vehicleBody", *v.vehicle)});
      continue;
    }
    forgetReport("physics.vehicleBody", *v.vehicle);
    if (v.bt && v.built != v.vehicle->wheels) dropVehicle(v);
    if (!v.bt && !v.vehicle->wheels.empty()) buildVehicle(v);
    if (v.bt) pushVehicleInputs(v);
  }
}

void PhysicsCore::step(float dt) {
  if (!(dt > 0)) return;
  sync();
  stepPairs.clear();
  nearPairs.clear();
  stepping = true;
  // One Bullet step of exactly dt per call: dt / dt is 1 with no remainder.
  world.stepSimulation(dt, 1, dt);
  stepping = false;
  writeBack();
  dispatch();
}

void PhysicsCore::collectPairs() {
  const int n = dispatcher.getNumManifolds();
  auto add = [](std::vector<PairKey>& into, ColliderRec* c0, ColliderRec* c1, bool trigger) {
    if (!c0 || !c1 || c0 == c1 || (!c0->body && !c1->body)) return;
    const PairKey key =
        c0->id < c1->id ? PairKey{c0->id, c1->id, trigger, c0, c1} : PairKey{c1->id, c0->id, trigger, c1, c0};
    if (!into.empty() && into.back() == key) return;
    into.push_back(key);
  };
  // The manifolds lie apart on the heap and the walk reads a few lines of
  // each: they are fetched ahead, first the tail (Bullet keeps the bodies
  // and the point count after the point cache), then the points.
  constexpr int kTailAhead = 8, kPointsAhead = 4;
  auto fetchTail = [&](int i) {
    const auto* end = reinterpret_cast<const char*>(dispatcher.getManifoldByIndexInternal(i) + 1);
    __builtin_prefetch(end - 48);
    __builtin_prefetch(end - 1);
  };
  auto fetchPoints = [&](int i) {
    const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    for (int k = 0; k < m->getNumContacts(); ++k) __builtin_prefetch(&m->getContactPoint(k).m_distance1);
  };
  for (int i = 0; i < std::min(n, kTailAhead); ++i) fetchTail(i);
  for (int i = 0; i < std::min(n, kPointsAhead); ++i) fetchPoints(i);
  for (int i = 0; i < n; ++i) {
    if (i + kTailAhead < n) fetchTail(i + kTailAhead);
    if (i + kPointsAhead < n) fetchPoints(i + kPointsAhead);
    const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const int points = m->getNumContacts();
    if (points == 0) continue;
    auto* w0 = static_cast<const BulletOwner*>(m->getBody0()->getUserPointer());
    auto* w1 = static_cast<const BulletOwner*>(m->getBody1()->getUserPointer());
    if (!w0 || !w1) continue;
    const bool trigger = w0->trigger || w1->trigger;
    // Solid pairs count from penetration on; a trigger's overlap includes
    // touching.
    // A solid pair that has begun stays in contact while its manifold keeps
    // points (Bullet drops them past the contact-breaking distance): a body
    // resting or pushing against another sways around distance 0, and
    // that must not count as a new contact every few steps.
    if (w0->perPoint || w1->perPoint) {
      for (int k = 0; k < points; ++k) {
        const btManifoldPoint& p = m->getContactPoint(k);
        const float d = p.getDistance();
        if (trigger && d > 0) continue;
        const bool near = !trigger && d >= 0;
        add(near ? nearPairs : stepPairs, w0->colliderAt(p.m_index0), w1->colliderAt(p.m_index1), trigger);
      }
      continue;
    }
    // One collider on each side: the manifold is one pair, in contact if any
    // point is, near if not.
    bool inContact = false, near = false;
    for (int k = 0; k < points; ++k) {
      const float d = m->getContactPoint(k).getDistance();
      if (trigger ? !(d > 0) : !(d >= 0)) {
        inContact = true;
        break;
      }
      near = near || !trigger;
    }
    if (!inContact && !near) continue;
    // add() without reading the records: a sole collider moves with its
    // owner's body, if any.
    ColliderRec* c0 = w0->sole;
    ColliderRec* c1 = w1->sole;
    if (!c0 || !c1 || c0 == c1 || (!w0->body && !w1->body)) continue;
    const PairKey key = w0->soleId < w1->soleId ? PairKey{w0->soleId, w1->soleId, trigger, c0, c1}
                                                : PairKey{w1->soleId, w0->soleId, trigger, c1, c0};
    std::vector<PairKey>& into = inContact ? stepPairs : nearPairs;
    if (into.empty() || !(into.back() == key)) append(into, key);
  }
}

void PhysicsCore::endPairsOf(ColliderRec& c) {
  std::erase_if(lingering, [&](const Lingering& e) { return e.key.a == c.id || e.key.b == c.id; });
  std::erase_if(pairs, [&](const PairKey& k) {
    if (k.a != c.id && k.b != c.id) return false;
    // Same side order as every other report of the pair.
    if (k.trigger) pending.push_back({EventKind::ZoneExited, k.ra->ref, k.rb->ref, k.ra->bodyObject, k.rb->bodyObject});
    return true;
  });
}

void PhysicsCore::dispatch() {
  // A crowd standing on a floor touches the same things step after step:
  // the pairs stay as they are, and only the zones' stays are made.
  const bool again = collectedLastPairs();
  if (again)
    nearPairs.clear();
  else
    updatePairs();
  deliver(again);
}

bool PhysicsCore::collectedLastPairs() {
  // With nothing lingering, updatePairs keeps the last step's pairs as they
  // are when the collected pairs, with the near ones among the last step's,
  // are exactly those: none new, none missing.
  if (!lingering.empty() || stepPairs.size() + nearPairs.size() < pairs.size()) return false;
  pairMarks.assign(pairs.size(), 0);
  size_t found = 0;
  auto mark = [&](const PairKey& k) __attribute__((always_inline)) {
    // Mostly where the pair was found last time.
    size_t at = k.rb->pairHint;
    if (at >= pairs.size() || !(pairs[at] == k)) {
      const auto it = std::lower_bound(pairs.begin(), pairs.end(), k);
      if (it == pairs.end() || !(*it == k)) return false;
      at = static_cast<size_t>(it - pairs.begin());
      k.rb->pairHint = static_cast<uint32_t>(at);
    }
    uint8_t& m = pairMarks[at];
    found += m ^ 1u;
    m = 1;
    return true;
  };
  for (const PairKey& k : stepPairs)
    if (!mark(k)) return false;                // a new pair
  for (const PairKey& k : nearPairs) mark(k);  // near points never begin a pair
  return found == pairs.size();
}

void PhysicsCore::updatePairs() {
  // Near points keep a pair that was in contact after the last step; they
  // never begin one.
  for (const PairKey& k : nearPairs)
    if (std::binary_search(pairs.begin(), pairs.end(), k)) stepPairs.push_back(k);
  nearPairs.clear();
  sortPairs(stepPairs, pairScratch, nextId);
  stepPairs.erase(std::unique(stepPairs.begin(), stepPairs.end()), stepPairs.end());
  // A solid pair whose manifold emptied for a moment (a wheel bouncing on
  // the obstacle, the solver pushing the bodies apart by a hair) lingers for
  // a few steps before it ends, so pressing on does not begin it again.
  // The lists are sorted: one walk finds the pairs of the last step that
  // this one lacks and counts their steps missed, keeping the counts sorted.
  const size_t kept = stepPairs.size();
  auto inKept = [&](const PairKey& k) { return std::binary_search(stepPairs.begin(), stepPairs.begin() + kept, k); };
  std::vector<Lingering>& nextLingering = lingeringScratch;
  nextLingering.clear();
  size_t at = 0, li = 0;
  for (const PairKey& k : pairs) {
    if (k.trigger) continue;
    for (; li < lingering.size() && lingering[li].key < k; ++li)
      if (!inKept(lingering[li].key)) nextLingering.push_back(lingering[li]);
    const bool counted = li < lingering.size() && lingering[li].key == k;
    const int missedBefore = counted ? lingering[li].missed : 0;
    if (counted) ++li;
    while (at < kept && stepPairs[at] < k) ++at;
    if (at < kept && stepPairs[at] == k) continue;  // in contact again: no longer lingering
    const int missed = missedBefore + 1;
    if (missed > kContactGraceSteps) continue;
    stepPairs.push_back(k);
    nextLingering.push_back({k, missed});
  }
  for (; li < lingering.size(); ++li)
    if (!inKept(lingering[li].key)) nextLingering.push_back(lingering[li]);
  lingering.swap(nextLingering);
  if (stepPairs.size() > kept) {
    // Both runs are sorted: merge them (no buffer allocated per step).
    pairScratch.resize(stepPairs.size());
    std::merge(stepPairs.begin(), stepPairs.begin() + kept, stepPairs.begin() + kept, stepPairs.end(),
               pairScratch.begin());
    stepPairs.swap(pairScratch);
  }
}

void PhysicsCore::deliver(bool again) {
  std::vector<PhysicsEvent>& events = stepEvents;
  std::vector<PhysicsEvent>& began = stepBegan;
  std::vector<PhysicsEvent>& stayed = stepStayed;
  events.clear();
  began.clear();
  stayed.clear();
  events.swap(pending);
  const Engine& eng = Engine::current();
  const uint64_t structure = eng.structureVersion();
  // Each side's hearers are taken now, so that delivery reads no collider
  // records and skips a side nobody hears, while the scene's structure stays
  // as it is.
  stepHearers.clear();
  auto make = [&](EventKind kind, const PairKey& k, std::vector<PhysicsEvent>& out) {
    ColliderRec& ra = *k.ra;
    ColliderRec& rb = *k.rb;
    // The kept lists are almost always current: looked up only when not.
    const std::vector<Hearer>& ha = ra.hearers.structure == structure ? ra.hearers.components : hearersOf(ra);
    const std::vector<Hearer>& hb = rb.hearers.structure == structure ? rb.hearers.components : hearersOf(rb);
    const auto first = static_cast<uint32_t>(stepHearers.size());
    const auto aCount = static_cast<uint32_t>(ha.size()), bCount = static_cast<uint32_t>(hb.size());
    // Mostly none (a body) or one (a zone's script): no range insert.
    for (const Hearer& x : ha) stepHearers.push_back(x);
    for (const Hearer& x : hb) stepHearers.push_back(x);
    out.push_back({kind, ra.ref, rb.ref, ra.bodyObject, rb.bodyObject, structure, ra.collider, rb.collider, first,
                   aCount, first + aCount, bCount});
  };
  // The records of the pairs a little ahead of the walk are fetched.
  constexpr size_t kPairsAhead = 8;
  auto fetchPair = [](const std::vector<PairKey>& list, size_t at) {
    if (at >= list.size()) return;
    fetchAhead(list[at].ra, kColliderPairBytes);
    fetchAhead(list[at].rb, kColliderPairBytes);
  };
  if (again) {
    // The pairs are the last step's: a zone's pairs stay.
    // Only a zone's records are read.
    for (size_t i = 0; i < pairs.size(); ++i) {
      if (i + kPairsAhead < pairs.size() && pairs[i + kPairsAhead].trigger) fetchPair(pairs, i + kPairsAhead);
      if (pairs[i].trigger) make(EventKind::ZoneStayed, pairs[i], stayed);
    }
  }
  // Walk both sorted lists: only in the last step's ended, only in this one's began.
  size_t i = 0, j = 0;
  while (!again && (i < pairs.size() || j < stepPairs.size())) {
    if (j == stepPairs.size() || (i < pairs.size() && pairs[i] < stepPairs[j])) {
      fetchPair(pairs, i + kPairsAhead);
      if (pairs[i].trigger) make(EventKind::ZoneExited, pairs[i], events);
      ++i;
    } else if (i == pairs.size() || stepPairs[j] < pairs[i]) {
      fetchPair(stepPairs, j + kPairsAhead);
      make(stepPairs[j].trigger ? EventKind::ZoneEntered : EventKind::ContactBegan, stepPairs[j], began);
      ++j;
    } else {
      fetchPair(stepPairs, j + kPairsAhead);
      if (stepPairs[j].trigger) make(EventKind::ZoneStayed, stepPairs[j], stayed);
      ++i;
      ++j;
    }
  }
  if (!again) pairs.swap(stepPairs);

  // Calls the hooks of a side's hearers, as listed at scene structure
  // `listedAt`: while the structure stays so, the list's pointers and
  // `other` are those of live things; once a hook changes it, the rest of
  // the list is reached through the handles, and `other` too.
  auto hear = [&](const Hearer* list, size_t count, uint64_t listedAt, Collider* other, const Ref<Collider>& otherRef,
                  EventKind kind) {
    for (size_t k = 0; k < count; ++k) {
      Component* c = list[k].component;
      if (eng.structureVersion() != listedAt) {
        c = list[k].ref.get();
        other = otherRef.get();
        if (!other) return;
      }
      if (!c || !c->isActiveAndEnabled()) continue;
      switch (kind) {
        case EventKind::ContactBegan:
          c->contactBegan(other->object());
          break;
        case EventKind::ZoneEntered:
          c->zoneEntered(*other);
          break;
        case EventKind::ZoneStayed:
          c->zoneStayed(*other);
          break;
        case EventKind::ZoneExited:
          c->zoneExited(*other);
          break;
      }
    }
  };
  std::vector<Hearer>& receivers = stepReceivers;
  // A side whose hearers are not known (the structure changed since the
  // event was made, or it was made when a side left): looked up now.
  auto lookUp = [&](const Ref<Collider>& selfRef, const Ref<SceneObject>& bodyObj, const Ref<Collider>& otherRef,
                    EventKind kind) {
    Collider* self = selfRef.get();
    if (!self) return;
    SceneObject& so = self->object();
    SceneObject* bo = bodyObj.get();
    receivers.clear();
    auto take = [&](SceneObject& o) {
      for (size_t k = 0; k < o.componentCount(); ++k)
        if (Component* c = o.componentAt(k); (c->classInfo().hooks & kHookPhysicsEvents) != 0)
          receivers.push_back({c, Ref<Component>(c)});
    };
    take(so);
    if (bo && bo != &so) take(*bo);
    if (receivers.empty()) return;
    Collider* other = otherRef.get();
    if (!other) return;
    hear(receivers.data(), receivers.size(), eng.structureVersion(), other, otherRef, kind);
  };
  // Exits first, then beginnings, then stays. A hook may change the scene's
  // structure, even between the two sides of one event: what is delivered
  // after it looks its hearers up again.
  auto side = [&](const PhysicsEvent& e, const Ref<Collider>& self, const Ref<SceneObject>& body,
                  const Ref<Collider>& otherRef, Collider* other, uint32_t first, uint32_t count) {
    if (e.heardAt != eng.structureVersion())
      lookUp(self, body, otherRef, e.kind);
    else if (count)
      hear(stepHearers.data() + first, count, e.heardAt, other, otherRef, e.kind);
  };
  for (const std::vector<PhysicsEvent>* list : {&events, &began, &stayed})
    for (const PhysicsEvent& e : *list) {
      side(e, e.a, e.aBody, e.b, e.bCollider, e.aFirst, e.aCount);
      side(e, e.b, e.bBody, e.a, e.aCollider, e.bFirst, e.bCount);
    }
}

}  // namespace eng::detail
