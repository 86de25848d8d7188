// The engine's point-against-box ray cast gives Bullet's own results bit for
// bit: the cast alone against Bullet's subsimplex cast, and whole ray tests
// through the broadphase against btCollisionWorld::rayTest in a world of
// boxes and other shapes.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include <BulletCollision/NarrowPhaseCollision/btSubSimplexConvexCast.h>

#include "engine/physics/internal/ray_box.h"

namespace {

// Comparing bits is stricter than ==: 0 and -0 differ, and a NaN equals the same NaN. The cast
// compiles only while btScalar is a 32-bit float, not in a double-precision build of Bullet.
uint32_t bits(btScalar f) { return std::bit_cast<uint32_t>(f); }

::testing::AssertionResult sameBits(const btVector3& a, const btVector3& b) {
  // Only x, y and z count; btVector3 carries a fourth component that is not part of the result.
  for (int i = 0; i < 3; ++i)
    if (bits(a[i]) != bits(b[i]))
      return ::testing::AssertionFailure() << "(" << a.x() << ", " << a.y() << ", " << a.z() << ") vs (" << b.x()
                                           << ", " << b.y() << ", " << b.z() << ") differ in component " << i;
  return ::testing::AssertionSuccess();
}

// setIdentity comes first because a default btTransform is left uninitialised.
btTransform at(const btVector3& p) {
  btTransform t;
  t.setIdentity();
  t.setOrigin(p);
  return t;
}

// half is the full outer size. Bullet takes the margin out of it, so a larger margin does not make
// the box bigger.
struct Box {
  btVector3 half;
  btScalar margin;
  btTransform pose;
};

// Both ends are in world space. A hit fraction runs from 0 at from to 1 at to.
struct Ray {
  btVector3 from, to;
};

// Boxes as the engine builds them (margin inside, thinner for thin boxes),
// turned and not, and rays that cross, graze, start inside, run along
// faces and edges, stop short and miss.
struct Cases {
  std::vector<Box> boxes;
  std::vector<Ray> rays;

  // Makes 27 boxes: five chosen shapes in three turns each, then twelve of random size. The seed
  // is fixed so that failures can be repeated.
  Cases() {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(-1, 1), size(0.01f, 4), angle(-3.14159f, 3.14159f);
    const btVector3 halves[] = {{1, 1, 1}, {2, 0.5f, 1}, {40, 0.25f, 40}, {0.02f, 3, 0.5f}, {0.5f, 0.5f, 6}};
    for (const btVector3& h : halves) {
      for (int turn = 0; turn < 3; ++turn) {
        // Turn 0 stays axis-aligned, turn 1 is rotated about y alone and turn 2 freely.
        btTransform pose = at(btVector3(u(rng) * 5, u(rng) * 5, u(rng) * 5));
        if (turn == 1) pose.setRotation(btQuaternion(btVector3(0, 1, 0), 0.7f));
        if (turn == 2) pose.setRotation(btQuaternion(angle(rng), angle(rng), angle(rng)));
        // minAxis gives the index of the smallest half extent. The box with 0.02 gets a margin of
        // 0.01, while one with 0.25 is capped at 0.04; without the halving, 0.04 would exceed the
        // thin box itself.
        boxes.push_back({h, std::min(0.04f, h[h.minAxis()] / 2), pose});
      }
    }
    for (int i = 0; i < 12; ++i) {
      const btVector3 h(size(rng), size(rng), size(rng));
      btTransform pose = at(btVector3(u(rng) * 20, u(rng) * 3, u(rng) * 20));
      pose.setRotation(btQuaternion(angle(rng), angle(rng), angle(rng)));
      boxes.push_back({h, std::min(0.04f, h[h.minAxis()] / 2), pose});
    }
  }

