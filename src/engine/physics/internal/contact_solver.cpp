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
// ALTERED SOURCE: the contact set-up, row solving and write-back of Bullet
// 3.24's btSequentialImpulseConstraintSolver.cpp, rewritten by this game's
// developers for contacts between bodies that cannot turn. It is not the
// original software.
//
// Why the results are Bullet's bit for bit. A body "cannot turn" here when
// its angular factor is zero, its linear factor one, its inverse mass finite
// and not zero, and its world inverse inertia (kInertiaBound) and solver
// velocities (kSpeedBound) are bounded; the fixed body is Bullet's stand-in
// for every static object. A manifold between such bodies (or one and the
// fixed body) is ours when, for each of its points, the offsets from the
// moving bodies are bounded (kReach), the normal is near a unit, the
// warm-start impulse is finite and the jacobians are finite and positive,
// and neither object has anisotropic friction. Then:
// - Every axis Bullet builds rows on (the normal, a friction direction that
//   is a normalised finite vector or btPlaneSpace1 of a near-unit normal) is
//   bounded, so I⁻¹ (r × n) is finite and Bullet's angular component,
//   (I⁻¹ (r × n)) · 0, is a signed zero in each axis; the angular term of an
//   impulse denominator, n · (a × r), is a signed zero too, and inverse mass
//   + ±0 is the inverse mass (not zero): the denominator is the sum of the
//   inverse masses.
// - Every impulse Bullet adds to such a body's delta angular and turn
//   velocity is that zero times (impulse · 0): a signed zero as long as the
//   impulse is finite. Both start at +0, and +0 + ±0 = +0, so they stay +0
//   for the whole solve; Bullet's angular dot product in a row,
//   (r × n) · (+0, +0, +0), is then the same signed zero in every iteration:
//   it is computed once here (Row::z1, z2) and added where Bullet adds it.
// - A linear factor of one multiplies by one, exactly.
// - The fixed body's side of a row is zero in Bullet (normal and cross
//   product set to zero) and its velocity stays zero: its dot product is +0,
//   and with a positive finite jacobian d - (+0 · j) = d - (+0) = d whatever
//   d is, so that side is left out.
// - Without restitution (a combined restitution of zero) Bullet's
//   restitution term is 0 for any finite relative velocity, which the
//   bounds make certain.
// - btPlaneSpace1 of the same normal bits gives the same bits (a floor's
//   normal is the same for every unit), so its last answer is kept.
// - Everything else is Bullet's arithmetic in Bullet's order, including the
//   residual that ends the iterations early (computed in double, as Bullet's).
// The one premise left to the iterations, finite impulses, is checked at the
// end: a non-finite impulse leaves every axis of a moving body's delta (or
// push) velocity non-finite for good, so when all are finite every impulse
// was; otherwise nothing has been written back and Bullet solves the group
// again from the start, as if it had been Bullet's alone.
//
// Rows of any other body (turning, kinematic), the torsional rows of
// rolling friction and the solver modes not listed in ownGroup are Bullet's
// own set-up and row functions, at their place in the same order.

#include "engine/physics/internal/contact_solver.h"
#include "engine/physics/internal/lanes.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

// Bullet's count of split-impulse rows solved (btSequentialImpulseConstraintSolver.cpp).
extern int gNumSplitImpulseRecoveries;

