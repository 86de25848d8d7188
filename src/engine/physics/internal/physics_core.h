#pragma once
// Engine-internal: the Bullet world behind PhysicsWorld and the records that
// tie components to Bullet objects. Only the physics sources include this;
// no public header does, so Bullet stays out of game code.
#ifndef GAME_ENGINE_INTERNAL
#error "engine-internal header: game code includes the public headers of this folder"
#endif

#include <btBulletDynamicsCommon.h>

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/physics/internal/contact_solver.h"
#include "engine/physics/internal/islands.h"
#include "engine/physics/physics.h"

namespace eng::detail {

struct BodyRec;
struct ColliderRec;

// A component that hears a collider's contact and zone hooks. The pointer is
// good while the scene's structure is the one the list was taken at (nothing
// is added or removed); after a change only the handle is.
struct Hearer {
  Component* component = nullptr;
  Ref<Component> ref;
};
struct VehicleRec;
struct PhysicsCore;

// What one of our Bullet collision objects stands for (its user pointer).
struct BulletOwner {
  BodyRec* body = nullptr;        // the body it is, or moves with (null: static)
  ColliderRec* single = nullptr;  // a collider's own object; null for a body's compound
  int layer = 0;
  bool trigger = false;
  // What the pair collection reads, as of the last rebuild of the body (or
  // the attachment of a single collider): colliderAt(-1), and partPerPoint().
  ColliderRec* sole = nullptr;
  uint32_t soleId = 0;  // sole's id, read without its record
  bool perPoint = false;
  // The collider behind child `index` of this object's compound.
  ColliderRec* colliderAt(int index) const;
  // Whether contact points tell which of several colliders they touch.
  bool partPerPoint() const;
};

struct ColliderRec {
  // What sync and the pair collection read every step comes first, in as few
  // cache lines as may be (kColliderPollBytes).
  Collider* collider = nullptr;
  SceneObject* object = nullptr;  // the collider's
  BodyRec* body = nullptr;
  uint32_t id = 0;        // entry order; never reused, so pair keys cannot alias
  uint32_t pairHint = 0;  // where a pair of it (as b) was last found in PhysicsCore::pairs
  bool attached = false;  // present in Bullet (else waiting in toAttach)
  bool waiting = false;   // in PhysicsCore::toAttach
  bool trigger = false;   // as built
  int childIndex = -1;    // solid on a body: child of the body's compound
  int lastLayer = 0;
  // The body its object resolves to, for the scene structure and the set of
  // bodies it was looked up at (see bodyOf).
  BodyRec* resolved = nullptr;
  uint64_t resolvedStructure = 0, resolvedBodies = 0;
  ColliderShape builtShape;
  Vec3 builtScale;
  // builtShape's fields as Collider::fieldWords gives them; `exact`: no NaN
  // among them, so the same bits are the same shape.
  std::array<uint32_t, 6> builtWords{};
  bool builtWordsExact = false;
  // A trigger's or static collider's own object; the compound only carries
  // a centre offset.
  std::unique_ptr<btCollisionObject> ownObject;
  // The body's object when it is not the collider's own (hooks go there
  // too); set with `body`.
  Ref<SceneObject> bodyObject;
  // What an own object's pose was made from.
  Vec3 lastObjPos;
  Quat lastObjRot;
  // Read with the pairs: then the leading kColliderPairBytes.
  Ref<Collider> ref;
  // The components on its object (then its body's) that hear contact and
  // zone hooks, as of this scene structure (see PhysicsCore::hearersOf).
  struct {
    uint64_t structure = 0;
    std::vector<Hearer> components;
  } hearers;

  PhysicsCore* core = nullptr;
  size_t slot = 0;  // index in PhysicsCore::colliders
  std::unique_ptr<btCollisionShape> shape;
  float volume = 0;        // scaled, for sharing a body's mass
  btTransform centerPose;  // centre offset, scaled
  std::unique_ptr<btCompoundShape> ownCompound;
  BulletOwner owner;
  // Last pose pushed: world pose (own object) or pose in the body (child).
  btTransform lastPose;
  btTransform lastBodyPose;
};

struct BodyRec {
  // What sync reads every step comes first (kBodyPollBytes), then what
  // write-back reads too (kBodyWriteBytes).
  Rigidbody* rb = nullptr;
  SceneObject* object = nullptr;  // the body's
  std::unique_ptr<btRigidBody> body;
  PhysicsCore* core = nullptr;  // read with the settings by every velocity set
  bool dirty = false;           // compound or mass to rebuild before the next use
  // Settings as last applied (raw field values, so a bad value is reported once).
  float mass = 1, drag = 0, angularDrag = 0.05f;
  bool useGravity = true, isKinematic = false, freezeRotation = false;
  int lastLayer = 0;
  // The object's pose as the world last saw or wrote it.
  Vec3 lastPos;
  Quat lastRot;
  std::optional<Vec3> movePos;
  std::optional<Quat> moveRot;
  btTransform lastBt = btTransform::getIdentity();  // the body's pose as last pushed or written back
  // The rotation last given back to the object, from this basis of the
  // body; `set`: the object was given it and `made` its rotation of it.
  struct {
    bool valid = false, set = false;
    bool finite = false;  // rot is
    btMatrix3x3 basis;
    Quat rot, made;
  } given;

