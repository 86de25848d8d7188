#pragma once
// Engine-internal: ray casts through Bullet's broadphase with the ray–box
// test done here instead of by Bullet's generic convex cast, for the ray
// paths of physics_world.cpp and physics_core.cpp alone.
//
// Every ray in a level is a point cast against a BoxCollider, and Bullet
// does each one with virtual support calls, a sphere shape, two casters and
// a solver built per test (~6,000 instructions). The copy below is Bullet's
// own btSubsimplexConvexCast and btVoronoiSimplexSolver specialised for a
// point against a box: the same operations in the same order on Bullet's
// inline vector types, so the fraction and normal come out bit for bit as
// Bullet's (ray_box_test.cpp compares them). Every other shape, the filters
// and the closest-hit rule stay Bullet's.
#ifndef GAME_ENGINE_INTERNAL
#error "engine-internal header: game code includes the public headers of this folder"
#endif

/*
Altered from Bullet Physics 3.24 (btSubSimplexConvexCast.cpp,
btVoronoiSimplexSolver.cpp, btCollisionWorld.cpp): specialised for a point
cast against a btBoxShape; the sphere and box support functions inlined;
the solver's closest points on the point's side, the hit point and the
unused solver queries dropped. This is not the original software.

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

        Elsevier CDROM license agreements grants nonexclusive license to use the software
        for any purpose, commercial or non-commercial as long as the following credit is included
        identifying the original source of the software:

        Parts of the source are "from the book Real-Time Collision Detection by
        Christer Ericson, published by Morgan Kaufmann Publishers,
        (c) 2005 Elsevier Inc."
*/

#include <btBulletCollisionCommon.h>

#include <BulletCollision/NarrowPhaseCollision/btConvexCast.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <cfloat>
#include <cmath>

namespace eng::detail {

namespace ray_box {

// Bullet's Voronoi simplex solver as its subsimplex cast uses it: add a
// vertex, then the closest point of the simplex to the origin.
struct Simplex {
  struct Used {
    bool a = false, b = false, c = false, d = false;
  };
  struct Closest {
    btVector3 point;
    Used used;
    btScalar bary[4];
    bool degenerate;
    void reset() {
      degenerate = false;
      setBary();
      used = Used{};
    }
    bool isValid() const {
      return (bary[0] >= btScalar(0.)) && (bary[1] >= btScalar(0.)) && (bary[2] >= btScalar(0.)) &&
             (bary[3] >= btScalar(0.));
    }
    void setBary(btScalar a = btScalar(0.), btScalar b = btScalar(0.), btScalar c = btScalar(0.),
                 btScalar d = btScalar(0.)) {
      bary[0] = a;
      bary[1] = b;
      bary[2] = c;
      bary[3] = d;
    }
  };

  int count = 0;
  btVector3 w[VORONOI_SIMPLEX_MAX_VERTS];
  btVector3 p[VORONOI_SIMPLEX_MAX_VERTS];
  btVector3 q[VORONOI_SIMPLEX_MAX_VERTS];
  btVector3 cachedV;
  btVector3 lastW{btScalar(BT_LARGE_FLOAT), btScalar(BT_LARGE_FLOAT), btScalar(BT_LARGE_FLOAT)};
  bool cachedValid = false;
  bool needsUpdate = true;
  Closest bc;

  Simplex() { bc.reset(); }

  void removeVertex(int index) {
    count--;
    w[index] = w[count];
    p[index] = p[count];
    q[index] = q[count];
  }

  void reduceVertices(const Used& used) {
    if ((count >= 4) && (!used.d)) removeVertex(3);
    if ((count >= 3) && (!used.c)) removeVertex(2);
    if ((count >= 2) && (!used.b)) removeVertex(1);
    if ((count >= 1) && (!used.a)) removeVertex(0);
  }

  void addVertex(const btVector3& wv, const btVector3& pv, const btVector3& qv) {
    lastW = wv;
    needsUpdate = true;
    w[count] = wv;
    p[count] = pv;
    q[count] = qv;
    count++;
  }

  bool inSimplex(const btVector3& wv) const {
    bool found = false;
    for (int i = 0; i < count; i++) {
      if (w[i].distance2(wv) <= btScalar(VORONOI_DEFAULT_EQUAL_VERTEX_THRESHOLD)) {
        found = true;
        break;
      }
    }
    if (wv == lastW) return true;
    return found;
  }

  // Bullet's closest: updateClosestVectorAndPoints (only its vector kept),
  // which reuses the last answer while no vertex was added.
  bool closest(btVector3& v) {
    if (needsUpdate) update();
    v = cachedV;
    return cachedValid;
  }

