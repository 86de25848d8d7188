#pragma once
// Engine-internal: the contact pass of two bodies that are each one convex
// part set off from the body's origin (a unit's capsule standing on its
// feet), for physics_core.cpp alone.
//
// Bullet's compound–compound algorithm keeps a hashed cache of child pairs,
// walks both compounds' trees with a stack it allocates on every call and
// sweeps its cache afterwards, all for what is here one pair of shapes. This
// does the same tests in the same order for the one pair: the tree test of
// the two leaves, the world-box test of the two parts, the part pair's own
// algorithm (the one Bullet's pass would make), the refresh of its points
// first and its removal when the parts' boxes part, so the contacts are
// Bullet's to the bit. Any other pair of compounds keeps Bullet's algorithm.
#ifndef GAME_ENGINE_INTERNAL
#error "engine-internal header: game code includes the public headers of this folder"
#endif

#include <btBulletCollisionCommon.h>

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionCreateFunc.h>

#include "engine/physics/internal/capsule_box_algorithm.h"

namespace eng::detail {

namespace single_parts {

// The compound behind a wrapper when it is one convex part in a tree.
inline const btCompoundShape* onePart(const btCollisionObjectWrapper* w) {
  const btCollisionShape* s = w->getCollisionShape();
  if (s->getShapeType() != COMPOUND_SHAPE_PROXYTYPE) return nullptr;
  const auto* c = static_cast<const btCompoundShape*>(s);
  if (c->getNumChildShapes() != 1 || !c->getChildShape(0)->isConvex()) return nullptr;
  const btDbvt* tree = c->getDynamicAabbTree();
  if (!tree || !tree->m_root || !tree->m_root->isleaf()) return nullptr;
  return c;
}

// Far more than rounding can move a box, far less than the contact threshold.
inline constexpr btScalar kBoxSlack = 0.001f;

class SinglePartsAlgorithm : public btActivatingCollisionAlgorithm {
 public:
  SinglePartsAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
                       const btCollisionObjectWrapper* body1)
      : btActivatingCollisionAlgorithm(ci, body0, body1) {
    revision0_ = static_cast<const btCompoundShape*>(body0->getCollisionShape())->getUpdateRevision();
    revision1_ = static_cast<const btCompoundShape*>(body1->getCollisionShape())->getUpdateRevision();
  }
  ~SinglePartsAlgorithm() override {
    dropPart();
    capsule_box::freeAlgorithm(m_dispatcher, bullet_);
  }

  void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                        const btDispatcherInfo& info, btManifoldResult* out) override;
  btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                 btManifoldResult*) override {
    return 1;
  }
  void getAllContactManifolds(btManifoldArray& manifolds) override {
    if (part_) part_->getAllContactManifolds(manifolds);
    if (bullet_) bullet_->getAllContactManifolds(manifolds);
  }

  struct CreateFunc : btCollisionAlgorithmCreateFunc {
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                   const btCollisionObjectWrapper* body0,
                                                   const btCollisionObjectWrapper* body1) override {
      if (!onePart(body0) || !onePart(body1))
        return capsule_box::bulletAlgorithm(ci.m_dispatcher1, false, body0, body1);
      void* mem = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(SinglePartsAlgorithm));
      return new (mem) SinglePartsAlgorithm(ci, body0, body1);
    }
  };

 private:
  // The tests once the bodies' boxes meet (kept apart from the quick
  // rejection above it, which most pairs take).
  void meet(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1, const btDispatcherInfo& info,
            btManifoldResult* out, const btCompoundShape* c0, const btCompoundShape* c1);
  void dropPart() {
    capsule_box::freeAlgorithm(m_dispatcher, part_);
    part_ = nullptr;
  }
  btCollisionAlgorithm* part_ = nullptr;  // the two parts' own algorithm, while their boxes meet
  int revision0_ = 0, revision1_ = 0;     // of the compounds it was made for
  btManifoldArray manifolds_;             // kept so that a pass allocates nothing
  // Bullet's algorithm, once a shape changed into one this pass does not take.
  btCollisionAlgorithm* bullet_ = nullptr;
};

}  // namespace single_parts