  Ref<Rigidbody> ref;
  size_t slot = 0;
  std::unique_ptr<btCompoundShape> compound;  // null: no part, or one bare shape
  std::vector<ColliderRec*> solids;           // child i of the compound is solids[i]
  std::vector<ColliderRec*> triggers;         // own objects that follow the body
  BulletOwner owner;
  VehicleRec* vehicle = nullptr;
  // Bullet's damping factors for these dampings and step.
  struct {
    bool valid = false;
    float linear = 0, angular = 0, dt = 0, linearFactor = 1, angularFactor = 1;
  } damping;
  // The last turn Bullet's integration made: from this basis, at this
  // angular velocity and step, to that basis (see DynamicsWorld); and the
  // inverse inertia in the world Bullet made for that basis from the local
  // one `inertiaLocal` (`inertiaValid`: for this `to`).
  struct {
    bool valid = false, inertiaValid = false;
    float dt = 0;
    btMatrix3x3 from, to, inertia;
    btVector3 spin, inertiaLocal;
  } turn;
};

class VehicleRaycaster;

struct VehicleRec {
  WheeledVehicle* vehicle = nullptr;
  PhysicsCore* core = nullptr;
  Ref<WheeledVehicle> ref;
  size_t slot = 0;
  BodyRec* body = nullptr;
  std::unique_ptr<VehicleRaycaster> raycaster;
  std::unique_ptr<btRaycastVehicle> bt;
  std::vector<WheelSettings> built;
};

// Fixed steps a solid pair may miss its contact points before it ends.
inline constexpr int kContactGraceSteps = 3;

// Ordered and compared by (a, b, trigger). The records are those of a and b:
// a collider that leaves is purged from every list of pairs (endPairsOf), so
// a listed pair's records are alive.
struct PairKey {
  uint32_t a = 0, b = 0;  // a < b
  bool trigger = false;
  ColliderRec* ra = nullptr;
  ColliderRec* rb = nullptr;
  bool operator==(const PairKey& o) const { return a == o.a && b == o.b && trigger == o.trigger; }
  bool operator<(const PairKey& o) const {
    if (a != o.a) return a < o.a;
    if (b != o.b) return b < o.b;
    return trigger < o.trigger;
  }
};

enum class EventKind : uint8_t { ContactBegan, ZoneEntered, ZoneStayed, ZoneExited };

struct PhysicsEvent {
  EventKind kind;
  Ref<Collider> a, b;
  // The body's object when it is not the collider's own (hooks go there too).
  Ref<SceneObject> aBody, bBody;
  // As of this scene structure (0: not known): the two colliders, and each
  // side's hearers (hearersOf) as a range of PhysicsCore::stepHearers.
  uint64_t heardAt = 0;
  Collider* aCollider = nullptr;
  Collider* bCollider = nullptr;
  uint32_t aFirst = 0, aCount = 0, bFirst = 0, bCount = 0;
};

// A solid pair missing from the steps since it was last in contact.
struct Lingering {
  PairKey key;
  int missed = 0;
};

// Combines layers and the rule that a pair needs a body on one side.
struct PairFilter : btOverlapFilterCallback {
  PhysicsCore* core = nullptr;
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

// Bullet's discrete world, integrating a body's pose as Bullet does but
// without redoing what cannot change the result: a body whose basis and
// angular velocity are those of the last step (a unit that does not turn)
// gets the basis Bullet made from them then, and the inverse inertia in the
// world Bullet made for that basis; a body without continuous collision
// skips the motion prediction that only continuous collision uses.
// Anything else (continuous collision, speculative restitution) takes
// Bullet's own code. A compound's bounds (every body's shape) are Bullet's
// operations done once for the two poses a step bounds when they share a
// basis; the island pass keeps the orders its sorts made while the islands
// stay the same (internal/islands.h).
class DynamicsWorld : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
  void updateAabbs() override;
  void solveConstraints(btContactSolverInfo& solverInfo) override;

 protected:
  void predictUnconstraintMotion(btScalar dt) override;
  void createPredictiveContacts(btScalar dt) override;
  void integrateTransforms(btScalar dt) override;