  void update() {
    bc.reset();
    needsUpdate = false;
    switch (count) {
      case 0:
        cachedValid = false;
        break;
      case 1: {
        const btVector3 p1 = p[0];
        const btVector3 p2 = q[0];
        cachedV = p1 - p2;
        bc.reset();
        bc.setBary(btScalar(1.), btScalar(0.), btScalar(0.), btScalar(0.));
        cachedValid = bc.isValid();
        break;
      }
      case 2: {
        const btVector3& from = w[0];
        const btVector3& to = w[1];
        btVector3 origin(btScalar(0.), btScalar(0.), btScalar(0.));
        btVector3 diff = origin - from;
        btVector3 seg = to - from;
        btScalar t = seg.dot(diff);
        if (t > 0) {
          btScalar dotVV = seg.dot(seg);
          if (t < dotVV) {
            t /= dotVV;
            diff -= t * seg;
            bc.used.a = true;
            bc.used.b = true;
          } else {
            t = 1;
            diff -= seg;
            bc.used.b = true;
          }
        } else {
          t = 0;
          bc.used.a = true;
        }
        bc.setBary(1 - t, t);
        const btVector3 p1 = p[0] + t * (p[1] - p[0]);
        const btVector3 p2 = q[0] + t * (q[1] - q[0]);
        cachedV = p1 - p2;
        reduceVertices(bc.used);
        cachedValid = bc.isValid();
        break;
      }
      case 3: {
        btVector3 origin(btScalar(0.), btScalar(0.), btScalar(0.));
        closestPtPointTriangle(origin, w[0], w[1], w[2], bc);
        const btVector3 p1 = p[0] * bc.bary[0] + p[1] * bc.bary[1] + p[2] * bc.bary[2];
        const btVector3 p2 = q[0] * bc.bary[0] + q[1] * bc.bary[1] + q[2] * bc.bary[2];
        cachedV = p1 - p2;
        reduceVertices(bc.used);
        cachedValid = bc.isValid();
        break;
      }
      case 4: {
        btVector3 origin(btScalar(0.), btScalar(0.), btScalar(0.));
        const bool hasSeparation = closestPtPointTetrahedron(origin, w[0], w[1], w[2], w[3], bc);
        if (hasSeparation) {
          const btVector3 p1 = p[0] * bc.bary[0] + p[1] * bc.bary[1] + p[2] * bc.bary[2] + p[3] * bc.bary[3];
          const btVector3 p2 = q[0] * bc.bary[0] + q[1] * bc.bary[1] + q[2] * bc.bary[2] + q[3] * bc.bary[3];
          cachedV = p1 - p2;
          reduceVertices(bc.used);
        } else {
          if (bc.degenerate) {
            cachedValid = false;
          } else {
            cachedValid = true;
            cachedV.setValue(btScalar(0.), btScalar(0.), btScalar(0.));
          }
          break;
        }
        cachedValid = bc.isValid();
        break;
      }
      default:
        cachedValid = false;
    }
  }

  static bool closestPtPointTriangle(const btVector3& pt, const btVector3& a, const btVector3& b, const btVector3& c,
                                     Closest& result) {
    result.used = Used{};
    btVector3 ab = b - a;
    btVector3 ac = c - a;
    btVector3 ap = pt - a;
    btScalar d1 = ab.dot(ap);
    btScalar d2 = ac.dot(ap);
    if (d1 <= btScalar(0.0) && d2 <= btScalar(0.0)) {
      result.point = a;
      result.used.a = true;
      result.setBary(1, 0, 0);
      return true;
    }
    btVector3 bp = pt - b;
    btScalar d3 = ab.dot(bp);
    btScalar d4 = ac.dot(bp);
    if (d3 >= btScalar(0.0) && d4 <= d3) {
      result.point = b;
      result.used.b = true;
      result.setBary(0, 1, 0);
      return true;
    }
    btScalar vc = d1 * d4 - d3 * d2;
    if (vc <= btScalar(0.0) && d1 >= btScalar(0.0) && d3 <= btScalar(0.0)) {
      btScalar v = d1 / (d1 - d3);
      result.point = a + v * ab;
      result.used.a = true;
      result.used.b = true;
      result.setBary(1 - v, v, 0);
      return true;
    }
    btVector3 cp = pt - c;
    btScalar d5 = ab.dot(cp);
    btScalar d6 = ac.dot(cp);
    if (d6 >= btScalar(0.0) && d5 <= d6) {
      result.point = c;
      result.used.c = true;
      result.setBary(0, 0, 1);
      return true;
    }
    btScalar vb = d5 * d2 - d1 * d6;
    if (vb <= btScalar(0.0) && d2 >= btScalar(0.0) && d6 <= btScalar(0.0)) {
      btScalar w = d2 / (d2 - d6);
      result.point = a + w * ac;
      result.used.a = true;
      result.used.c = true;
      result.setBary(1 - w, 0, w);
      return true;
    }
    btScalar va = d3 * d6 - d5 * d4;
    if (va <= btScalar(0.0) && (d4 - d3) >= btScalar(0.0) && (d5 - d6) >= btScalar(0.0)) {
      btScalar w = (d4 - d3) / ((d4 - d3) + (d5 - d6));
      result.point = b + w * (c - b);
      result.used.b = true;
      result.used.c = true;
      result.setBary(0, 1 - w, w);
      return true;
    }
    btScalar denom = btScalar(1.0) / (va + vb + vc);
    btScalar v = vb * denom;
    btScalar w = vc * denom;
    result.point = a + ab * v + ac * w;
    result.used.a = true;
    result.used.b = true;
    result.used.c = true;
    result.setBary(1 - v - w, v, w);
    return true;
  }

