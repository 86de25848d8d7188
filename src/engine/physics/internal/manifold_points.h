#pragma once
// Engine-internal: Bullet's bookkeeping of a contact manifold's points, for
// a collision test that writes its points straight into its own manifold
// (internal/capsule_box_algorithm.h).
//
// Altered from Bullet 3.24's btManifoldResult::addContactPoint and
// btPersistentManifold::refreshContactPoints: the same operations in the
// same order, a point that replaces one written into the manifold in place
// instead of being built and copied, the default combiners inlined and the
// friction directions of the last normal kept. Only
// for Bullet's own result type and combiners with no contact callback set;
// anything else takes Bullet's functions. Bullet's notice:
/*
Bullet Continuous Collision Detection and Physics Library
Copyright (c) 2003-2006 Erwin Coumans  https://bulletphysics.org

This software is provided 'as-is', without any express or implied warranty.
In no event will the authors be held liable for any damages arising from the use of this software.
Permission is granted to anyone to use this software for any purpose,
including commercial applications, and to alter it and redistribute it freely,
subject to the following restrictions:

1. The origin of this software must not be misrepresented; you must not claim that you wrote the original software. If
you use this software in a product, an acknowledgment in the product documentation would be appreciated but is not
required.
2. Altered source versions must be plainly marked as such, and must not be misrepresented as being the original
software.
3. This notice may not be removed or altered from any source distribution.
*/
#ifndef GAME_ENGINE_INTERNAL
#error "engine-internal header: game code includes the public headers of this folder"
#endif

#include <btBulletCollisionCommon.h>

#include <bit>
#include <cstdint>
#include <typeinfo>