 private:
  bool continuous(const btRigidBody& b) const {
    return getDispatchInfo().m_useContinuous && b.getCcdSquareMotionThreshold() != 0;
  }
  static BodyRec* recordOf(const btRigidBody& b);
  // btRigidBody::applyDamping, with the factors kept in the body's record.
  static void damp(btRigidBody& b, btScalar dt);
  // btRigidBody::predictIntegratedTransform, the turn taken from the body's
  // record `rec` (may be null) when it repeats. True when `out`'s basis is
  // the record's turn.to.
  bool predict(btRigidBody& b, BodyRec* rec, btScalar dt, btTransform& out);
  // btRigidBody::proceedToTransform for a body that is not kinematic, to a
  // pose whose basis is the record's turn.to.
  static void proceed(btRigidBody& b, BodyRec& rec, const btTransform& to);
  // updateSingleAabb for an object whose shape is a compound.
  void updateCompoundAabb(btCollisionObject& o, const btCompoundShape& c);
  // What btCompoundShape::getAabb makes of a basis and a compound's local
  // box and margin before the origin comes in, as last made for the object
  // at each index of the world (a pure function of the key: an entry left by
  // another object is right or missed).
  struct CompoundBounds {
    bool valid = false;
    btMatrix3x3 basis;
    btVector3 localMin, localMax;
    btScalar margin = 0;
    btVector3 localHalfExtents, localCenter, turned, extent;
  };
  std::vector<CompoundBounds> bounds_;
  btDbvtBroadphase* dbvt_ = nullptr;  // the broadphase, when it is exactly Bullet's tree (this step)
  bool reuseTurns_ = true;            // off if a result ever differed from Bullet's
  islands::IslandPass islands_;
  islands::SolverCallback solverIslands_;
};

// Bullet's pools of contact manifolds and collision algorithms. Its default
// (4,096 each) costs ~4 ms of zeroed memory per world; past the pool the
// dispatcher allocates the extra ones itself, with the same results.
inline btDefaultCollisionConstructionInfo poolSizes() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = 256;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
  return info;
}

struct PhysicsCore {
  PhysicsCore();
  ~PhysicsCore();
  PhysicsCore(const PhysicsCore&) = delete;
  PhysicsCore& operator=(const PhysicsCore&) = delete;

  btDefaultCollisionConfiguration config{poolSizes()};
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  ContactSolver solver;
  DynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  PairFilter filter;
  btEmptyShape emptyShape;

  std::vector<std::unique_ptr<BodyRec>> bodies;
  std::vector<std::unique_ptr<ColliderRec>> colliders;
  std::vector<std::unique_ptr<VehicleRec>> vehicles;
  std::unordered_map<const SceneObject*, BodyRec*> bodyByObject;
  std::vector<ColliderRec*> toAttach;
  uint32_t nextId = 1;
  std::array<uint32_t, 32> layerMatrix;  // bit b of row a: layers a and b collide

  std::vector<PairKey> pairs;         // as of the last step
  std::vector<PairKey> stepPairs;     // filled by the tick callback
  std::vector<PairKey> nearPairs;     // solid pairs within breaking distance, not penetrating
  std::vector<Lingering> lingering;   // solid pairs of the last steps missing since, sorted by key
  std::vector<PhysicsEvent> pending;  // exits of sides that left, for the next step
  uint64_t bodiesVersion = 1;         // changes whenever bodyByObject does
  // Kept between steps so that a step allocates nothing once they have grown.
  std::vector<PhysicsEvent> stepEvents, stepBegan, stepStayed;
  std::vector<Hearer> stepReceivers, stepHearers;
  std::vector<PairKey> pairScratch;
  std::vector<Lingering> lingeringScratch;
  std::vector<BodyRec*> syncChanged, syncMoved;
  std::vector<uint8_t> pairMarks;  // per pair of the last step: collected again
  bool stepping = false;
  bool anyDirty = false;  // some body's dirty is set

  // --- registration (component hooks) ---
  void addBody(Rigidbody& rb);
  void removeBody(Rigidbody& rb);
  void addCollider(Collider& c);
  void removeCollider(Collider& c);
  void addVehicle(WheeledVehicle& v);
  void removeVehicle(WheeledVehicle& v);
  void adoptExisting();
  void clearAll();

  // --- keeping Bullet in line with the scene ---
  // Attaches waiting colliders and rebuilds changed bodies.
  void flush();
  void markDirty(BodyRec& b) {
    b.dirty = true;
    anyDirty = true;
  }
  // Flush, then push every pose and setting that changed.
  void sync();
  void step(float dt);