  // Whether pt and d lie on opposite sides of the plane through a, b, c (-1:
  // the tetrahedron is flat).
  static int pointOutsideOfPlane(const btVector3& pt, const btVector3& a, const btVector3& b, const btVector3& c,
                                 const btVector3& d) {
    btVector3 normal = (b - a).cross(c - a);
    btScalar signp = (pt - a).dot(normal);
    btScalar signd = (d - a).dot(normal);
    if (signd * signd < (btScalar(1e-4) * btScalar(1e-4))) return -1;
    return signp * signd < btScalar(0.);
  }

  static bool closestPtPointTetrahedron(const btVector3& pt, const btVector3& a, const btVector3& b, const btVector3& c,
                                        const btVector3& d, Closest& finalResult) {
    Closest temp;
    finalResult.point = pt;
    finalResult.used = Used{true, true, true, true};

    const int outsideABC = pointOutsideOfPlane(pt, a, b, c, d);
    const int outsideACD = pointOutsideOfPlane(pt, a, c, d, b);
    const int outsideADB = pointOutsideOfPlane(pt, a, d, b, c);
    const int outsideBDC = pointOutsideOfPlane(pt, b, d, c, a);

    if (outsideABC < 0 || outsideACD < 0 || outsideADB < 0 || outsideBDC < 0) {
      finalResult.degenerate = true;
      return false;
    }
    if (!outsideABC && !outsideACD && !outsideADB && !outsideBDC) return false;

    btScalar bestSqDist = FLT_MAX;
    if (outsideABC) {
      closestPtPointTriangle(pt, a, b, c, temp);
      btVector3 qv = temp.point;
      btScalar sqDist = (qv - pt).dot(qv - pt);
      if (sqDist < bestSqDist) {
        bestSqDist = sqDist;
        finalResult.point = qv;
        finalResult.used = Used{temp.used.a, temp.used.b, temp.used.c, false};
        finalResult.setBary(temp.bary[0], temp.bary[1], temp.bary[2], 0);
      }
    }
    if (outsideACD) {
      closestPtPointTriangle(pt, a, c, d, temp);
      btVector3 qv = temp.point;
      btScalar sqDist = (qv - pt).dot(qv - pt);
      if (sqDist < bestSqDist) {
        bestSqDist = sqDist;
        finalResult.point = qv;
        finalResult.used = Used{temp.used.a, false, temp.used.b, temp.used.c};
        finalResult.setBary(temp.bary[0], 0, temp.bary[1], temp.bary[2]);
      }
    }
    if (outsideADB) {
      closestPtPointTriangle(pt, a, d, b, temp);
      btVector3 qv = temp.point;
      btScalar sqDist = (qv - pt).dot(qv - pt);
      if (sqDist < bestSqDist) {
        bestSqDist = sqDist;
        finalResult.point = qv;
        finalResult.used = Used{temp.used.a, temp.used.c, false, temp.used.b};
        finalResult.setBary(temp.bary[0], temp.bary[2], 0, temp.bary[1]);
      }
    }
    if (outsideBDC) {
      closestPtPointTriangle(pt, b, d, c, temp);
      btVector3 qv = temp.point;
      btScalar sqDist = (qv - pt).dot(qv - pt);
      if (sqDist < bestSqDist) {
        bestSqDist = sqDist;
        finalResult.point = qv;
        finalResult.used = Used{false, temp.used.a, temp.used.c, temp.used.b};
        finalResult.setBary(0, temp.bary[0], temp.bary[2], temp.bary[1]);
      }
    }
    return true;
  }
};

// btSphereShape(0)'s support point with its margin set to 0: (0, 0, 0) plus
// zero times the direction made unit.
inline btVector3 pointSupport(const btVector3& vec) {
  btVector3 sup(btScalar(0.), btScalar(0.), btScalar(0.));
  btVector3 vecnorm = vec;
  if (vecnorm.length2() < (SIMD_EPSILON * SIMD_EPSILON)) vecnorm.setValue(btScalar(-1.), btScalar(-1.), btScalar(-1.));
  vecnorm.normalize();
  sup += btScalar(0.) * vecnorm;
  return sup;
}

// The box's support point in world space, btBoxShape::localGetSupportingVertex
// and the pose's transform of it. The support is one of eight corners, and
// the turned corner (the pose's basis times it) is the same for every
// iteration at any lambda: each is worked out once, when first needed; only
// the origin, which moves with lambda, is added every time.
class BoxSupport {
 public:
  BoxSupport(const btBoxShape& box, const btMatrix3x3& basis) : basis_(basis) {
    halfExtents_ = box.getHalfExtentsWithoutMargin();
    const btScalar m = box.getMargin();
    btVector3 margin(m, m, m);
    halfExtents_ += margin;
  }

