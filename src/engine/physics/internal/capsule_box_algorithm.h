#pragma once
// Engine-internal: the capsule–box test of capsule_box.h as a Bullet
// collision algorithm, for physics_core.cpp alone.
#ifndef GAME_ENGINE_INTERNAL
#error "engine-internal header: game code includes the public headers of this folder"
#endif

#include <btBulletCollisionCommon.h>

#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionCreateFunc.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <cstring>

#include "engine/physics/capsule_box.h"
#include "engine/physics/internal/lanes.h"
#include "engine/physics/internal/manifold_points.h"

namespace eng::detail {

namespace capsule_box {

// Whether the basis is the identity to the bit (a floor, a wall set in the
// world's axes).
inline bool identityBits(const btMatrix3x3& m) {
  static constexpr float kRows[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  return std::memcmp(&m[0], kRows[0], sizeof kRows[0]) == 0 && std::memcmp(&m[1], kRows[1], sizeof kRows[1]) == 0 &&
         std::memcmp(&m[2], kRows[2], sizeof kRows[2]) == 0;
}

inline bool isIdentity(const btMatrix3x3& m) {
  // The identity's own bits (all four lanes of each row) answer at once; a
  // basis with a -0 or the like takes the comparison of values.
  if (identityBits(m)) return true;
  return m[0] == btVector3(1, 0, 0) && m[1] == btVector3(0, 1, 0) && m[2] == btVector3(0, 0, 1);
}

// a * b; for a part only set off from its body (b turns nothing) the basis
// is a's, not a matrix product of it with the identity.
inline btTransform shifted(const btTransform& a, const btTransform& b) {
  if (!isIdentity(b.getBasis())) return a * b;
  return btTransform(a.getBasis(), a(b.getOrigin()));
}

// The capsule behind a wrapper: the shape itself (`part` null), or the one
// part of a compound (a unit's capsule offset to stand on its feet), `part`
// its place in the compound.
inline bool capsulePart(const btCollisionObjectWrapper* w, const btCapsuleShape*& cap, const btTransform*& part) {
  const btCollisionShape* s = w->getCollisionShape();
  if (s->getShapeType() == CAPSULE_SHAPE_PROXYTYPE) {
    cap = static_cast<const btCapsuleShape*>(s);
    part = nullptr;
    return true;
  }
  if (s->getShapeType() != COMPOUND_SHAPE_PROXYTYPE) return false;
  const auto* c = static_cast<const btCompoundShape*>(s);
  if (c->getNumChildShapes() != 1 || c->getChildShape(0)->getShapeType() != CAPSULE_SHAPE_PROXYTYPE) return false;
  cap = static_cast<const btCapsuleShape*>(c->getChildShape(0));
  part = &c->getChildTransform(0);
  return true;
}

// The capsule behind a wrapper and its world pose.
inline bool capsuleOf(const btCollisionObjectWrapper* w, const btCapsuleShape*& cap, btTransform& pose) {
  const btTransform* part;
  if (!capsulePart(w, cap, part)) return false;
  pose = part ? shifted(w->getWorldTransform(), *part) : w->getWorldTransform();
  return true;
}

// Four lanes of floats for the unturned box's contact below, its x, y, z in
// the first three: each lane does the btVector3 operations of the general
// path, every product and sum in the same order (a matrix times a vector is
// the columns times the vector's x, y and z, summed in that order: row by
// row Bullet's dot products), so each lane rounds as Bullet's scalar does.
using lanes::Lanes;
using lanes::pick;
struct F3 {
  Lanes v;
  float x() const { return v[0]; }
  float y() const { return v[1]; }
  float z() const { return v[2]; }
};
inline F3 f3(const btVector3& b) { return {lanes::load(b)}; }
inline F3 f3(float x, float y, float z) { return {Lanes{x, y, z, 0}}; }
inline F3 operator+(F3 a, F3 b) { return {a.v + b.v}; }
inline F3 operator-(F3 a, F3 b) { return {a.v - b.v}; }
inline F3 operator*(F3 a, float s) { return {a.v * s}; }
inline float dot(F3 a, F3 b) { return lanes::dot(a.v, b.v); }
// A basis by its columns, for m * v; m^T * v takes its rows.
struct Columns {
  Lanes c0, c1, c2;
  explicit Columns(const btMatrix3x3& m) {
    const Lanes r0 = f3(m[0]).v, r1 = f3(m[1]).v, r2 = f3(m[2]).v;
    const Lanes low = pick<0, 4, 1, 5>(r0, r1), high = pick<2, 6, 3, 7>(r0, r1);
    c0 = pick<0, 1, 4, 7>(low, r2);
    c1 = pick<2, 3, 5, 7>(low, r2);
    c2 = pick<0, 1, 6, 7>(high, r2);
  }
  F3 operator*(F3 v) const { return {c0 * v.v[0] + c1 * v.v[1] + c2 * v.v[2]}; }
};
inline F3 transposedTimes(const btMatrix3x3& m, F3 v) {
  return {f3(m[0]).v * v.v[0] + f3(m[1]).v * v.v[1] + f3(m[2]).v * v.v[2]};
}
// btTransform's t.invXform(v).
inline F3 unapplied(const btTransform& t, F3 v) { return transposedTimes(t.getBasis(), v - f3(t.getOrigin())); }
inline void store(btVector3& to, F3 v) { lanes::store(to, v.v); }

// The capsule's contact with a box whose basis is the identity to the bit,
// into the test's own manifold `m` holding one point, for Bullet's own
// result (manifold_points::direct): the general path's geometry and
// btManifoldResult::addContactPoint / refreshContactPoints' bookkeeping
// (manifold_points.h) for the case of every step of a unit on its floor,
// the point replaced in place. False, with nothing written, for anything
// else: a segment inside the core box, a new point, friction anchors,
// objects that are not the manifold's.
inline bool unturnedBoxContact(btManifoldResult& out, btPersistentManifold& m,
                               manifold_points::FrictionDirections& directions, const btTransform& capW,
                               const btTransform* part, const btCapsuleShape& cap, const btTransform& boxT,
                               const btBoxShape& box, btScalar breaking, btScalar reach) {
  const btCollisionObject* ob0 = out.getBody0Wrap()->getCollisionObject();
  const btCollisionObject* ob1 = out.getBody1Wrap()->getCollisionObject();
  const bool isSwapped = m.getBody0() != ob0;
  if (isSwapped ? (ob1 != m.getBody0() || ob0 != m.getBody1()) : ob1 != m.getBody1()) return false;
  if ((ob0->getCollisionFlags() | ob1->getCollisionFlags()) & btCollisionObject::CF_HAS_FRICTION_ANCHOR) return false;

  // The capsule's pose: the wrapper's, or shifted by a part that does not
  // turn (shifted's own case: the wrapper's basis, the part's origin moved).
  if (part && !identityBits(part->getBasis())) return false;
  const Columns capBasis(capW.getBasis());
  const F3 capOrigin = part ? capBasis * f3(part->getOrigin()) + f3(capW.getOrigin()) : f3(capW.getOrigin());

  float axis[3] = {0, 0, 0};
  axis[cap.getUpAxis()] = cap.getHalfHeight();
  const F3 c = capOrigin - f3(boxT.getOrigin());
  const F3 u = capBasis * f3(axis[0], axis[1], axis[2]);
  const F3 a = c - u, b = c + u;
  const btVector3& half = box.getHalfExtentsWithoutMargin();
  const float pa[3] = {a.x(), a.y(), a.z()}, pb[3] = {b.x(), b.y(), b.z()}, h[3] = {half.x(), half.y(), half.z()};
  const F3 p = a + (b - a) * closestT(pa, pb, h);
  const F3 q = f3(clampTo(p.x(), h[0]), clampTo(p.y(), h[1]), clampTo(p.z(), h[2]));
  const F3 gap = p - q;
  const btScalar dist = btSqrt(dot(gap, gap));
  if (!(dist > SIMD_EPSILON)) return false;
  const btScalar boxMargin = box.getMargin();
  const btScalar depth = dist - cap.getMargin() - boxMargin;
  btManifoldPoint& pt = m.getContactPoint(0);
  const btTransform& trA = m.getBody0()->getWorldTransform();
  const btTransform& trB = m.getBody1()->getWorldTransform();
  if (depth < reach && !(depth > breaking)) {
    const F3 n = gap * (btScalar(1.0) / dist);
    // The identity's products are kept: they round as Bullet's do.
    const Columns boxBasis(boxT.getBasis());
    const F3 normal = boxBasis * n, point = boxBasis * (q + n * boxMargin) + f3(boxT.getOrigin());
    const F3 pointA = point + normal * depth;
    const F3 localA = unapplied(trA, pointA);
    const F3 localB = unapplied(trB, point);
    // btPersistentManifold::getCacheEntry of one point: it is replaced.
    const F3 diffA = f3(pt.m_localPointA) - localA;
    if (!(dot(diffA, diffA) < breaking * breaking)) return false;

    // Anchors took the general path above: the mix's flags are the stiffness's alone.
    const manifold_points::Mix mix = manifold_points::mixOf(ob0, ob1);
    const btVector3 normalV(normal.x(), normal.y(), normal.z());
    directions.of(normalV, pt.m_lateralFrictionDir1, pt.m_lateralFrictionDir2);
    manifold_points::setFields(pt, out, isSwapped, lanes::vector3(localA.v), lanes::vector3(localB.v),
                               lanes::vector3(pointA.v), lanes::vector3(point.v), normalV, depth, mix);
  }

  // btPersistentManifold::refreshContactPoints of the one point.
  const F3 normal = f3(pt.m_normalWorldOnB);
  const Columns basisA = &trA == &capW ? capBasis : Columns(trA.getBasis());
  const F3 worldA = basisA * f3(pt.m_localPointA) + f3(trA.getOrigin());
  const F3 worldB = Columns(trB.getBasis()) * f3(pt.m_localPointB) + f3(trB.getOrigin());
  store(pt.m_positionWorldOnA, worldA);
  store(pt.m_positionWorldOnB, worldB);
  const btScalar distance = dot(worldA - worldB, normal);
  pt.m_distance1 = distance;
  pt.m_lifeTime++;
  if (!(distance <= breaking)) {
    m.removeContactPoint(0);
    return true;
  }
  const F3 projectedDifference = worldB - (worldA - normal * distance);
  if (dot(projectedDifference, projectedDifference) > breaking * breaking) m.removeContactPoint(0);
  return true;
}

// Bullet's own algorithm for the pair, from the table this one stands in for.
inline btCollisionAlgorithm* bulletAlgorithm(btDispatcher* d, bool closestPoints, const btCollisionObjectWrapper* body0,
                                             const btCollisionObjectWrapper* body1) {
  btCollisionConfiguration* config = static_cast<btCollisionDispatcher*>(d)->getCollisionConfiguration();
  const int t0 = body0->getCollisionShape()->getShapeType(), t1 = body1->getCollisionShape()->getShapeType();
  btCollisionAlgorithmCreateFunc* f = closestPoints ? config->getClosestPointsAlgorithmCreateFunc(t0, t1)
                                                    : config->getCollisionAlgorithmCreateFunc(t0, t1);
  // Not Bullet's (dispatcher, int) constructor: it leaves the shared
  // manifold unset, and a compound algorithm would hand that to its parts.
  btCollisionAlgorithmConstructionInfo ci;
  ci.m_dispatcher1 = d;
  ci.m_manifold = nullptr;
  return f->CreateCollisionAlgorithm(ci, body0, body1);
}

// Gives back an algorithm made by `bulletAlgorithm` (or any the dispatcher
// allocated); null is nothing to do.
inline void freeAlgorithm(btDispatcher* d, btCollisionAlgorithm* a) {
  if (!a) return;
  a->~btCollisionAlgorithm();
  d->freeCollisionAlgorithm(a);
}

class CapsuleBoxAlgorithm : public btActivatingCollisionAlgorithm {
 public:
  CapsuleBoxAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
                      const btCollisionObjectWrapper* body1, bool swapped, bool closestPoints)
      : btActivatingCollisionAlgorithm(ci, body0, body1), swapped_(swapped), closestPoints_(closestPoints) {}
  ~CapsuleBoxAlgorithm() override {
    if (ownManifold_ && manifold_) m_dispatcher->releaseManifold(manifold_);
    freeAlgorithm(m_dispatcher, bullet_);
  }

  void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                        const btDispatcherInfo& info, btManifoldResult* out) override;
  btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                 btManifoldResult*) override {
    return 1;
  }
  void getAllContactManifolds(btManifoldArray& manifolds) override {
    if (manifold_ && ownManifold_) manifolds.push_back(manifold_);
    if (bullet_) bullet_->getAllContactManifolds(manifolds);
  }