  BodyRec* resolveBody(const SceneObject& o) const;
  // resolveBody for a collider's object, looked up again only when the scene
  // structure or the set of bodies changed.
  BodyRec* bodyOf(ColliderRec& c) {
    const uint64_t structure = Engine::current().structureVersion();
    if (c.resolvedStructure != structure || c.resolvedBodies != bodiesVersion) resolveAgain(c, structure);
    return c.resolved;
  }
  void resolveAgain(ColliderRec& c, uint64_t structure);
  void attach(ColliderRec& c);
  void detach(ColliderRec& c, bool rebuildBody);
  void queueAttach(ColliderRec& c);
  void rebuildShape(ColliderRec& c);
  void rebuildBody(BodyRec& b);
  btVector3 inertiaOf(const BodyRec& b, float mass) const;
  void reportBadSettings(const BodyRec& b, bool mass, bool drag, bool angularDrag) const;
  void applyBodySettings(BodyRec& b);
  // Whether a field of the body's Rigidbody differs from what was applied
  // (bit for bit, so a bad value is reported once).
  static bool settingsChanged(const BodyRec& b) {
    const Rigidbody& rb = *b.rb;
    auto bits = [](float f) { return std::bit_cast<uint32_t>(f); };
    return ((bits(rb.mass) ^ bits(b.mass)) | (bits(rb.drag) ^ bits(b.drag)) |
            (bits(rb.angularDrag) ^ bits(b.angularDrag))) != 0 ||
           rb.useGravity != b.useGravity || rb.isKinematic != b.isKinematic || rb.freezeRotation != b.freezeRotation;
  }
  // Applies waiting colliders and changed fields now, so that an operation on
  // the body right after `rb.mass = 2` already uses the new mass. Every
  // velocity set comes here: what finds nothing to do is kept inline.
  void settle(BodyRec& b) {
    if (stepping) return;
    if (!toAttach.empty() || anyDirty) flush();  // colliders joining it change its shape and mass too
    if (settingsChanged(b)) applyBodySettings(b);
    if (b.dirty) rebuildBody(b);
  }
  void applyMotionSettings(BodyRec& b);
  void teleport(BodyRec& b, const btTransform& t);
  void syncBody(BodyRec& b);
  void syncCollider(ColliderRec& c);
  // syncCollider's less common cases, out of its way.
  void reattach(ColliderRec& c, bool shapeChanged);
  void newLayer(ColliderRec& c);
  void moveOwnObject(ColliderRec& c);
  void movePart(ColliderRec& c);
  void buildVehicle(VehicleRec& v);
  void dropVehicle(VehicleRec& v);
  void pushVehicleInputs(VehicleRec& v);
  void writeBack();
  void endPairsOf(ColliderRec& c);
  // Sets the body a collider moves with (and the body object its hooks go to).
  void setBody(ColliderRec& c, BodyRec* b);
  // The components hearing a collider's contact and zone hooks, kept until
  // the scene's structure changes.
  const std::vector<Hearer>& hearersOf(ColliderRec& c);
  void collectPairs();
  void dispatch();
  // Whether this step collected exactly the last step's pairs, nothing
  // lingering: then they are this step's pairs as they stand.
  bool collectedLastPairs();
  // This step's pairs and what lingers, from the collection and the last
  // step's; then the step's events made and delivered (`again`: the pairs
  // are the last step's).
  void updatePairs();
  void deliver(bool again);
  btTransform childPose(const ColliderRec& c, const BodyRec& b) const;
  // World pose of a collider's own object; false when its object's pose is not finite.
  bool ownPose(const ColliderRec& c, btTransform& out) const;
  void refreshFilter(btCollisionObject& o);
  void refreshAllFilters();

  bool layersCollide(int a, int b) const {
    return a >= 0 && a < 32 && b >= 0 && b < 32 && (layerMatrix[a] >> b & 1u) != 0;
  }
  void checkNotStepping(const char* what) const;
};

// Conversions between engine and Bullet values (both x, y, z[, w]).
inline btVector3 toBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat fromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline btTransform poseOf(Vec3 p, Quat q) { return btTransform(toBt(q), toBt(p)); }

inline bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool finite(Quat q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
// "'Root/Child'" for messages.
std::string where(const Component& c);
// Bullet damping for a drag per second (the per-step decay 1 / (1 + drag dt)).
float dampingFor(float drag);

// Wheel rays: the nearest solid collider the vehicle's layer collides with,
// never the vehicle's own body.
class VehicleRaycaster : public btVehicleRaycaster {
 public:
  VehicleRaycaster(PhysicsCore& core, BodyRec& body) : core_(core), body_(body) {}
  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override;

 private:
  PhysicsCore& core_;
  BodyRec& body_;
};

}  // namespace eng::detail
