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

#include "engine/physics/capsule_box.h"

namespace eng::detail {

namespace capsule_box {

class CapsuleBoxAlgorithm : public btActivatingCollisionAlgorithm {
 public:
  CapsuleBoxAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
                      const btCollisionObjectWrapper* body1, bool swapped)
      : btActivatingCollisionAlgorithm(ci, body0, body1), swapped_(swapped) {}
  ~CapsuleBoxAlgorithm() override {
    if (ownManifold_ && manifold_) m_dispatcher->releaseManifold(manifold_);
  }

  void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                        const btDispatcherInfo& info, btManifoldResult* out) override;
  btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                 btManifoldResult*) override {
    return 1;
  }
  void getAllContactManifolds(btManifoldArray& manifolds) override {
    if (manifold_ && ownManifold_) manifolds.push_back(manifold_);
  }

  struct CreateFunc : btCollisionAlgorithmCreateFunc {
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                   const btCollisionObjectWrapper* body0,
                                                   const btCollisionObjectWrapper* body1) override {
      void* mem = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(CapsuleBoxAlgorithm));
      return new (mem) CapsuleBoxAlgorithm(ci, body0, body1, m_swapped);
    }
  };

 private:
  btPersistentManifold* manifold_ = nullptr;
  bool ownManifold_ = false;
  bool swapped_;  // body0 is the box
};

}  // namespace capsule_box

using capsule_box::CapsuleBoxAlgorithm;

inline void capsule_box::CapsuleBoxAlgorithm::processCollision(const btCollisionObjectWrapper* body0,
                                                               const btCollisionObjectWrapper* body1,
                                                               const btDispatcherInfo& info, btManifoldResult* out) {
  const btCollisionObjectWrapper* capW = swapped_ ? body1 : body0;
  const btCollisionObjectWrapper* boxW = swapped_ ? body0 : body1;
  if (!manifold_) {
    // Made on first use, as Bullet's convex algorithm does: capsule first.
    manifold_ = m_dispatcher->getNewManifold(capW->getCollisionObject(), boxW->getCollisionObject());
    ownManifold_ = true;
  }
  const auto* cap = static_cast<const btCapsuleShape*>(capW->getCollisionShape());
  const auto* box = static_cast<const btBoxShape*>(boxW->getCollisionShape());
  // Points go in as the manifold's second body (the box) sees them; the
  // result swaps them when the dispatcher's order is the other one.
  out->setPersistentManifold(manifold_);
  const btTransform& capT = capW->getWorldTransform();
  const btTransform& boxT = boxW->getWorldTransform();
  const btScalar reach = manifold_->getContactBreakingThreshold() + out->m_closestPointDistanceThreshold;

  const btTransform toBox = boxT.inverseTimes(capT);
  btVector3 axis(0, 0, 0);
  axis[cap->getUpAxis()] = cap->getHalfHeight();
  const btVector3 a = toBox(-axis), b = toBox(axis);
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
      out->addContactPoint(boxT.getBasis() * n, boxT(q + n * box->getMargin()), depth);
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
  if (ownManifold_ && manifold_->getNumContacts()) out->refreshContactPoints();
}

// Makes `dispatcher` use the capsule–box test for both orders of the pair,
// for the simulation and for queries.
inline void registerCapsuleBox(btCollisionDispatcher& dispatcher) {
  static CapsuleBoxAlgorithm::CreateFunc direct, swapped;
  swapped.m_swapped = true;
  dispatcher.registerCollisionCreateFunc(CAPSULE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &direct);
  dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE, &swapped);
  dispatcher.registerClosestPointsCreateFunc(CAPSULE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &direct);
  dispatcher.registerClosestPointsCreateFunc(BOX_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE, &swapped);
}

}  // namespace eng::detail