namespace eng::detail::manifold_points {

// The shape identifiers Bullet's result keeps to itself.
struct ResultIds : btManifoldResult {
  static constexpr int btManifoldResult::*partId0 = &ResultIds::m_partId0;
  static constexpr int btManifoldResult::*partId1 = &ResultIds::m_partId1;
  static constexpr int btManifoldResult::*index0 = &ResultIds::m_index0;
  static constexpr int btManifoldResult::*index1 = &ResultIds::m_index1;
};

// Whether points for `out` may be written here: it is Bullet's own result
// (not one that hears points itself), nobody listens to points being made,
// kept or dropped, and the surfaces combine as Bullet's defaults do.
inline bool direct(const btManifoldResult& out) {
  return typeid(out) == typeid(btManifoldResult) && !gContactAddedCallback && !gContactStartedCallback &&
         !gContactProcessedCallback && !gContactDestroyedCallback && !gContactEndedCallback &&
         gCalculateCombinedFrictionCallback == &btManifoldResult::calculateCombinedFriction &&
         gCalculateCombinedRestitutionCallback == &btManifoldResult::calculateCombinedRestitution &&
         gCalculateCombinedRollingFrictionCallback == &btManifoldResult::calculateCombinedRollingFriction &&
         gCalculateCombinedSpinningFrictionCallback == &btManifoldResult::calculateCombinedSpinningFriction &&
         gCalculateCombinedContactDampingCallback == &btManifoldResult::calculateCombinedContactDamping &&
         gCalculateCombinedContactStiffnessCallback == &btManifoldResult::calculateCombinedContactStiffness;
}

inline bool sameBits(const btVector3& a, const btVector3& b) {
  for (int i = 0; i < 4; ++i)
    if (std::bit_cast<uint32_t>(a.m_floats[i]) != std::bit_cast<uint32_t>(b.m_floats[i])) return false;
  return true;
}

// btPlaneSpace1 of the last normal asked for.
struct FrictionDirections {
  bool valid = false;
  btVector3 normal, dir1, dir2;
  void of(const btVector3& n, btVector3& d1, btVector3& d2) {
    if (!valid || !sameBits(n, normal)) {
      // As Bullet's point: both start as (0, 0, 0) and get x, y, z.
      dir1.setValue(0, 0, 0);
      dir2.setValue(0, 0, 0);
      btPlaneSpace1(n, dir1, dir2);
      normal = n;
      valid = true;
    }
    d1 = dir1;
    d2 = dir2;
  }
};

inline btScalar clampFriction(btScalar friction) {
  const btScalar MAX_FRICTION = btScalar(10.);
  if (friction < -MAX_FRICTION) friction = -MAX_FRICTION;
  if (friction > MAX_FRICTION) friction = MAX_FRICTION;
  return friction;
}

// What Bullet's default combiners make of two objects' materials for a new
// point, with the stiffness and damping when either object asks for them.
struct Mix {
  btScalar friction, restitution, rolling, spinning;
  int flags = 0;  // BT_CONTACT_FLAG_CONTACT_STIFFNESS_DAMPING, BT_CONTACT_FLAG_FRICTION_ANCHOR
  btScalar damping1 = 0, stiffness1 = 0;
};
inline Mix mixOf(const btCollisionObject* ob0, const btCollisionObject* ob1) {
  Mix m;
  m.friction = clampFriction(ob0->getFriction() * ob1->getFriction());
  m.restitution = ob0->getRestitution() * ob1->getRestitution();
  m.rolling =
      clampFriction(ob0->getRollingFriction() * ob1->getFriction() + ob1->getRollingFriction() * ob0->getFriction());
  m.spinning =
      clampFriction(ob0->getSpinningFriction() * ob1->getFriction() + ob1->getSpinningFriction() * ob0->getFriction());
  const int both = ob0->getCollisionFlags() | ob1->getCollisionFlags();
  if (both & btCollisionObject::CF_HAS_CONTACT_STIFFNESS_DAMPING) {
    m.damping1 = btManifoldResult::calculateCombinedContactDamping(ob0, ob1);
    m.stiffness1 = btManifoldResult::calculateCombinedContactStiffness(ob0, ob1);
    m.flags |= BT_CONTACT_FLAG_CONTACT_STIFFNESS_DAMPING;
  }
  if (both & btCollisionObject::CF_HAS_FRICTION_ANCHOR) m.flags |= BT_CONTACT_FLAG_FRICTION_ANCHOR;
  return m;
}

// The fields addContactPoint gives the point it makes for `out`, but the
// friction directions (the caller's): set on a new point, or on the point
// it replaces in place (btPersistentManifold::replaceContactPoint, which
// keeps the user data, impulses, last right-hand side and lifetime).
inline void setFields(btManifoldPoint& pt, const btManifoldResult& out, bool isSwapped, const btVector3& localA,
                      const btVector3& localB, const btVector3& pointA, const btVector3& pointB,
                      const btVector3& normalOnB, btScalar depth, const Mix& mix) {
  const int p0 = out.*ResultIds::partId0, p1 = out.*ResultIds::partId1;
  const int i0 = out.*ResultIds::index0, i1 = out.*ResultIds::index1;
  pt.m_localPointA = localA;
  pt.m_localPointB = localB;
  pt.m_positionWorldOnA = pointA;
  pt.m_positionWorldOnB = pointB;
  pt.m_normalWorldOnB = normalOnB;
  pt.m_distance1 = depth;
  pt.m_combinedFriction = mix.friction;
  pt.m_combinedRollingFriction = mix.rolling;
  pt.m_combinedSpinningFriction = mix.spinning;
  pt.m_combinedRestitution = mix.restitution;
  pt.m_partId0 = isSwapped ? p1 : p0;
  pt.m_partId1 = isSwapped ? p0 : p1;
  pt.m_index0 = isSwapped ? i1 : i0;
  pt.m_index1 = isSwapped ? i0 : i1;
  pt.m_contactPointFlags = mix.flags;
  pt.m_contactMotion1 = 0;
  pt.m_contactMotion2 = 0;
  pt.m_contactCFM = 0;
  pt.m_contactERP = 0;
  // Stiffness and damping share their places with the CFM and ERP.
  if (mix.flags & BT_CONTACT_FLAG_CONTACT_STIFFNESS_DAMPING) {
    pt.m_combinedContactDamping1 = mix.damping1;
    pt.m_combinedContactStiffness1 = mix.stiffness1;
  }
  pt.m_frictionCFM = 0;
}

// btManifoldResult::addContactPoint for `out` (direct(out)) and its manifold
// `m`, whose contact breaking threshold is `breaking`.
inline void add(btManifoldResult& out, btPersistentManifold& m, btScalar breaking, FrictionDirections& directions,
                const btVector3& normalOnBInWorld, const btVector3& pointInWorld, btScalar depth) {
  if (depth > breaking) return;
  const btCollisionObject* ob0 = out.getBody0Wrap()->getCollisionObject();
  const btCollisionObject* ob1 = out.getBody1Wrap()->getCollisionObject();
  const bool isSwapped = m.getBody0() != ob0;
  const btVector3 pointA = pointInWorld + normalOnBInWorld * depth;
  btVector3 localA, localB;
  if (isSwapped) {
    localA = ob1->getWorldTransform().invXform(pointA);
    localB = ob0->getWorldTransform().invXform(pointInWorld);
  } else {
    localA = ob0->getWorldTransform().invXform(pointA);
    localB = ob1->getWorldTransform().invXform(pointInWorld);
  }

  // btPersistentManifold::getCacheEntry.
  btScalar shortestDist = breaking * breaking;
  const int size = m.getNumContacts();
  int insertIndex = -1;
  for (int i = 0; i < size; i++) {
    const btVector3 diffA = m.getContactPoint(i).m_localPointA - localA;
    const btScalar distToManiPoint = diffA.dot(diffA);
    if (distToManiPoint < shortestDist) {
      shortestDist = distToManiPoint;
      insertIndex = i;
    }
  }

  const Mix mix = mixOf(ob0, ob1);
  btVector3 dir1, dir2;
  directions.of(normalOnBInWorld, dir1, dir2);

  // A new point, or one replacing an anchor that may stay: Bullet's own way.
  if (insertIndex < 0 || (mix.flags & BT_CONTACT_FLAG_FRICTION_ANCHOR)) {
    btManifoldPoint newPt(localA, localB, normalOnBInWorld, depth);
    setFields(newPt, out, isSwapped, localA, localB, pointA, pointInWorld, normalOnBInWorld, depth, mix);
    newPt.m_lateralFrictionDir1 = dir1;
    newPt.m_lateralFrictionDir2 = dir2;
    if (insertIndex >= 0)
      m.replaceContactPoint(newPt, insertIndex);
    else
      m.addManifoldPoint(newPt);
    return;
  }

  // Replaced in place: no copy of the point.
  btManifoldPoint& pt = m.getContactPoint(insertIndex);
  setFields(pt, out, isSwapped, localA, localB, pointA, pointInWorld, normalOnBInWorld, depth, mix);
  pt.m_lateralFrictionDir1 = dir1;
  pt.m_lateralFrictionDir2 = dir2;
}

// btManifoldResult::refreshContactPoints for `out` (direct(out)) and its
// manifold `m`, whose contact breaking threshold is `breaking`.
inline void refresh(const btManifoldResult& out, btPersistentManifold& m, btScalar breaking) {
  if (!m.getNumContacts()) return;
  const btCollisionObject* ob0 = out.getBody0Wrap()->getCollisionObject();
  const btCollisionObject* ob1 = out.getBody1Wrap()->getCollisionObject();
  const bool isSwapped = m.getBody0() != ob0;
  const btTransform& trA = (isSwapped ? ob1 : ob0)->getWorldTransform();
  const btTransform& trB = (isSwapped ? ob0 : ob1)->getWorldTransform();
  for (int i = m.getNumContacts() - 1; i >= 0; i--) {
    btManifoldPoint& manifoldPoint = m.getContactPoint(i);
    manifoldPoint.m_positionWorldOnA = trA(manifoldPoint.m_localPointA);
    manifoldPoint.m_positionWorldOnB = trB(manifoldPoint.m_localPointB);
    manifoldPoint.m_distance1 =
        (manifoldPoint.m_positionWorldOnA - manifoldPoint.m_positionWorldOnB).dot(manifoldPoint.m_normalWorldOnB);
    manifoldPoint.m_lifeTime++;
  }
  for (int i = m.getNumContacts() - 1; i >= 0; i--) {
    btManifoldPoint& manifoldPoint = m.getContactPoint(i);
    if (!(manifoldPoint.m_distance1 <= breaking)) {
      m.removeContactPoint(i);
      continue;
    }
    const btVector3 projectedPoint =
        manifoldPoint.m_positionWorldOnA - manifoldPoint.m_normalWorldOnB * manifoldPoint.m_distance1;
    const btVector3 projectedDifference = manifoldPoint.m_positionWorldOnB - projectedPoint;
    const btScalar distance2d = projectedDifference.dot(projectedDifference);
    if (distance2d > breaking * breaking) m.removeContactPoint(i);
  }
}

}  // namespace eng::detail::manifold_points