inline void single_parts::SinglePartsAlgorithm::processCollision(const btCollisionObjectWrapper* body0,
                                                                 const btCollisionObjectWrapper* body1,
                                                                 const btDispatcherInfo& info, btManifoldResult* out) {
  const btCompoundShape* c0 = bullet_ ? nullptr : onePart(body0);
  const btCompoundShape* c1 = c0 ? onePart(body1) : nullptr;
  if (!c1) {
    dropPart();
    if (!bullet_) bullet_ = capsule_box::bulletAlgorithm(m_dispatcher, false, body0, body1);
    bullet_->processCollision(body0, body1, info, out);
    return;
  }
  // A compound that changed since starts afresh, as in Bullet's pass.
  if (c0->getUpdateRevision() != revision0_ || c1->getUpdateRevision() != revision1_) {
    dropPart();
    revision0_ = c0->getUpdateRevision();
    revision1_ = c1->getUpdateRevision();
  }
  // Points kept from the last step are refreshed before anything is tested.
  if (part_) {
    manifolds_.resize(0);
    part_->getAllContactManifolds(manifolds_);
    for (int m = 0; m < manifolds_.size(); ++m) {
      if (!manifolds_[m]->getNumContacts()) continue;
      out->setPersistentManifold(manifolds_[m]);
      out->refreshContactPoints();
      out->setPersistentManifold(nullptr);
    }
    manifolds_.resize(0);
  }
  const btScalar threshold = out->m_closestPointDistanceThreshold;
  // The bodies' broadphase boxes hold their parts' boxes (and more: the
  // contact threshold, the step's motion). When they are apart by more than
  // any rounding, so are the parts' boxes: no test below could pass.
  const btBroadphaseProxy* proxy0 = body0->getCollisionObject()->getBroadphaseHandle();
  const btBroadphaseProxy* proxy1 = body1->getCollisionObject()->getBroadphaseHandle();
  if (threshold == 0 && proxy0 && proxy1) {
    const btVector3 slack(kBoxSlack, kBoxSlack, kBoxSlack);
    if (!TestAabbAgainstAabb2(proxy0->m_aabbMin - slack, proxy0->m_aabbMax + slack, proxy1->m_aabbMin,
                              proxy1->m_aabbMax)) {
      dropPart();
      return;
    }
  }
  meet(body0, body1, info, out, c0, c1);
}

[[gnu::noinline]] inline void single_parts::SinglePartsAlgorithm::meet(const btCollisionObjectWrapper* body0,
                                                                       const btCollisionObjectWrapper* body1,
                                                                       const btDispatcherInfo& info,
                                                                       btManifoldResult* out, const btCompoundShape* c0,
                                                                       const btCompoundShape* c1) {
  const btScalar threshold = out->m_closestPointDistanceThreshold;
  const btVector3 thresholdVec(threshold, threshold, threshold);
  const btCollisionShape* shape0 = c0->getChildShape(0);
  const btCollisionShape* shape1 = c1->getChildShape(0);
  // The parts' world poses, made only when a test needs them.
  btTransform pose0, pose1;
  bool posed = false;
  auto boxesMeet = [&] {
    if (!posed) {
      pose0 = body0->getWorldTransform() * c0->getChildTransform(0);
      pose1 = body1->getWorldTransform() * c1->getChildTransform(0);
      posed = true;
    }
    btVector3 min0, max0, min1, max1;
    shape0->getAabb(pose0, min0, max0);
    shape1->getAabb(pose1, min1, max1);
    min0 -= thresholdVec;
    max0 += thresholdVec;
    return TestAabbAgainstAabb2(min0, max0, min1, max1);
  };
  // The trees' test: the second leaf's box carried into the first body's frame.
  const btDbvtVolume& leaf0 = c0->getDynamicAabbTree()->m_root->volume;
  const btDbvtVolume& leaf1 = c1->getDynamicAabbTree()->m_root->volume;
  const btTransform xform = body0->getWorldTransform().inverse() * body1->getWorldTransform();
  btVector3 newMin, newMax;
  btTransformAabb(leaf1.Mins(), leaf1.Maxs(), 0.f, xform, newMin, newMax);
  newMin -= thresholdVec;
  newMax += thresholdVec;
  if (Intersect(leaf0, btDbvtVolume::FromMM(newMin, newMax)) && boxesMeet()) {
    btCollisionObjectWrapper part0(body0, shape0, body0->getCollisionObject(), pose0, -1, 0);
    btCollisionObjectWrapper part1(body1, shape1, body1->getCollisionObject(), pose1, -1, 0);
    btCollisionAlgorithm* algo;
    const bool query = threshold > 0;
    if (query)
      algo = m_dispatcher->findAlgorithm(&part0, &part1, nullptr, BT_CLOSEST_POINT_ALGORITHMS);
    else
      algo =
          part_ ? part_ : (part_ = m_dispatcher->findAlgorithm(&part0, &part1, nullptr, BT_CONTACT_POINT_ALGORITHMS));
    const btCollisionObjectWrapper* wrap0 = out->getBody0Wrap();
    const btCollisionObjectWrapper* wrap1 = out->getBody1Wrap();
    out->setBody0Wrap(&part0);
    out->setBody1Wrap(&part1);
    out->setShapeIdentifiersA(-1, 0);
    out->setShapeIdentifiersB(-1, 0);
    algo->processCollision(&part0, &part1, info, out);
    out->setBody0Wrap(wrap0);
    out->setBody1Wrap(wrap1);
    if (query) capsule_box::freeAlgorithm(m_dispatcher, algo);
  }
  // Parts whose boxes no longer meet lose their algorithm and its points.
  if (part_ && !boxesMeet()) dropPart();
}

// Makes `dispatcher` take two one-part compounds through this pass.
inline void registerSingleParts(btCollisionDispatcher& dispatcher) {
  static single_parts::SinglePartsAlgorithm::CreateFunc create;
  dispatcher.registerCollisionCreateFunc(COMPOUND_SHAPE_PROXYTYPE, COMPOUND_SHAPE_PROXYTYPE, &create);
}

}  // namespace eng::detail