  // Rays aimed at one box, in its own frame and then placed with it.
  std::vector<Ray> raysAt(const Box& b, std::mt19937& rng) const {
    std::uniform_real_distribution<float> u(-1, 1), t(0, 1);
    const btVector3 h = b.half;
    // Points are chosen in the box's frame, so "top face" or "corner" keeps its meaning however
    // the box is turned.
    auto world = [&](const btVector3& local) { return b.pose(local); };
    // The 0.99 keeps the point off the surface, so these ends are inside and not on a face.
    auto inside = [&] { return btVector3(u(rng) * h.x(), u(rng) * h.y(), u(rng) * h.z()) * 0.99f; };
    // Up to three half extents out, plus up to 1 on each axis, so that even a very thin box gets
    // ends well away from it.
    auto around = [&] {
      return btVector3(u(rng) * h.x(), u(rng) * h.y(), u(rng) * h.z()) * 3 + btVector3(u(rng), u(rng), u(rng));
    };
    std::vector<Ray> out;
    // The groups below add up to 124 rays a box, 3348 for all 27.
    for (int i = 0; i < 40; ++i) out.push_back({world(around()), world(around())});      // anywhere
    for (int i = 0; i < 20; ++i) out.push_back({world(around() * 2), world(inside())});  // into it
    for (int i = 0; i < 10; ++i) out.push_back({world(inside()), world(around() * 2)});  // out of it
    for (int i = 0; i < 10; ++i)
      out.push_back({world(btVector3(0, h.y() + 2, 0) + inside()),
                     world(inside() - btVector3(0, h.y() + 2, 0))});  // down, as a wheel
    for (int i = 0; i < 10; ++i) {
      // Along the top face, a hair above, on and below it.
      const float off = (i % 3 - 1) * 1e-4f;
      // off takes -0.0001, 0 and 0.0001 in turn. Such rays are nearly parallel to the face, where
      // the smallest difference in rounding decides between hit and miss.
      const btVector3 a(-h.x() * 2, h.y() + off, u(rng) * h.z()), c(h.x() * 2, h.y() + off, u(rng) * h.z());
      out.push_back({world(a), world(c)});
    }
    for (int i = 0; i < 8; ++i) {
      // Along an edge and through a corner.
      const btVector3 e(h.x(), h.y(), 0);
      out.push_back({world(e + btVector3(0, 0, -h.z() * 3)), world(e + btVector3(0, 0, h.z() * 3))});
      // The start, the corner and the centre lie on one line, so the ray enters exactly at the
      // corner, where three faces meet.
      out.push_back({world(h * 2), world(-h * (0.5f + t(rng)))});
    }
    for (int i = 0; i < 6; ++i) {
      // Short of it, and past it.
      const btVector3 a(0, h.y() + 1, 0);
      // Starts 1 above the top and goes down by 0.5 to 0.9, so it ends at least 0.1 short.
      out.push_back({world(a), world(a - btVector3(0, 0.5f + t(rng) * 0.4f, 0))});
      // Goes down beside the box at twice its half width plus 1, where it meets nothing.
      out.push_back({world(a + btVector3(h.x() * 2 + 1, 0, 0)), world(a + btVector3(h.x() * 2 + 1, -h.y() * 4, 0))});
    }
    out.push_back({world(btVector3(0, h.y() + 1, 0)), world(btVector3(0, h.y() + 1, 0))});   // no length
    out.push_back({world(btVector3(0, -h.y() - 1, 0)), world(btVector3(0, h.y() + 1, 0))});  // axis-aligned up
    // Far beyond float range's comfort, and not finite at all.
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    // The square of 1e30 overflows a float, so lengths computed on the way become infinite. The
    // two casts must still agree.
    out.push_back({world(btVector3(1e30f, 0, 0)), world(btVector3(-1e30f, 0, 0))});
    out.push_back({world(btVector3(3e38f, 1, 0)), world(btVector3(0, 1, 0))});
    // The infinite end is given in world space directly, since putting it through the pose would
    // multiply infinity by 0 and make NaN.
    out.push_back({btVector3(inf, 0, 0), world(btVector3(0, 0, 0))});
    out.push_back({world(btVector3(0, h.y() + 1, 0)), btVector3(0, nan, 0)});
    return out;
  }
};

TEST(RayBoxCast, GivesBulletsFractionAndNormalBitForBit) {
  const Cases cases;
  std::mt19937 rng(5);
  int hits = 0, total = 0;
  for (const Box& b : cases.boxes) {
    btBoxShape box(b.half);
    box.setMargin(b.margin);
    // rng carries on from box to box, so each box gets different random rays.
    for (const Ray& r : cases.raysAt(b, rng)) {
      const btTransform from = at(r.from), to = at(r.to);
      // Bullet's cast takes two convex shapes, so the moving point is a sphere of radius 0.
      btSphereShape point(0);
      point.setMargin(0);
      btVoronoiSimplexSolver solver;
      btSubsimplexConvexCast bullet(&point, &box, &solver);
      btConvexCast::CastResult expected, got;
      // The box does not move during the cast, hence the same pose for its start and end.
      const bool hit = bullet.calcTimeOfImpact(from, to, b.pose, b.pose, expected);
      ASSERT_EQ(eng::detail::castPointAgainstBox(from, to, box, b.pose, got), hit) << "ray " << total;
      ++total;
      // After a miss there is no fraction or normal to compare; agreeing on the miss is the whole
      // check.
      if (!hit) continue;
      ++hits;
      ASSERT_EQ(bits(got.m_fraction), bits(expected.m_fraction))
          << "ray " << total << ": " << got.m_fraction << " vs " << expected.m_fraction;
      ASSERT_TRUE(sameBits(got.m_normal, expected.m_normal)) << "ray " << total;
    }
  }
  // The cases must exercise both outcomes.
  EXPECT_GT(hits, total / 5);
  // With 3348 rays the two bounds require more than 669 hits and fewer than 2678.
  EXPECT_LT(hits, total * 4 / 5);
}

// A world of the boxes above, a sphere, a capsule and a compound (the last
// three on Bullet's own path), every ray through both ray tests.
class RayBoxWorld : public ::testing::Test {
 protected:
  RayBoxWorld() : dispatcher(&config), world(&dispatcher, &broadphase, &config) {
    for (const Box& b : cases.boxes) {
      auto shape = std::make_unique<btBoxShape>(b.half);
      shape->setMargin(b.margin);
      add(std::move(shape), b.pose);
    }
    add(std::make_unique<btSphereShape>(1.5f), at(btVector3(3, 0, 3)));
    add(std::make_unique<btCapsuleShape>(0.5f, 2), at(btVector3(-3, 0, 3)));
    auto compound = std::make_unique<btCompoundShape>();
    // Kept in a member of its own because a btCompoundShape does not own its children; the shape
    // must outlive this constructor.
    child = std::make_unique<btBoxShape>(btVector3(1, 1, 1));
    compound->addChildShape(at(btVector3(0, 0.5f, 0)), child.get());
    add(std::move(compound), at(btVector3(0, 0, -4)));
    world.updateAabbs();
  }