namespace eng::detail {

namespace {

// The scalar single-precision build alone: SIMD vectors add in other orders,
// and a compiler that may fuse multiplies and adds would not round as Bullet
// (compiled with -ffp-contract=off) does.
#if defined(BT_USE_SSE) || defined(BT_USE_NEON) || defined(BT_USE_DOUBLE_PRECISION) || defined(__FMA__) || \
    defined(__FP_FAST_FMAF)
constexpr bool kOwnPath = false;
#else
constexpr bool kOwnPath = true;
#endif

// Bounds that keep every product left out finite, with room to spare: the
// axes are within 1.3 of zero in each component, so
// |I⁻¹ (r × n)| <= 3 · 1e12 · (2 · 1e12 · 1.3) < 1e25, and a velocity at a
// point, (v + f) + (w + t) × r, stays below 1e25 and the friction direction
// made from it finite.
constexpr btScalar kInertiaBound = 1e12f;
constexpr btScalar kReach = 1e12f;
constexpr btScalar kSpeedBound = 1e12f;

// The three axes' magnitudes within the bound (false for NaN too); no
// branches, for the many checks made together.
inline bool within(const btVector3& v, btScalar bound) {
  const int x = std::fabs(v.x()) <= bound, y = std::fabs(v.y()) <= bound, z = std::fabs(v.z()) <= bound;
  return (x & y & z) != 0;
}

bool zeroAxes(const btVector3& v) { return v.x() == 0 && v.y() == 0 && v.z() == 0; }

// What ownGroup looks for: a manifold whose bodies are each fixed or cannot turn.
bool fixedOrUnturning(const btCollisionObject* o) {
  const btRigidBody* rb = btRigidBody::upcast(o);
  if (!rb) return true;
  if (rb->isKinematicObject()) return false;
  return rb->getInvMass() == 0 || zeroAxes(rb->getAngularFactor());
}

const btVector3 kZero(0, 0, 0);

// What a row holds of its moving sides: Bullet's normal of the side, that
// times the body's inverse mass, and the angular term (a signed zero). With
// one moving side it is side 1, whichever of Bullet's two it is.
template <bool kMovingA, bool kMovingB, class R>
[[gnu::always_inline]] inline void setSides(R& r, const btVector3& normal1, const btVector3& normal2,
                                            const btVector3& relposCross1, const btVector3& relposCross2,
                                            const btSolverBody& bodyA, const btSolverBody& bodyB) {
  if constexpr (kMovingA) {
    r.n1 = normal1;
    r.lin1 = normal1 * bodyA.internalGetInvMass();
    r.z1 = relposCross1.dot(kZero);
    if constexpr (kMovingB) {
      r.n2 = normal2;
      r.lin2 = normal2 * bodyB.internalGetInvMass();
      r.z2 = relposCross2.dot(kZero);
    }
  } else {
    r.n1 = normal2;
    r.lin1 = normal2 * bodyB.internalGetInvMass();
    r.z1 = relposCross2.dot(kZero);
  }
}

// A contact row's right-hand side as Bullet sets it up: the penetration
// pushes through the velocity error, or apart from it when split impulses
// take what stays inside the threshold.
template <class R>
[[gnu::always_inline]] inline void setRhs(R& c, btScalar penetration, btScalar velocityError, btScalar erp,
                                          btScalar invTimeStep, btScalar jacDiagABInv,
                                          const btContactSolverInfo& info) {
  btScalar positionalError = 0.f;
  if (penetration > 0) {
    positionalError = 0;
    velocityError -= penetration * invTimeStep;
  } else {
    positionalError = -penetration * erp * invTimeStep;
  }
  const btScalar penetrationImpulse = positionalError * jacDiagABInv;
  const btScalar velocityImpulse = velocityError * jacDiagABInv;
  if (!info.m_splitImpulse || (penetration > info.m_splitImpulsePenetrationThreshold)) {
    c.rhs = penetrationImpulse + velocityImpulse;
    c.rhsPenetration = 0.f;
  } else {
    c.rhs = velocityImpulse;
    c.rhsPenetration = penetrationImpulse;
  }
}

// getOrInitSolverBody's test for an object Bullet's one fixed body stands for.
bool fixedObject(const btCollisionObject& o) {
  const btRigidBody* rb = btRigidBody::upcast(&o);
  return !(rb && (rb->getInvMass() || rb->isKinematicObject()));
}

using lanes::sameBits;

}  // namespace

// gResolveSingleConstraintRowLowerLimit_scalar_reference (kUpperLimit
// false), gResolveSingleConstraintRowGeneric_scalar_reference (true) and
// gResolveSplitPenetrationImpulse_scalar_reference (kPush; the caller skips
// rows without a penetration impulse), with the angular terms replaced by
// their zeros z1 and z2 (a turn velocity stays +0 like a delta angular
// velocity), the products with a linear factor of one left out, and the
// fixed body's side left out: Bullet subtracts its +0 dot product times a
// positive jacobian, +0, which leaves any value as it is.
template <bool kUpperLimit, bool kPush>
[[gnu::always_inline]] inline btScalar ContactSolver::solveRow(char* bodies, Row& c, btScalar lowerLimit,
                                                               btScalar upperLimit) {
  auto velocity = [bodies](ptrdiff_t at) -> btVector3& {
    btSolverBody& b = *reinterpret_cast<btSolverBody*>(bodies + at);
    if constexpr (kPush)
      return b.internalGetPushVelocity();
    else
      return b.internalGetDeltaLinearVelocity();
  };
  float& applied = kPush ? c.appliedPushImpulse : c.appliedImpulse;
  btScalar deltaImpulse = (kPush ? c.rhsPenetration : c.rhs) - btScalar(applied) * c.cfm;
  btVector3& v1 = velocity(c.body1);
  const btScalar deltaVel1Dotn = c.n1.dot(v1) + c.z1;
  deltaImpulse -= deltaVel1Dotn * c.jacDiagABInv;
  auto clamp = [&] {
    const btScalar sum = btScalar(applied) + deltaImpulse;
    if (sum < lowerLimit) {
      deltaImpulse = lowerLimit - applied;
      applied = lowerLimit;
    } else if (kUpperLimit && sum > upperLimit) {
      deltaImpulse = upperLimit - applied;
      applied = upperLimit;
    } else {
      applied = sum;
    }
  };
  // One branch for each kind of row, not one for each use of side 2.
  if (c.body2 >= 0) {
    btVector3& v2 = velocity(c.body2);
    const btScalar deltaVel2Dotn = c.n2.dot(v2) + c.z2;
    deltaImpulse -= deltaVel2Dotn * c.jacDiagABInv;
    clamp();
    v1 += c.lin1 * deltaImpulse;
    v2 += c.lin2 * deltaImpulse;
  } else {
    clamp();
    v1 += c.lin1 * deltaImpulse;
  }
  return deltaImpulse * c.residualScale;
}

void ContactSolver::Rows::grow() {
  rows.resize(std::max<size_t>(16, rows.size() * 2));
  capacity = static_cast<int>(rows.size());
}

bool ContactSolver::ownGroup(btPersistentManifold** manifolds, int numManifolds, int numConstraints,
                             const btContactSolverInfo& info) const {
  if (!kOwnPath || numConstraints != 0) return false;
  // Warm starting, rows in order, one friction direction from the velocity:
  // Bullet's defaults. SOLVER_SIMD selects nothing in the scalar build.
  const int known = SOLVER_USE_WARMSTARTING | SOLVER_SIMD;
  if ((info.m_solverMode & ~known) != 0 || !(info.m_solverMode & SOLVER_USE_WARMSTARTING)) return false;
  for (int i = 0; i < numManifolds; ++i)
    if (fixedOrUnturning(manifolds[i]->getBody0()) && fixedOrUnturning(manifolds[i]->getBody1())) return true;
  return false;
}

btScalar ContactSolver::solveGroup(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
                                   int numManifolds, btTypedConstraint** constraints, int numConstraints,
                                   const btContactSolverInfo& info, btIDebugDraw* debugDrawer,
                                   btDispatcher* dispatcher) {
  if (!ownGroup(manifolds, numManifolds, numConstraints, info)) {
    ++counts_.bulletGroups;
    return btSequentialImpulseConstraintSolver::solveGroup(bodies, numBodies, manifolds, numManifolds, constraints,
                                                           numConstraints, info, debugDrawer, dispatcher);
  }
  BT_PROFILE("solveGroup");
  ++counts_.groups;
  {
    // solveGroupCacheFriendlySetup without joints.
    m_fixedBodyId = -1;
    BT_PROFILE("solveGroupCacheFriendlySetup");
    if (info.m_solverMode != m_cachedSolverMode) {
      setupSolverFunctions(!!(info.m_solverMode & SOLVER_SIMD));
      m_cachedSolverMode = info.m_solverMode;
    }
    m_maxOverrideNumSolverIterations = 0;
    convertBodiesHere(bodies, numBodies, info);
    m_tmpConstraintSizesPool.resizeNoInitialize(0);
    m_tmpSolverNonContactConstraintPool.resizeNoInitialize(0);
    contacts_.size = 0;
    frictions_.size = 0;
    bulletRows_ = 0;
    invTimeStep_ = btScalar(1) / info.m_timeStep;
    defaultCfm_ = info.m_globalCfm * invTimeStep_;
    for (int i = 0; i < numManifolds; ++i) {
      // The manifolds were last touched by the narrow phase: the next ones'
      // first point and bodies are fetched while this one is converted.
      if (i + 2 < numManifolds) {
        const btPersistentManifold* next = manifolds[i + 2];
        for (int line = 0; line < 256; line += 64) __builtin_prefetch(reinterpret_cast<const char*>(next) + line);
        __builtin_prefetch(&next->m_companionIdA);
      }
      convertManifold(manifolds[i], info);
    }
  }

  // Bullet's rows among ours count their split-impulse rows as they go.
  const btSolverAnalyticsData analytics = m_analyticsData;
  const int recoveries = gNumSplitImpulseRecoveries;
  splitRecoveries_ = 0;
  {
    // solveGroupCacheFriendlyIterations.
    BT_PROFILE("solveGroupCacheFriendlyIterations");
    if (info.m_splitImpulse) splitIterations(info);
    const int maxIterations = m_maxOverrideNumSolverIterations > info.m_numIterations ? m_maxOverrideNumSolverIterations
                                                                                      : info.m_numIterations;
    for (int iteration = 0; iteration < maxIterations; iteration++) {
      m_leastSquaresResidual = iterate(iteration, info);
      if (m_leastSquaresResidual <= info.m_leastSquaresResidualThreshold || (iteration >= (maxIterations - 1))) {
        m_analyticsData.m_numSolverCalls++;
        m_analyticsData.m_numIterationsUsed = iteration + 1;
        m_analyticsData.m_islandId = -2;
        if (numBodies > 0) m_analyticsData.m_islandId = bodies[0]->getCompanionId();
        m_analyticsData.m_numBodies = numBodies;
        m_analyticsData.m_numContactManifolds = numManifolds;
        m_analyticsData.m_remainingLeastSquaresResidual = m_leastSquaresResidual;
        break;
      }
    }
  }

  if (!allFinite()) {
    // Nothing is written back yet: Bullet solves the group from the start.
    for (int i = 0; i < m_tmpSolverBodyPool.size(); ++i)
      if (btRigidBody* rb = m_tmpSolverBodyPool[i].m_originalBody) rb->setCompanionId(-1);
    clearPools();
    m_analyticsData = analytics;
    gNumSplitImpulseRecoveries = recoveries;
    ++counts_.redone;
    return btSequentialImpulseConstraintSolver::solveGroup(bodies, numBodies, manifolds, numManifolds, constraints,
                                                           numConstraints, info, debugDrawer, dispatcher);
  }
  gNumSplitImpulseRecoveries += static_cast<int>(splitRecoveries_);
  finish(info);
  return 0.f;
}

void ContactSolver::convertBodiesHere(btCollisionObject** bodies, int numBodies, const btContactSolverInfo& info) {
  // convertBodies, each solver body initialised in place instead of over a
  // copy of an empty one, and classified while it is at hand.
  BT_PROFILE("convertBodies");
  for (int i = 0; i < numBodies; i++) bodies[i]->setCompanionId(-1);
#if BT_THREADSAFE
  m_kinematicBodyUniqueIdToSolverBodyTable.resize(0);
#endif
  m_tmpSolverBodyPool.reserve(numBodies + 1);
  m_tmpSolverBodyPool.resizeNoInitialize(0);
  classified_ = 0;
  if (static_cast<int>(kinds_.size()) < numBodies + 1) kinds_.resize(static_cast<size_t>(numBodies) + 1);
  const btScalar timeStep = info.m_timeStep;
  for (int i = 0; i < numBodies; i++) {
    btCollisionObject& o = *bodies[i];
    btRigidBody* body = btRigidBody::upcast(&o);
    int bodyId;
    if (body && !body->isStaticOrKinematicObject() && body->getInvMass() && o.getCompanionId() < 0) {
      // What getOrInitSolverBody does for a dynamic body, with initSolverBody.
      bodyId = m_tmpSolverBodyPool.size();
      m_tmpSolverBodyPool.resizeNoInitialize(bodyId + 1);
      btSolverBody* solverBody = &m_tmpSolverBodyPool[bodyId];
      btRigidBody* rb = body;
      solverBody->internalGetDeltaLinearVelocity().setValue(0.f, 0.f, 0.f);
      solverBody->internalGetDeltaAngularVelocity().setValue(0.f, 0.f, 0.f);
      solverBody->internalGetPushVelocity().setValue(0.f, 0.f, 0.f);
      solverBody->internalGetTurnVelocity().setValue(0.f, 0.f, 0.f);
      // m_worldTransform is not copied: finish reads the body's own, the same bits (nothing moves a body while its
      // group is solved, and only the write-back reads it).
      solverBody->internalSetInvMass(btVector3(rb->getInvMass(), rb->getInvMass(), rb->getInvMass()) *
                                     rb->getLinearFactor());
      solverBody->m_originalBody = rb;
      solverBody->m_angularFactor = rb->getAngularFactor();
      solverBody->m_linearFactor = rb->getLinearFactor();
      solverBody->m_linearVelocity = rb->getLinearVelocity();
      solverBody->m_angularVelocity = rb->getAngularVelocity();
      solverBody->m_externalForceImpulse = rb->getTotalForce() * rb->getInvMass() * timeStep;
      solverBody->m_externalTorqueImpulse = rb->getTotalTorque() * rb->getInvInertiaTensorWorld() * timeStep;
      o.setCompanionId(bodyId);
    } else {
      bodyId = getOrInitSolverBody(o, timeStep);
    }
    if (body && body->getInvMass()) {
      btSolverBody& solverBody = m_tmpSolverBodyPool[bodyId];
      btVector3 gyroForce(0, 0, 0);
      if (body->getFlags() & BT_ENABLE_GYROSCOPIC_FORCE_EXPLICIT) {
        gyroForce = body->computeGyroscopicForceExplicit(info.m_maxGyroscopicForce);
        solverBody.m_externalTorqueImpulse -= gyroForce * body->getInvInertiaTensorWorld() * info.m_timeStep;
      }
      if (body->getFlags() & BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_WORLD) {
        gyroForce = body->computeGyroscopicImpulseImplicit_World(info.m_timeStep);
        solverBody.m_externalTorqueImpulse += gyroForce;
      }
      if (body->getFlags() & BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY) {
        gyroForce = body->computeGyroscopicImpulseImplicit_Body(info.m_timeStep);
        solverBody.m_externalTorqueImpulse += gyroForce;
      }
    }
    // Bodies are added in order (the fixed body, if made here, before this one).
    if (bodyId == classified_ && bodyId + 1 == m_tmpSolverBodyPool.size()) {
      kinds_[bodyId] = kindOf(m_tmpSolverBodyPool[bodyId]);
      classified_ = bodyId + 1;
    } else {
      classifyNewBodies();
    }
  }
}

inline ContactSolver::Kind ContactSolver::kindOf(const btSolverBody& s) {
  const btRigidBody* rb = s.m_originalBody;
  if (!rb) return Kind::Fixed;
  // Every test on the bits of the first three floats of each vector, four
  // lanes at a time, folded into one answer: a linear factor of exactly
  // one, an angular factor of ±0 (== 0), and the magnitudes of the
  // velocities, impulses and world inverse inertia within the bound (a
  // NaN's are above infinity's).
  static_assert(kSpeedBound == kInertiaBound, "one bound for both");
  using lanes::Bits;
  using lanes::bits;
  const int32_t m = 0x7fffffff, limit = std::bit_cast<int32_t>(kSpeedBound), one = std::bit_cast<int32_t>(1.f);
  const Bits magnitude = {m, m, m, 0}, lanes = {-1, -1, -1, 0}, ones = {one, one, one, 0};
  const btMatrix3x3& inertia = rb->getInvInertiaTensorWorld();
  const Bits bad = ((bits(rb->getLinearFactor()) & lanes) != ones) | ((bits(rb->getAngularFactor()) & magnitude) != 0) |
                   ((bits(s.m_linearVelocity) & magnitude) > limit) |
                   ((bits(s.m_angularVelocity) & magnitude) > limit) |
                   ((bits(s.m_externalForceImpulse) & magnitude) > limit) |
                   ((bits(s.m_externalTorqueImpulse) & magnitude) > limit) | ((bits(inertia[0]) & magnitude) > limit) |
                   ((bits(inertia[1]) & magnitude) > limit) | ((bits(inertia[2]) & magnitude) > limit);
  const btScalar invMass = rb->getInvMass();
  if (lanes::any(bad) || rb->isKinematicObject() || !(invMass != 0 && std::isfinite(invMass))) return Kind::Other;
  return Kind::Unturning;
}

void ContactSolver::classifyFrom() {
  const int size = m_tmpSolverBodyPool.size();
  if (static_cast<int>(kinds_.size()) < size) kinds_.resize(static_cast<size_t>(size) * 2);
  for (; classified_ < size; ++classified_) kinds_[classified_] = kindOf(m_tmpSolverBodyPool[classified_]);
}

[[gnu::always_inline]] inline int ContactSolver::solverBodyOf(btCollisionObject& o, btScalar dt) {
#if !BT_THREADSAFE
  // getOrInitSolverBody's answer for a body it has converted, and for Bullet's fixed body once it is made.
  if (o.getCompanionId() >= 0) return o.getCompanionId();
  if (m_fixedBodyId >= 0 && fixedObject(o)) return m_fixedBodyId;
#endif
  const int id = getOrInitSolverBody(o, dt);
  classifyNewBodies();
  return id;
}

void ContactSolver::convertManifold(btPersistentManifold* manifold, const btContactSolverInfo& info) {
  btCollisionObject* colObj0 = const_cast<btCollisionObject*>(manifold->getBody0());
  btCollisionObject* colObj1 = const_cast<btCollisionObject*>(manifold->getBody1());
  const int idA = solverBodyOf(*colObj0, info.m_timeStep);
  const int idB = solverBodyOf(*colObj1, info.m_timeStep);
  // Bullet's: no response between two static objects.
  if (m_tmpSolverBodyPool[idA].m_invMass.fuzzyZero() && m_tmpSolverBodyPool[idB].m_invMass.fuzzyZero()) return;
  const Kind a = kinds_[idA], b = kinds_[idB];
  if (a == Kind::Unturning && b == Kind::Unturning) {
    if (convertOwn<true, true>(manifold, idA, idB, info)) return;
  } else if (a == Kind::Unturning && b == Kind::Fixed) {
    if (convertOwn<true, false>(manifold, idA, idB, info)) return;
  } else if (a == Kind::Fixed && b == Kind::Unturning) {
    if (convertOwn<false, true>(manifold, idA, idB, info)) return;
  }
  convertBullets(manifold, info);
}

void ContactSolver::convertBullets(btPersistentManifold* manifold, const btContactSolverInfo& info) {
  const int contacts = m_tmpSolverContactConstraintPool.size();
  const int frictions = m_tmpSolverContactFrictionConstraintPool.size();
  convertContact(manifold, info);
  classifyNewBodies();
  for (int i = contacts; i < m_tmpSolverContactConstraintPool.size(); ++i) contacts_.add().bullet = i;
  for (int i = frictions; i < m_tmpSolverContactFrictionConstraintPool.size(); ++i) frictions_.add().bullet = i;
  bulletRows_ +=
      m_tmpSolverContactConstraintPool.size() - contacts + m_tmpSolverContactFrictionConstraintPool.size() - frictions;
}

template <bool kMovingA, bool kMovingB>
bool ContactSolver::convertOwn(btPersistentManifold* manifold, int idA, int idB, const btContactSolverInfo& info) {
  btCollisionObject* colObj0 = const_cast<btCollisionObject*>(manifold->getBody0());
  btCollisionObject* colObj1 = const_cast<btCollisionObject*>(manifold->getBody1());
  // Anisotropic friction turns the friction direction away from the unit the bounds rely on.
  if (colObj0->hasAnisotropicFriction(btCollisionObject::CF_ANISOTROPIC_FRICTION) ||
      colObj1->hasAnisotropicFriction(btCollisionObject::CF_ANISOTROPIC_FRICTION))
    return false;
  btSolverBody& bodyA = m_tmpSolverBodyPool[idA];
  btSolverBody& bodyB = m_tmpSolverBodyPool[idB];
  // The fixed body's side is known: its zeros fold away.
  btRigidBody* rb0 = kMovingA ? bodyA.m_originalBody : nullptr;
  btRigidBody* rb1 = kMovingB ? bodyB.m_originalBody : nullptr;
  const btVector3& originA = colObj0->getWorldTransform().getOrigin();
  const btVector3& originB = colObj1->getWorldTransform().getOrigin();
  const btScalar relaxation = info.m_sor;
  const btScalar invTimeStep = invTimeStep_;
  // The angular terms of the denominators are zero (see the top): what is
  // left of Bullet's denom0 and denom1.
  const btScalar denom0 = kMovingA ? rb0->getInvMass() : 0.f;
  const btScalar denom1 = kMovingB ? rb1->getInvMass() : 0.f;
  // A fixed side is left out on d - (+0 · j) = d: j finite and positive.
  auto usable = [](btScalar j) { return j > 0 && j < SIMD_INFINITY; };
  const btScalar denoms = denom0 + denom1;
  auto jacobianOf = [&](btScalar cfm) { return relaxation / (denoms + cfm); };
  const btScalar defaultCfm = defaultCfm_;
  // Bodies of one mass on the floor share their jacobians: the last ones are
  // kept with what they were made of (the same bits give the same bits).
  Jacobians& jac = jacobians_;
  if (!(jac.valid && sameBits(jac.denoms, denoms) && sameBits(jac.relaxation, relaxation) &&
        sameBits(jac.cfm, defaultCfm))) {
    jac.denoms = denoms;
    jac.relaxation = relaxation;
    jac.cfm = defaultCfm;
    jac.friction = relaxation / denoms;
    jac.contact = jacobianOf(defaultCfm);
    // The residuals' 1. / jacDiagABInv.
    jac.frictionScale = 1. / jac.friction;
    jac.contactScale = 1. / jac.contact;
    jac.valid = true;
  }
  const btScalar jacFriction = jac.friction, jacContact = jac.contact;
  if (!usable(jacFriction) || !usable(jacContact)) return false;
  const double frictionScale = jac.frictionScale, contactScale = jac.contactScale;
  constexpr int kOwnCfm =
      BT_CONTACT_FLAG_HAS_CONTACT_CFM | BT_CONTACT_FLAG_HAS_CONTACT_ERP | BT_CONTACT_FLAG_CONTACT_STIFFNESS_DAMPING;
  // setupContactConstraint's constraint force mixing and error reduction.
  auto mixingOf = [&](const btManifoldPoint& cp, btScalar& cfm, btScalar& erp) {
    cfm = info.m_globalCfm;
    erp = info.m_erp2;
    if ((cp.m_contactPointFlags & BT_CONTACT_FLAG_HAS_CONTACT_CFM) ||
        (cp.m_contactPointFlags & BT_CONTACT_FLAG_HAS_CONTACT_ERP)) {
      if (cp.m_contactPointFlags & BT_CONTACT_FLAG_HAS_CONTACT_CFM) cfm = cp.m_contactCFM;
      if (cp.m_contactPointFlags & BT_CONTACT_FLAG_HAS_CONTACT_ERP) erp = cp.m_contactERP;
    } else {
      if (cp.m_contactPointFlags & BT_CONTACT_FLAG_CONTACT_STIFFNESS_DAMPING) {
        btScalar denom = (info.m_timeStep * cp.m_combinedContactStiffness1 + cp.m_combinedContactDamping1);
        if (denom < SIMD_EPSILON) {
          denom = SIMD_EPSILON;
        }
        cfm = btScalar(1) / denom;
        erp = (info.m_timeStep * cp.m_combinedContactStiffness1) / denom;
      }
    }
    cfm *= invTimeStep;
  };

  // First whether the rows can be ours, so that a manifold that cannot
  // leaves nothing behind for Bullet's conversion.
  const int numContacts = manifold->getNumContacts();
  const btScalar threshold = manifold->getContactProcessingThreshold();
  // Every point with Bullet's default mixing, no restitution and no friction anchor.
  bool plain = true;
  for (int j = 0; j < numContacts; j++) {
    const btManifoldPoint& cp = manifold->getContactPoint(j);
    if (!(cp.getDistance() <= threshold)) continue;
    // Torsional rows: Bullet's.
    if (cp.m_combinedRollingFriction > 0.f) return false;
    // A normal near a unit keeps the friction direction a unit.
    const btScalar length2 = cp.m_normalWorldOnB.length2();
    if (!(length2 >= 0.75f && length2 <= 1.5f) || !std::isfinite(cp.m_appliedImpulse)) return false;
    if ((kMovingA && !within(cp.getPositionWorldOnA() - originA, kReach)) ||
        (kMovingB && !within(cp.getPositionWorldOnB() - originB, kReach)))
      return false;
    if (cp.m_contactPointFlags & kOwnCfm) {
      btScalar cfm, erp;
      mixingOf(cp, cfm, erp);
      if (!usable(jacobianOf(cfm))) return false;
    }
    plain &= !(cp.m_contactPointFlags & (kOwnCfm | BT_CONTACT_FLAG_FRICTION_ANCHOR)) && cp.m_combinedRestitution == 0;
  }

  // The sums Bullet forms for every point, formed once: the velocities
  // without deltas (getVelocityInLocalPointNoDelta), and a fixed body's zeros.
  const btVector3 linearA = kMovingA ? bodyA.m_linearVelocity + bodyA.m_externalForceImpulse : btVector3(0, 0, 0);
  const btVector3 angularA = kMovingA ? bodyA.m_angularVelocity + bodyA.m_externalTorqueImpulse : btVector3(0, 0, 0);
  const btVector3 linearB = kMovingB ? bodyB.m_linearVelocity + bodyB.m_externalForceImpulse : btVector3(0, 0, 0);
  const btVector3 angularB = kMovingB ? bodyB.m_angularVelocity + bodyB.m_externalTorqueImpulse : btVector3(0, 0, 0);
  if constexpr (kMovingA != kMovingB) {
    if (plain) {
      plainPoints<kMovingA>(manifold, kMovingA ? idA : idB, kMovingA ? linearA : linearB,
                            kMovingA ? angularA : angularB, info);
      return true;
    }
  }
  // Side 1 of the rows is the first moving body, side 2 the other one if it moves.
  const ptrdiff_t body1 = offsetOf(kMovingA ? idA : idB);
  const ptrdiff_t body2 = kMovingA && kMovingB ? offsetOf(idB) : -1;
  for (int j = 0; j < numContacts; j++) {
    btManifoldPoint& cp = manifold->getContactPoint(j);
    if (!(cp.getDistance() <= threshold)) continue;
    ++counts_.ownPoints;
    const btVector3& normal = cp.m_normalWorldOnB;
    const btVector3 rel_pos1 = cp.getPositionWorldOnA() - originA;
    const btVector3 rel_pos2 = cp.getPositionWorldOnB() - originB;
    const int frictionIndex = contacts_.size;

    // setupContactConstraint.
    {
      btScalar cfm = defaultCfm, erp = info.m_erp2;
      const bool ownCfm = cp.m_contactPointFlags & kOwnCfm;
      if (ownCfm) mixingOf(cp, cfm, erp);
      Row& c = contacts_.add();
      c.body1 = body1;
      c.body2 = body2;
      c.bullet = -1;
      c.point = &cp;
      c.jacDiagABInv = ownCfm ? jacobianOf(cfm) : jacContact;
      btScalar vel1Dotn, vel2Dotn;
      {
        // Bullet's contactNormal1 and relpos1CrossNormal (zero for the fixed body), the same for side 2.
        btVector3 contactNormal1(0, 0, 0), contactNormal2(0, 0, 0);
        btVector3 relpos1CrossNormal(0, 0, 0), relpos2CrossNormal(0, 0, 0);
        if constexpr (kMovingA) {
          contactNormal1 = normal;
          relpos1CrossNormal = rel_pos1.cross(normal);
        }
        if constexpr (kMovingB) {
          contactNormal2 = -normal;
          relpos2CrossNormal = -rel_pos2.cross(normal);
        }
        vel1Dotn = contactNormal1.dot(linearA) + relpos1CrossNormal.dot(angularA);
        vel2Dotn = contactNormal2.dot(linearB) + relpos2CrossNormal.dot(angularB);
        // Warm starting; the angular halves add +0 to +0.
        c.appliedImpulse = cp.m_appliedImpulse * info.m_warmstartingFactor;
        if constexpr (kMovingA)
          bodyA.internalGetDeltaLinearVelocity() +=
              contactNormal1 * bodyA.internalGetInvMass() * c.appliedImpulse * bodyA.m_linearFactor;
        if constexpr (kMovingB)
          bodyB.internalGetDeltaLinearVelocity() +=
              -contactNormal2 * bodyB.internalGetInvMass() * -(btScalar)c.appliedImpulse * bodyB.m_linearFactor;
        setSides<kMovingA, kMovingB>(c, contactNormal1, contactNormal2, relpos1CrossNormal, relpos2CrossNormal, bodyA,
                                     bodyB);
      }
      c.friction = cp.m_combinedFriction;
      c.appliedPushImpulse = 0.f;

      btScalar restitution = 0.f;
      btScalar penetration = cp.getDistance() + info.m_linearSlop;
      if (cp.m_combinedRestitution != 0) {
        // Without restitution this is 0 for any finite velocity (the bodies' are bounded).
        btVector3 vel1 = kMovingA ? rb0->getVelocityInLocalPoint(rel_pos1) : btVector3(0, 0, 0);
        btVector3 vel2 = kMovingB ? rb1->getVelocityInLocalPoint(rel_pos2) : btVector3(0, 0, 0);
        btVector3 vel = vel1 - vel2;
        btScalar rel_vel = normal.dot(vel);
        // restitutionCurve.
        if (btFabs(rel_vel) < info.m_restitutionVelocityThreshold)
          restitution = 0.;
        else
          restitution = cp.m_combinedRestitution * -rel_vel;
        if (restitution <= btScalar(0.)) {
          restitution = 0.f;
        };
      }

      btScalar rel_vel = vel1Dotn + vel2Dotn;
      setRhs(c, penetration, restitution - rel_vel, erp, invTimeStep, c.jacDiagABInv, info);
      c.cfm = cfm * c.jacDiagABInv;
      c.residualScale = ownCfm ? 1. / c.jacDiagABInv : contactScale;
      c.partner = frictions_.size;
    }

    // convertContact's friction direction.
    btVector3 normalAxis;
    {
      btVector3 vel1 = kMovingA ? linearA + angularA.cross(rel_pos1) : btVector3(0, 0, 0);
      btVector3 vel2 = kMovingB ? linearB + angularB.cross(rel_pos2) : btVector3(0, 0, 0);
      btVector3 vel = vel1 - vel2;
      btScalar rel_vel = normal.dot(vel);
      normalAxis = vel - normal * rel_vel;
      btScalar lat_rel_vel = normalAxis.length2();
      if (!(info.m_solverMode & SOLVER_DISABLE_VELOCITY_DEPENDENT_FRICTION_DIRECTION) && lat_rel_vel > SIMD_EPSILON) {
        normalAxis *= 1.f / btSqrt(lat_rel_vel);
      } else {
        // btPlaneSpace1 sets three floats of each, the same for the same
        // normal; the direction's fourth is 0 like the difference's above.
        if (!(planeValid_ && sameBits(normal, planeNormal_))) {
          planeNormal_ = normal;
          btPlaneSpace1(normal, planeP_, planeQ_);
          planeValid_ = true;
        }
        normalAxis = planeP_;
        for (int i = 0; i < 3; ++i) cp.m_lateralFrictionDir2[i] = planeQ_[i];
      }
      cp.m_lateralFrictionDir1 = normalAxis;
    }

    // setupFrictionConstraint.
    {
      Row& f = frictions_.add();
      f.body1 = body1;
      f.body2 = body2;
      f.bullet = -1;
      f.point = &cp;
      f.partner = frictionIndex;
      f.friction = cp.m_combinedFriction;
      f.appliedImpulse = 0.f;
      f.appliedPushImpulse = 0.f;
      f.jacDiagABInv = jacFriction;
      btVector3 contactNormal1(0, 0, 0), contactNormal2(0, 0, 0);
      btVector3 relpos1CrossNormal(0, 0, 0), relpos2CrossNormal(0, 0, 0);
      if constexpr (kMovingA) {
        contactNormal1 = normalAxis;
        relpos1CrossNormal = rel_pos1.cross(contactNormal1);
      }
      if constexpr (kMovingB) {
        contactNormal2 = -normalAxis;
        relpos2CrossNormal = rel_pos2.cross(contactNormal2);
      }
      setSides<kMovingA, kMovingB>(f, contactNormal1, contactNormal2, relpos1CrossNormal, relpos2CrossNormal, bodyA,
                                   bodyB);

      btScalar rel_vel;
      btScalar vel1Dotn =
          contactNormal1.dot(linearA) + relpos1CrossNormal.dot(kMovingA ? bodyA.m_angularVelocity : btVector3(0, 0, 0));
      btScalar vel2Dotn =
          contactNormal2.dot(linearB) + relpos2CrossNormal.dot(kMovingB ? bodyB.m_angularVelocity : btVector3(0, 0, 0));
      rel_vel = vel1Dotn + vel2Dotn;
      const btScalar desiredVelocity = 0.;
      btScalar velocityError = desiredVelocity - rel_vel;
      btScalar velocityImpulse = velocityError * f.jacDiagABInv;
      btScalar penetrationImpulse = btScalar(0);
      if (cp.m_contactPointFlags & BT_CONTACT_FLAG_FRICTION_ANCHOR) {
        btScalar distance = (cp.getPositionWorldOnA() - cp.getPositionWorldOnB()).dot(normalAxis);
        btScalar positionalError = -distance * info.m_frictionERP / info.m_timeStep;
        penetrationImpulse = positionalError * f.jacDiagABInv;
      }
      f.rhs = penetrationImpulse + velocityImpulse;
      f.rhsPenetration = 0.f;
      f.cfm = 0.;  // cfmSlip
      f.residualScale = frictionScale;
    }
  }
  return true;
}

template <bool kMovingA>
void ContactSolver::plainPoints(btPersistentManifold* manifold, int id, const btVector3& linear,
                                const btVector3& angular, const btContactSolverInfo& info) {
  // convertOwn's set-up for one moving side and points with Bullet's default
  // mixing, no restitution and no friction anchor, written out on floats:
  // the same operations in the same order, with the fixed side's terms as
  // Bullet forms them (its dot products are +0: x + 0 and 0 - x are kept,
  // x - 0 is x) and the moving side's linear factor of one left out.
  // Nearly every manifold here has one point: what a point needs is read
  // where it is used, not kept in locals that would only be spilled.
  btSolverBody& body = m_tmpSolverBodyPool[id];
  const ptrdiff_t at = offsetOf(id);
  const btCollisionObject* self = kMovingA ? manifold->getBody0() : manifold->getBody1();
  const btScalar* o = self->getWorldTransform().getOrigin().m_floats;
  const btScalar* l = linear.m_floats;
  const btScalar* a = angular.m_floats;
  const btScalar* w = body.m_angularVelocity.m_floats;
  const btScalar* im = body.internalGetInvMass().m_floats;
  btScalar* dv = body.internalGetDeltaLinearVelocity().m_floats;
  const int numContacts = manifold->getNumContacts();
  const btScalar threshold = manifold->getContactProcessingThreshold();
  for (int j = 0; j < numContacts; j++) {
    btManifoldPoint& cp = manifold->getContactPoint(j);
    if (!(cp.getDistance() <= threshold)) continue;
    ++counts_.ownPoints;
    ++counts_.plainPoints;
    const btScalar* n = cp.m_normalWorldOnB.m_floats;
    const btScalar* p = (kMovingA ? cp.getPositionWorldOnA() : cp.getPositionWorldOnB()).m_floats;
    const btScalar rx = p[0] - o[0], ry = p[1] - o[1], rz = p[2] - o[2];
    const int frictionIndex = contacts_.size;

    // setupContactConstraint: side A's normal and r x n, or side B's negated.
    {
      const btScalar kx = ry * n[2] - rz * n[1], ky = rz * n[0] - rx * n[2], kz = rx * n[1] - ry * n[0];
      const btScalar nx = kMovingA ? n[0] : -n[0], ny = kMovingA ? n[1] : -n[1], nz = kMovingA ? n[2] : -n[2];
      const btScalar cx = kMovingA ? kx : -kx, cy = kMovingA ? ky : -ky, cz = kMovingA ? kz : -kz;
      Row& c = contacts_.add();
      c.body1 = at;
      c.body2 = -1;
      c.bullet = -1;
      c.point = &cp;
      c.jacDiagABInv = jacobians_.contact;
      const btScalar velDotn = ((nx * l[0] + ny * l[1]) + nz * l[2]) + ((cx * a[0] + cy * a[1]) + cz * a[2]);
      // Warm starting: B's impulse is -n's times -applied, that is n times -applied.
      const btScalar applied = cp.m_appliedImpulse * info.m_warmstartingFactor;
      c.appliedImpulse = applied;
      const btScalar signedApplied = kMovingA ? applied : -applied;
      dv[0] += (n[0] * im[0]) * signedApplied;
      dv[1] += (n[1] * im[1]) * signedApplied;
      dv[2] += (n[2] * im[2]) * signedApplied;
      c.n1.setValue(nx, ny, nz);
      c.lin1.setValue(nx * im[0], ny * im[1], nz * im[2]);
      c.z1 = (cx * 0.f + cy * 0.f) + cz * 0.f;
      c.friction = cp.m_combinedFriction;
      c.appliedPushImpulse = 0.f;
      const btScalar penetration = cp.getDistance() + info.m_linearSlop;
      const btScalar relVel = velDotn + 0.f;
      setRhs(c, penetration, 0.f - relVel, info.m_erp2, invTimeStep_, jacobians_.contact, info);
      c.cfm = defaultCfm_ * jacobians_.contact;
      c.residualScale = jacobians_.contactScale;
      c.partner = frictions_.size;
    }

    // convertContact's friction direction: the moving side's velocity at the
    // point (B's subtracted from zero).
    btScalar d0, d1, d2;
    {
      btScalar v0 = l[0] + (a[1] * rz - a[2] * ry), v1 = l[1] + (a[2] * rx - a[0] * rz),
               v2 = l[2] + (a[0] * ry - a[1] * rx);
      if constexpr (!kMovingA) {
        v0 = 0.f - v0;
        v1 = 0.f - v1;
        v2 = 0.f - v2;
      }
      const btScalar relVel = (n[0] * v0 + n[1] * v1) + n[2] * v2;
      d0 = v0 - n[0] * relVel;
      d1 = v1 - n[1] * relVel;
      d2 = v2 - n[2] * relVel;
      const btScalar lateral = (d0 * d0 + d1 * d1) + d2 * d2;
      if (!(info.m_solverMode & SOLVER_DISABLE_VELOCITY_DEPENDENT_FRICTION_DIRECTION) && lateral > SIMD_EPSILON) {
        const btScalar scale = 1.f / btSqrt(lateral);
        d0 *= scale;
        d1 *= scale;
        d2 *= scale;
      } else {
        if (!(planeValid_ && sameBits(cp.m_normalWorldOnB, planeNormal_))) {
          planeNormal_ = cp.m_normalWorldOnB;
          btPlaneSpace1(cp.m_normalWorldOnB, planeP_, planeQ_);
          planeValid_ = true;
        }
        d0 = planeP_.x();
        d1 = planeP_.y();
        d2 = planeP_.z();
        for (int i = 0; i < 3; ++i) cp.m_lateralFrictionDir2[i] = planeQ_[i];
      }
      cp.m_lateralFrictionDir1.setValue(d0, d1, d2);
    }

    // setupFrictionConstraint: side A's direction, or side B's negated.
    {
      const btScalar nx = kMovingA ? d0 : -d0, ny = kMovingA ? d1 : -d1, nz = kMovingA ? d2 : -d2;
      const btScalar cx = ry * nz - rz * ny, cy = rz * nx - rx * nz, cz = rx * ny - ry * nx;
      Row& f = frictions_.add();
      f.body1 = at;
      f.body2 = -1;
      f.bullet = -1;
      f.point = &cp;
      f.partner = frictionIndex;
      const btScalar friction = cp.m_combinedFriction;
      f.friction = friction;
      f.appliedImpulse = 0.f;
      f.appliedPushImpulse = 0.f;
      f.jacDiagABInv = jacobians_.friction;
      f.n1.setValue(nx, ny, nz);
      f.lin1.setValue(nx * im[0], ny * im[1], nz * im[2]);
      f.z1 = (cx * 0.f + cy * 0.f) + cz * 0.f;
      const btScalar velDotn = ((nx * l[0] + ny * l[1]) + nz * l[2]) + ((cx * w[0] + cy * w[1]) + cz * w[2]);
      const btScalar relVel = velDotn + 0.f;
      const btScalar velocityError = 0.f - relVel;
      const btScalar velocityImpulse = velocityError * jacobians_.friction;
      f.rhs = 0.f + velocityImpulse;
      f.rhsPenetration = 0.f;
      f.cfm = 0.;
      f.residualScale = jacobians_.frictionScale;
    }
  }
}

void ContactSolver::splitIterations(const btContactSolverInfo& info) {
  // solveGroupCacheFriendlySplitImpulseIterations.
  BT_PROFILE("solveGroupCacheFriendlySplitImpulseIterations");
  for (int iteration = 0; iteration < info.m_numIterations; iteration++) {
    btScalar leastSquaresResidual = 0.f;
    btSolverBody* bodies = m_tmpSolverBodyPool.size() ? &m_tmpSolverBodyPool[0] : nullptr;
    char* at = reinterpret_cast<char*>(bodies);
    for (Row& c : contacts_) {
      btScalar residual;
      if (c.bullet >= 0) {
        const btSolverConstraint& s = m_tmpSolverContactConstraintPool[c.bullet];
        residual = resolveSplitPenetrationImpulse(bodies[s.m_solverBodyIdA], bodies[s.m_solverBodyIdB], s);
      } else if (c.rhsPenetration) {
        ++splitRecoveries_;
        residual = solveRow<false, true>(at, c, 0.f, 0.f);
      } else {
        residual = btScalar(0.f) * c.residualScale;
      }
      leastSquaresResidual = btMax(leastSquaresResidual, residual * residual);
    }
    if (leastSquaresResidual <= info.m_leastSquaresResidualThreshold || iteration >= (info.m_numIterations - 1)) break;
  }
}

btScalar ContactSolver::iterate(int iteration, const btContactSolverInfo& info) {
  // solveSingleIteration without joints, in pool order.
  BT_PROFILE("solveSingleIteration");
  btScalar leastSquaresResidual = 0.f;
  if (iteration < info.m_numIterations) {
    btSolverBody* bodies = m_tmpSolverBodyPool.size() ? &m_tmpSolverBodyPool[0] : nullptr;
    char* at = reinterpret_cast<char*>(bodies);
    // Without Bullet's rows the loops call nothing, so the running residual stays in a register.
    if (bulletRows_ == 0 && m_tmpSolverContactRollingFrictionConstraintPool.size() == 0) {
      for (Row& c : contacts_) {
        const btScalar residual = solveRow<false, false>(at, c, 0.f, 0.f);
        leastSquaresResidual = btMax(leastSquaresResidual, residual * residual);
      }
      for (Row& f : frictions_) {
        const btScalar totalImpulse = contacts_[f.partner].appliedImpulse;
        if (totalImpulse > btScalar(0)) {
          const btScalar residual =
              solveRow<true, false>(at, f, -(f.friction * totalImpulse), f.friction * totalImpulse);
          leastSquaresResidual = btMax(leastSquaresResidual, residual * residual);
        }
      }
      return leastSquaresResidual;
    }
    for (Row& c : contacts_) {
      btScalar residual;
      if (c.bullet >= 0) {
        const btSolverConstraint& s = m_tmpSolverContactConstraintPool[c.bullet];
        residual = resolveSingleConstraintRowLowerLimit(bodies[s.m_solverBodyIdA], bodies[s.m_solverBodyIdB], s);
      } else {
        residual = solveRow<false, false>(at, c, 0.f, 0.f);
      }
      leastSquaresResidual = btMax(leastSquaresResidual, residual * residual);
    }
    for (Row& f : frictions_) {
      if (f.bullet >= 0) {
        btSolverConstraint& s = m_tmpSolverContactFrictionConstraintPool[f.bullet];
        btScalar totalImpulse = m_tmpSolverContactConstraintPool[s.m_frictionIndex].m_appliedImpulse;
        if (totalImpulse > btScalar(0)) {
          s.m_lowerLimit = -(s.m_friction * totalImpulse);
          s.m_upperLimit = s.m_friction * totalImpulse;
          btScalar residual =
              resolveSingleConstraintRowGeneric(bodies[s.m_solverBodyIdA], bodies[s.m_solverBodyIdB], s);
          leastSquaresResidual = btMax(leastSquaresResidual, residual * residual);
        }
      } else {
        btScalar totalImpulse = contacts_[f.partner].appliedImpulse;
        if (totalImpulse > btScalar(0)) {
          btScalar residual = solveRow<true, false>(at, f, -(f.friction * totalImpulse), f.friction * totalImpulse);
          leastSquaresResidual = btMax(leastSquaresResidual, residual * residual);
        }
      }
    }
    int numRollingFrictionPoolConstraints = m_tmpSolverContactRollingFrictionConstraintPool.size();
    for (int j = 0; j < numRollingFrictionPoolConstraints; j++) {
      btSolverConstraint& rollingFrictionConstraint = m_tmpSolverContactRollingFrictionConstraintPool[j];
      btScalar totalImpulse =
          m_tmpSolverContactConstraintPool[rollingFrictionConstraint.m_frictionIndex].m_appliedImpulse;
      if (totalImpulse > btScalar(0)) {
        btScalar rollingFrictionMagnitude = rollingFrictionConstraint.m_friction * totalImpulse;
        if (rollingFrictionMagnitude > rollingFrictionConstraint.m_friction)
          rollingFrictionMagnitude = rollingFrictionConstraint.m_friction;
        rollingFrictionConstraint.m_lowerLimit = -rollingFrictionMagnitude;
        rollingFrictionConstraint.m_upperLimit = rollingFrictionMagnitude;
        btScalar residual = resolveSingleConstraintRowGeneric(bodies[rollingFrictionConstraint.m_solverBodyIdA],
                                                              bodies[rollingFrictionConstraint.m_solverBodyIdB],
                                                              rollingFrictionConstraint);
        leastSquaresResidual = btMax(leastSquaresResidual, residual * residual);
      }
    }
  }
  return leastSquaresResidual;
}

bool ContactSolver::allFinite() const {
  // The exponent bits of the first three floats of both velocities: all
  // ones is an infinity or a NaN.
  using lanes::Bits;
  const int32_t e = 0x7f800000;
  // The fourth lane is masked out and compared with 1: never all ones.
  const Bits exponent = {e, e, e, 0}, allOnes = {e, e, e, 1};
  Bits over = {0, 0, 0, 0};
  for (int i = 0; i < m_tmpSolverBodyPool.size(); ++i) {
    const btSolverBody& s = m_tmpSolverBodyPool[i];
    if (!s.m_originalBody) continue;
    const Bits delta = lanes::bits(s.getDeltaLinearVelocity()), push = lanes::bits(s.getPushVelocity());
    over |= ((delta & exponent) == allOnes) | ((push & exponent) == allOnes);
  }
  return !lanes::any(over);
}

void ContactSolver::finish(const btContactSolverInfo& info) {
  // solveGroupCacheFriendlyFinish without joints.
  BT_PROFILE("solveGroupCacheFriendlyFinish");
  for (Row& c : contacts_) {
    if (c.bullet >= 0) {
      writeBackContacts(c.bullet, c.bullet + 1, info);
    } else {
      c.point->m_appliedImpulse = c.appliedImpulse;
      c.point->m_appliedImpulseLateral1 = frictions_[c.partner].appliedImpulse;
    }
  }
  // writeBackBodies, with the pool's entry and its body at hand, and the
  // body's own transform in place of the solver body's copy of it.
  const bool split = info.m_splitImpulse;
  using lanes::Bits;
  const int32_t m = 0x7fffffff;
  const Bits magnitude = {m, m, m, 0};
  btSolverBody* solverBodies = m_tmpSolverBodyPool.size() ? &m_tmpSolverBodyPool[0] : nullptr;
  for (int i = 0, n = m_tmpSolverBodyPool.size(); i < n; i++) {
    btSolverBody& s = solverBodies[i];
    btRigidBody* body = s.m_originalBody;
    if (!body) continue;
    s.m_linearVelocity += s.m_deltaLinearVelocity;
    s.m_angularVelocity += s.m_deltaAngularVelocity;
    btTransform moved;
    bool pushed = false;
    if (split) {
      // writebackVelocityAndTransform's test that a push or turn velocity
      // float is != 0: its bits without the sign are not zero (a NaN's neither).
      if (lanes::any((lanes::bits(s.internalGetPushVelocity()) | lanes::bits(s.internalGetTurnVelocity())) &
                     magnitude)) {
        btTransformUtil::integrateTransform(body->getWorldTransform(), s.internalGetPushVelocity(),
                                            s.internalGetTurnVelocity() * info.m_splitImpulseTurnErp, info.m_timeStep,
                                            moved);
        pushed = true;
      }
    }
    body->setLinearVelocity(s.m_linearVelocity + s.m_externalForceImpulse);
    body->setAngularVelocity(s.m_angularVelocity + s.m_externalTorqueImpulse);
    if (split) {
      if (pushed) {
        body->setWorldTransform(moved);
      } else {
        // Bullet sets the transform it started from: the same bits, one more revision.
        const btTransform same = body->getWorldTransform();
        body->setWorldTransform(same);
      }
    }
    body->setCompanionId(-1);
  }
  clearPools();
}

void ContactSolver::clearPools() {
  m_tmpSolverContactConstraintPool.resizeNoInitialize(0);
  m_tmpSolverNonContactConstraintPool.resizeNoInitialize(0);
  m_tmpSolverContactFrictionConstraintPool.resizeNoInitialize(0);
  m_tmpSolverContactRollingFrictionConstraintPool.resizeNoInitialize(0);
  m_tmpSolverBodyPool.resizeNoInitialize(0);
  contacts_.size = 0;
  frictions_.size = 0;
}

}  // namespace eng::detail