  struct CreateFunc : btCollisionAlgorithmCreateFunc {
    bool closestPoints = false;
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                   const btCollisionObjectWrapper* body0,
                                                   const btCollisionObjectWrapper* body1) override {
      const btCapsuleShape* cap;
      btTransform pose;
      // A compound of anything but one capsule keeps Bullet's compound pass.
      if (!capsuleOf(m_swapped ? body1 : body0, cap, pose))
        return bulletAlgorithm(ci.m_dispatcher1, closestPoints, body0, body1);
      void* mem = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(CapsuleBoxAlgorithm));
      return new (mem) CapsuleBoxAlgorithm(ci, body0, body1, m_swapped, closestPoints);
    }
  };

 private:
  btPersistentManifold* manifold_ = nullptr;
  bool ownManifold_ = false;
  bool swapped_;        // body0 is the box
  bool closestPoints_;  // made for queries
  manifold_points::FrictionDirections directions_;
  // Bullet's algorithm, once a shape changed into one this test does not take.
  btCollisionAlgorithm* bullet_ = nullptr;
};

}  // namespace capsule_box

using capsule_box::CapsuleBoxAlgorithm;

inline void capsule_box::CapsuleBoxAlgorithm::processCollision(const btCollisionObjectWrapper* body0,
                                                               const btCollisionObjectWrapper* body1,
                                                               const btDispatcherInfo& info, btManifoldResult* out) {
  const btCollisionObjectWrapper* capW = swapped_ ? body1 : body0;
  const btCollisionObjectWrapper* boxW = swapped_ ? body0 : body1;
  const btCapsuleShape* cap;
  const btTransform* part;
  if (bullet_ || boxW->getCollisionShape()->getShapeType() != BOX_SHAPE_PROXYTYPE || !capsulePart(capW, cap, part)) {
    if (!bullet_) bullet_ = bulletAlgorithm(m_dispatcher, closestPoints_, body0, body1);
    bullet_->processCollision(body0, body1, info, out);
    return;
  }
  if (!manifold_) {
    // Made on first use, as Bullet's convex algorithm does: capsule first.
    manifold_ = m_dispatcher->getNewManifold(capW->getCollisionObject(), boxW->getCollisionObject());
    ownManifold_ = true;
  }
  const auto* box = static_cast<const btBoxShape*>(boxW->getCollisionShape());
  // Points go in as the manifold's second body (the box) sees them; the
  // result swaps them when the dispatcher's order is the other one.
  out->setPersistentManifold(manifold_);
  const btTransform& boxT = boxW->getWorldTransform();
  const btScalar breaking = manifold_->getContactBreakingThreshold();
  const btScalar reach = breaking + out->m_closestPointDistanceThreshold;
  // The simulation's own points are written here, as Bullet's result would.
  const bool direct = !closestPoints_ && manifold_points::direct(*out);

  if (direct && ownManifold_ && manifold_->getNumContacts() == 1 && identityBits(boxT.getBasis()) &&
      unturnedBoxContact(*out, *manifold_, directions_, capW->getWorldTransform(), part, *cap, boxT, *box, breaking,
                         reach))
    return;
  const btTransform capT = part ? shifted(capW->getWorldTransform(), *part) : capW->getWorldTransform();

  btVector3 axis(0, 0, 0);
  axis[cap->getUpAxis()] = cap->getHalfHeight();
  btVector3 a, b;
  if (isIdentity(boxT.getBasis())) {
    // A box that is not turned (a floor): its frame is the world's, moved.
    const btVector3 c = capT.getOrigin() - boxT.getOrigin();
    const btVector3 u = capT.getBasis() * axis;
    a = c - u;
    b = c + u;
  } else {
    const btTransform toBox = boxT.inverseTimes(capT);
    a = toBox(-axis);
    b = toBox(axis);
  }
  const btVector3& half = box->getHalfExtentsWithoutMargin();
  const float pa[3] = {a.x(), a.y(), a.z()}, pb[3] = {b.x(), b.y(), b.z()}, h[3] = {half.x(), half.y(), half.z()};
  const btVector3 p = a + (b - a) * capsule_box::closestT(pa, pb, h);
  const btVector3 q(capsule_box::clampTo(p.x(), h[0]), capsule_box::clampTo(p.y(), h[1]),
                    capsule_box::clampTo(p.z(), h[2]));
  const btVector3 gap = p - q;
  const btScalar dist = gap.length();
  if (dist > SIMD_EPSILON) {
    const btScalar depth = dist - cap->getMargin() - box->getMargin();
    if (depth < reach) {
      const btVector3 n = gap / dist;
      const btVector3 normal = boxT.getBasis() * n, point = boxT(q + n * box->getMargin());
      if (direct)
        manifold_points::add(*out, *manifold_, breaking, directions_, normal, point, depth);
      else
        out->addContactPoint(normal, point, depth);
    }
  } else {
    // The core segment is inside the core box: Bullet's own test, as before.
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver epa;
    btGjkPairDetector gjk(cap, box, &simplex, &epa);
    btGjkPairDetector::ClosestPointInput in;
    const btScalar m = cap->getMargin() + box->getMargin() + reach;
    in.m_maximumDistanceSquared = m * m;
    in.m_transformA = capT;
    in.m_transformB = boxT;
    gjk.getClosestPoints(in, *out, info.m_debugDraw);
  }
  if (ownManifold_ && manifold_->getNumContacts()) {
    if (direct)
      manifold_points::refresh(*out, *manifold_, breaking);
    else
      out->refreshContactPoints();
  }
}

// Makes `dispatcher` use the capsule–box test for both orders of the pair,
// for the simulation and for queries, and for compounds of one capsule.
inline void registerCapsuleBox(btCollisionDispatcher& dispatcher) {
  static CapsuleBoxAlgorithm::CreateFunc direct, swapped, directQuery, swappedQuery;
  swapped.m_swapped = swappedQuery.m_swapped = true;
  directQuery.closestPoints = swappedQuery.closestPoints = true;
  for (int capsule : {CAPSULE_SHAPE_PROXYTYPE, COMPOUND_SHAPE_PROXYTYPE}) {
    dispatcher.registerCollisionCreateFunc(capsule, BOX_SHAPE_PROXYTYPE, &direct);
    dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, capsule, &swapped);
    dispatcher.registerClosestPointsCreateFunc(capsule, BOX_SHAPE_PROXYTYPE, &directQuery);
    dispatcher.registerClosestPointsCreateFunc(BOX_SHAPE_PROXYTYPE, capsule, &swappedQuery);
  }
}

}  // namespace eng::detail
