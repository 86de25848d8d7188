// Capsule–box contacts without GJK: the closest point along the capsule's
// segment, and capsules resting on, pressed against and started inside boxes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "engine/physics/capsule_box.h"
#include "physics_fixture.h"

using namespace eng;
using namespace physics_testing;

namespace {

// Distance from p to an axis-aligned box centred at the origin, 0 for a point inside or on it.
// Clamping each axis on its own gives the nearest point of the box: p (5, 3, 0) with half (2, 0.5,
// 1) clamps to (2, 0.5, 0), about 3.9 away.
float distanceToBox(Vec3 p, Vec3 half) {
  const Vec3 q{std::clamp(p.x, -half.x, half.x), std::clamp(p.y, -half.y, half.y), std::clamp(p.z, -half.z, half.z)};
  return (p - q).length();
}

// Compares distances, not values of t, because several t can be equally right: a segment parallel
// to a face has a whole stretch at one distance, and one that crosses the box has a stretch at 0.
TEST(CapsuleBoxSegment, FindsTheClosestPointAlongTheSegmentAsFineSamplingDoes) {
  const Vec3 half{2, 0.5f, 1};
  struct Case {
    Vec3 a, b;
  } fixed[] = {
      {{-5, 3, 0}, {5, 3, 0}},         // above, parallel to a face
      {{-5, 3, 0.5f}, {5, -3, 0.5f}},  // crosses the box
      {{3, 2, 2}, {3, 2, 2}},          // a point
      {{2.5f, 0, -3}, {2.5f, 0, 3}},   // beside an edge
      {{-4, 1, 3}, {4, 2, -3}},        // skew over a corner region
  };
  // A fixed seed, so a failing segment comes back on the next run.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(-6, 6);
  std::vector<Case> cases(std::begin(fixed), std::end(fixed));
  for (int i = 0; i < 200; ++i) cases.push_back({{u(rng), u(rng), u(rng)}, {u(rng), u(rng), u(rng)}});
  for (const Case& c : cases) {
    const float t = detail::closestOnSegmentToBox(c.a, c.b, half);
    ASSERT_GE(t, 0);
    ASSERT_LE(t, 1);
    const float found = distanceToBox(c.a + (c.b - c.a) * t, half);
    float sampled = 1e30f;
    // The 4001 samples include both ends. Sampling can only overestimate the true minimum, so the
    // result may beat it freely but may exceed it only by rounding.
    for (int k = 0; k <= 4000; ++k) sampled = std::min(sampled, distanceToBox(c.a + (c.b - c.a) * (k / 4000.f), half));
    EXPECT_LE(found, sampled + 1e-4f) << "segment (" << c.a.x << ", " << c.a.y << ", " << c.a.z << ") to (" << c.b.x
                                      << ", " << c.b.y << ", " << c.b.z << ")";
  }
}

class CapsuleOnBox : public PhysicsTest {
 protected:
  // The height includes both caps, so the inner segment reaches 0.9 - 0.35 = 0.55 to each side of
  // the centre.
  CapsuleCollider& capsule(SceneObject& o, int direction, Vec3 centre = {}) {
    auto& c = o.addComponent<CapsuleCollider>();
    c.radius = 0.35f;
    c.height = 1.8f;
    c.direction = direction;
    c.center = centre;
    return c;
  }
};

TEST_F(CapsuleOnBox, CapsulesComeToRestOnTheBoxWhateverTheirAxis) {
  ground(false);
  struct Case {
    const char* name;
    int direction;
    Vec3 centre;
    float restY;  // the object's height at rest
  } cases[] = {
      {"standing", 1, {}, 0.9f},
      {"feet at the origin (one offset part)", 1, {0, 0.9f, 0}, 0},
      {"lying along x", 0, {}, 0.35f},
      {"lying along z", 2, {}, 0.35f},
  };
  float x = -6;
  for (const Case& c : cases) {
    // x grows before use, which puts the objects at -3, 0, 3 and 6, each dropped from 0.5 above
    // its rest height. The checking loop resets x and must walk the cases in the same order.
    SceneObject& o = object(c.name, {x += 3, c.restY + 0.5f, 0}, false);
    capsule(o, c.direction, c.centre);
    body(o, 70).freezeRotation = true;
  }
  steps(150);
  x = -6;
  for (const Case& c : cases) {
    SceneObject* o = nullptr;
    e.forEachObject([&](SceneObject& s) {
      if (s.name() == c.name) o = &s;
    });
    ASSERT_NE(o, nullptr);
    EXPECT_NEAR(o->position().y, c.restY, 0.01f) << c.name;
    EXPECT_NEAR(o->position().x, x += 3, 0.01f) << c.name << ": no sideways drift";
  }
}

TEST_F(CapsuleOnBox, AWallHoldsACapsuleDrivenIntoItAndOneStartedInsideIsPushedOut) {
  ground(false);
  SceneObject& wall = object("wall", {2, 1, 0}, false);
  box(wall, {1, 2, 4});  // its face at x = 1.5
  SceneObject& walker = object("walker", {0, 0.9f, -1});
  capsule(walker, 1);
  Rigidbody& rb = body(walker, 70);
  rb.freezeRotation = true;
  // 0.3 deep, past the face at 1.5.
  SceneObject& stuck = object("stuck", {1.8f, 0.95f, 1}, false);  // its segment inside the wall's core
  capsule(stuck, 1);
  body(stuck, 70).freezeRotation = true;
  for (int i = 0; i < 120; ++i) {
    // Set before each step because the contact takes the sideways speed away; the vertical speed
    // is kept so gravity still acts.
    rb.setVelocity({2, rb.velocity().y, 0});
    steps(1);
  }
  EXPECT_NEAR(walker.position().x, 1.5f - 0.35f, 0.03f) << "pressed against the face, not through it";
  EXPECT_EQ(countOf("walker.contact(wall)"), 1);
  const float sx = stuck.position().x;
  // Either side will do, with 0.05 of slack on the radius: below 1.2 or above 2.8.
  EXPECT_TRUE(sx < 1.5f - 0.3f || sx > 2.5f + 0.3f) << "pushed out of the wall, at x " << sx;
}

TEST_F(CapsuleOnBox, BoxQueriesFindACapsuleTheyTouchAndNotOneJustOutOfReach) {
  SceneObject& o = object("unit", {0, 0, 0}, false);
  capsule(o, 1, {0, 0.9f, 0});
  // Without gravity the capsule is still at the origin after the step. Its side then touches a
  // query box up to 0.35 + 0.45 = 0.8 away, so 0.79 finds it and 0.85 does not.
  body(o, 70, false);
  steps(1);
  struct Case {
    float x;  // the query box's centre; half size 0.45
    bool found;
  } cases[] = {{0.7f, true}, {0.79f, true}, {0.85f, false}, {-0.79f, true}, {1.5f, false}};
  for (const Case& c : cases)
    EXPECT_EQ(world->overlapBox({c.x, 1, 0}, {0.45f, 0.45f, 0.45f}, Quat::identity(), kAllLayers).size(),
              c.found ? 1u : 0u)
        << c.x;
}

}  // namespace