  btVector3 operator()(const btTransform& pose, const btVector3& dir) {
    const btVector3 local = dir * pose.getBasis();
    const int corner = (local.x() >= 0 ? 1 : 0) | (local.y() >= 0 ? 2 : 0) | (local.z() >= 0 ? 4 : 0);
    if (!(known_ & (1 << corner))) {
      const btVector3 sup(btFsels(local.x(), halfExtents_.x(), -halfExtents_.x()),
                          btFsels(local.y(), halfExtents_.y(), -halfExtents_.y()),
                          btFsels(local.z(), halfExtents_.z(), -halfExtents_.z()));
      turned_[corner] = sup.dot3(basis_[0], basis_[1], basis_[2]);
      known_ |= 1 << corner;
    }
    return turned_[corner] + pose.getOrigin();
  }

 private:
  const btMatrix3x3& basis_;
  btVector3 halfExtents_;
  btVector3 turned_[8];
  unsigned known_ = 0;
};

}  // namespace ray_box

// btSubsimplexConvexCast::calcTimeOfImpact of a point moving from `fromA` to
// `toA` against `box` standing at `boxPose`; result.m_fraction and
// result.m_normal as Bullet's (the hit point is not computed: no ray result
// reads it). The point's transforms have identity bases, as a ray test's.
inline bool castPointAgainstBox(const btTransform& fromA, const btTransform& toA, const btBoxShape& box,
                                const btTransform& boxPose, btConvexCast::CastResult& result) {
  using namespace ray_box;
  Simplex simplex;
  const btTransform& fromB = boxPose;
  const btTransform& toB = boxPose;
  BoxSupport boxSupport(box, fromB.getBasis());

  // The point's support is (+0, +0, +0) for any finite direction (zero
  // times its unit vector); through the identity basis that stays
  // (+0, +0, +0), so its world point is the origin plus that.
  const btVector3 zero(btScalar(0.), btScalar(0.), btScalar(0.));
  const btVector3 pointOffset = zero.dot3(fromA.getBasis()[0], fromA.getBasis()[1], fromA.getBasis()[2]);
  auto pointAt = [&](const btTransform& pose, const btVector3& dir) {
    if (std::isfinite(dir.x()) && std::isfinite(dir.y()) && std::isfinite(dir.z()))
      return pointOffset + pose.getOrigin();
    return pose(pointSupport(dir * pose.getBasis()));
  };

  btVector3 linVelA, linVelB;
  linVelA = toA.getOrigin() - fromA.getOrigin();
  linVelB = toB.getOrigin() - fromB.getOrigin();

  btScalar lambda = btScalar(0.);

  btTransform interpolatedTransA = fromA;
  btTransform interpolatedTransB = fromB;

  btVector3 r = (linVelA - linVelB);
  btVector3 v;

  btVector3 supVertexA = pointAt(fromA, -r);
  btVector3 supVertexB = boxSupport(fromB, r);
  v = supVertexA - supVertexB;
  int maxIter = result.m_subSimplexCastMaxIterations;

  btVector3 n;
  n.setValue(btScalar(0.), btScalar(0.), btScalar(0.));

  btScalar dist2 = v.length2();

  btVector3 w;
  btScalar VdotR;

  while ((dist2 > result.m_subSimplexCastEpsilon) && maxIter--) {
    supVertexA = pointAt(interpolatedTransA, -v);
    supVertexB = boxSupport(interpolatedTransB, v);
    w = supVertexA - supVertexB;

    btScalar VdotW = v.dot(w);

    if (lambda > btScalar(1.0)) return false;

    if (VdotW > btScalar(0.)) {
      VdotR = v.dot(r);
      if (VdotR >= -(SIMD_EPSILON * SIMD_EPSILON)) return false;
      lambda = lambda - VdotW / VdotR;
      interpolatedTransA.getOrigin().setInterpolate3(fromA.getOrigin(), toA.getOrigin(), lambda);
      interpolatedTransB.getOrigin().setInterpolate3(fromB.getOrigin(), toB.getOrigin(), lambda);
      w = supVertexA - supVertexB;
      n = v;
    }
    if (!simplex.inSimplex(w)) simplex.addVertex(w, supVertexA, supVertexB);

    if (simplex.closest(v))
      dist2 = v.length2();
    else
      dist2 = btScalar(0.);
  }

  result.m_fraction = lambda;
  if (n.length2() >= (SIMD_EPSILON * SIMD_EPSILON))
    result.m_normal = n.normalized();
  else
    result.m_normal = btVector3(btScalar(0.0), btScalar(0.0), btScalar(0.0));

  if (result.m_normal.dot(r) >= -result.m_allowedPenetration) return false;
  return true;
}

// btCollisionWorld::rayTest: the broadphase finds the objects whose bounds
// the ray crosses, the callback's filter and closest-hit rule decide; a bare
// box is tested above, every other shape by Bullet's rayTestSingle.
inline void rayTest(btCollisionWorld& world, const btVector3& rayFromWorld, const btVector3& rayToWorld,
                    btCollisionWorld::RayResultCallback& resultCallback) {
  struct SingleRay : btBroadphaseRayCallback {
    btVector3 rayFromWorld, rayToWorld;
    btTransform rayFromTrans, rayToTrans;
    btCollisionWorld::RayResultCallback& cb;

    SingleRay(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& cb)
        : rayFromWorld(from), rayToWorld(to), cb(cb) {
      rayFromTrans.setIdentity();
      rayFromTrans.setOrigin(rayFromWorld);
      rayToTrans.setIdentity();
      rayToTrans.setOrigin(rayToWorld);
      btVector3 rayDir = (rayToWorld - rayFromWorld);
      rayDir.normalize();
      m_rayDirectionInverse[0] = rayDir[0] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / rayDir[0];
      m_rayDirectionInverse[1] = rayDir[1] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / rayDir[1];
      m_rayDirectionInverse[2] = rayDir[2] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / rayDir[2];
      m_signs[0] = m_rayDirectionInverse[0] < 0.0;
      m_signs[1] = m_rayDirectionInverse[1] < 0.0;
      m_signs[2] = m_rayDirectionInverse[2] < 0.0;
      m_lambda_max = rayDir.dot(rayToWorld - rayFromWorld);
    }

    bool process(const btBroadphaseProxy* proxy) override {
      if (cb.m_closestHitFraction == btScalar(0.f)) return false;
      auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
      if (!cb.needsCollision(object->getBroadphaseHandle())) return true;
      const btCollisionShape* shape = object->getCollisionShape();
      if (shape->getShapeType() != BOX_SHAPE_PROXYTYPE ||
          (cb.m_flags & btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest)) {
        btCollisionWorld::rayTestSingle(rayFromTrans, rayToTrans, object, shape, object->getWorldTransform(), cb);
        return true;
      }
      btConvexCast::CastResult castResult;
      castResult.m_fraction = cb.m_closestHitFraction;
      if (!castPointAgainstBox(rayFromTrans, rayToTrans, *static_cast<const btBoxShape*>(shape),
                               object->getWorldTransform(), castResult))
        return true;
      if (castResult.m_normal.length2() > btScalar(0.0001) && castResult.m_fraction < cb.m_closestHitFraction) {
        castResult.m_normal.normalize();
        btCollisionWorld::LocalRayResult local(object, nullptr, castResult.m_normal, castResult.m_fraction);
        cb.addSingleResult(local, true);
      }
      return true;
    }
  } single(rayFromWorld, rayToWorld, resultCallback);
  world.getBroadphase()->rayTest(rayFromWorld, rayToWorld, single);
}

}  // namespace eng::detail
