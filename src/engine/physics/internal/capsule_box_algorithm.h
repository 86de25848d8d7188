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
#include "engine/physics/internal/manifold_points.h"

namespace eng::detail {

namespace capsule_box {

inline bool isIdentity(const btMatrix3x3& m) {
  // The identity's own bits (all four lanes of each row) answer at once; a
  // basis with a -0 or the like takes the comparison of values.
  static constexpr float kRows[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  if (std::memcmp(&m[0], kRows[0], sizeof kRows[0]) == 0 && std::memcmp(&m[1], kRows[1], sizeof kRows[1]) == 0 &&
      std::memcmp(&m[2], kRows[2], sizeof kRows[2]) == 0)
    return true;
  return m[0] == btVector3(1, 0, 0) && m[1] == btVector3(0, 1, 0) && m[2] == btVector3(0, 0, 1);
}

// a * b; for a part only set off from its body (b turns nothing) the basis
// is a's, not a matrix product of it with the identity.
inline btTransform shifted(const btTransform& a, const btTransform& b) {
  if (!isIdentity(b.getBasis())) return a * b;
  return btTransform(a.getBasis(), a(b.getOrigin()));
}

// The capsule behind a wrapper and its world pose: the shape itself, or the
// one part of a compound (a unit's capsule offset to stand on its feet).
inline bool capsuleOf(const btCollisionObjectWrapper* w, const btCapsuleShape*& cap, btTransform& pose) {
  const btCollisionShape* s = w->getCollisionShape();
  if (s->getShapeType() == CAPSULE_SHAPE_PROXYTYPE) {
    cap = static_cast<const btCapsuleShape*>(s);
    pose = w->getWorldTransform();
    return true;
  }
  if (s->getShapeType() != COMPOUND_SHAPE_PROXYTYPE) return false;
  const auto* c = static_cast<const btCompoundShape*>(s);
  if (c->getNumChildShapes() != 1 || c->getChildShape(0)->getShapeType() != CAPSULE_SHAPE_PROXYTYPE) return false;
  cap = static_cast<const btCapsuleShape*>(c->getChildShape(0));
  pose = shifted(w->getWorldTransform(), c->getChildTransform(0));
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
  btTransform capT;
  if (bullet_ || boxW->getCollisionShape()->getShapeType() != BOX_SHAPE_PROXYTYPE || !capsuleOf(capW, cap, capT)) {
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