  // Bullet stores plain pointers to the shape and the object, so both are moved into the vectors,
  // which own them from then on.
  void add(std::unique_ptr<btCollisionShape> shape, const btTransform& pose) {
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(shape.get());
    o->setWorldTransform(pose);
    // Every third object in a group the filtered rays leave out.
    const int group = objects.size() % 3 == 2 ? 4 : 1;
    // The group comes from the count before this object is added, so indices 2, 5, 8 and so on get
    // group 4. The mask of -1 accepts every group, which leaves the filtering to the ray.
    world.addCollisionObject(o.get(), group, -1);
    shapes.push_back(std::move(shape));
    objects.push_back(std::move(o));
  }

  // The seed is local, so each call returns the same 3848 rays: those aimed at the boxes and 500
  // more across the space around them, which can also meet the other shapes.
  std::vector<Ray> rays() {
    std::mt19937 rng(9);
    std::vector<Ray> out;
    for (const Box& b : cases.boxes)
      for (const Ray& r : cases.raysAt(b, rng)) out.push_back(r);
    std::uniform_real_distribution<float> u(-25, 25);
    for (int i = 0; i < 500; ++i) out.push_back({{u(rng), u(rng), u(rng)}, {u(rng), u(rng), u(rng)}});
    return out;
  }

  Cases cases;
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher;
  btDbvtBroadphase broadphase;
  btCollisionWorld world;
  std::unique_ptr<btBoxShape> child;
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
};

TEST_F(RayBoxWorld, TheClosestHitIsBulletsBitForBitWithAndWithoutAFilter) {
  int hits = 0, n = 0;
  for (const Ray& r : rays()) {
    for (const bool filtered : {false, true}) {
      // Each ray test needs a fresh callback, because the closest fraction found so far is kept in
      // it and cuts off farther hits.
      btCollisionWorld::ClosestRayResultCallback expected(r.from, r.to), got(r.from, r.to);
      // ~4 clears the one bit of group 4 and leaves the others set.
      if (filtered) expected.m_collisionFilterMask = got.m_collisionFilterMask = ~4;
      world.rayTest(r.from, r.to, expected);
      eng::detail::rayTest(world, r.from, r.to, got);
      ASSERT_EQ(got.hasHit(), expected.hasHit()) << "ray " << n;
      ++n;
      if (!expected.hasHit()) continue;
      ++hits;
      // Both tests run on the same world, so the same hit means the same pointer. This also
      // catches a tie between two objects resolved differently.
      ASSERT_EQ(got.m_collisionObject, expected.m_collisionObject) << "ray " << n;
      ASSERT_EQ(bits(got.m_closestHitFraction), bits(expected.m_closestHitFraction)) << "ray " << n;
      ASSERT_TRUE(sameBits(got.m_hitNormalWorld, expected.m_hitNormalWorld)) << "ray " << n;
      ASSERT_TRUE(sameBits(got.m_hitPointWorld, expected.m_hitPointWorld)) << "ray " << n;
    }
  }
  EXPECT_GT(hits, n / 5);
}

// This callback keeps its hits in the order they are reported and does not sort by distance.
// Comparing index by index therefore checks the order in which the broadphase visits the objects.
TEST_F(RayBoxWorld, EveryHitOfAnAllHitsRayIsBulletsInBulletsOrder) {
  int multi = 0;
  for (const Ray& r : rays()) {
    btCollisionWorld::AllHitsRayResultCallback expected(r.from, r.to), got(r.from, r.to);
    world.rayTest(r.from, r.to, expected);
    eng::detail::rayTest(world, r.from, r.to, got);
    // Checked first, as the loop below indexes both lists by the expected size.
    ASSERT_EQ(got.m_collisionObjects.size(), expected.m_collisionObjects.size());
    // Counts the rays with two or more hits. With fewer there is no order to get wrong, so the
    // final check demands more than ten of them.
    multi += expected.m_collisionObjects.size() > 1;
    for (int i = 0; i < expected.m_collisionObjects.size(); ++i) {
      ASSERT_EQ(got.m_collisionObjects[i], expected.m_collisionObjects[i]);
      ASSERT_EQ(bits(got.m_hitFractions[i]), bits(expected.m_hitFractions[i]));
      ASSERT_TRUE(sameBits(got.m_hitNormalWorld[i], expected.m_hitNormalWorld[i]));
      ASSERT_TRUE(sameBits(got.m_hitPointWorld[i], expected.m_hitPointWorld[i]));
    }
  }
  EXPECT_GT(multi, 10);
}

}  // namespace
