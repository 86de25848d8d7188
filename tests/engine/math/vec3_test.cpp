/*
 * Checks the vector helpers and the colour blend against results worked out by hand, mostly with
 * the tolerance of near. Much of it concerns the edges: vectors too short to have a direction,
 * cosines rounded past 1, steps longer than the distance left, and blend factors outside 0..1.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/math_test_util.h"
#include "engine/math/rgba.h"
#include "engine/math/vec3.h"

namespace eng {
namespace {

using test::near;

TEST(Vec3Normalized, UnitLengthOrZeroForTinyVectors) {
  struct Case {
    Vec3 in, out;
  };
  // The cut-off is on the length, between 9e-6 and 1.1e-5. The vector with three components of
  // 5e-6 has length 8.7e-6 and so still becomes zero.
  const Case cases[] = {
      {{3, 4, 0}, {0.6f, 0.8f, 0}},
      {{0, 0, -7}, {0, 0, -1}},
      {{1.1e-5f, 0, 0}, {1, 0, 0}},
      {{9e-6f, 0, 0}, {0, 0, 0}},
      {{5e-6f, -5e-6f, 5e-6f}, {0, 0, 0}},
      {{1e-30f, 0, 0}, {0, 0, 0}},
      {{0, 0, 0}, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "in " << c.in);
    EXPECT_TRUE(near(c.in.normalized(), c.out));
  }
}

TEST(Vec3Angle, UnsignedDegrees) {
  struct Case {
    Vec3 a, b;
    float deg;
  };
  // Lengths cancel out, and a zero vector, which has no direction, gives 0 rather than NaN.
  const Case cases[] = {
      {{1, 0, 0}, {0, 1, 0}, 90},   {{1, 0, 0}, {-2, 0, 0}, 180}, {{1, 2, 3}, {2, 4, 6}, 0},
      {{1, 1, 0}, {1, 0, 0}, 45},   {{0, 0, 1}, {0, -1, -1}, 135}, {{0, 0, 0}, {1, 0, 0}, 0},
      {{0, 0, 0}, {0, 0, 0}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.a << " " << c.b);
    EXPECT_NEAR(Vec3::angle(c.a, c.b), c.deg, 0.05f);
  }
}

TEST(Vec3Angle, NearlyParallelVectorsGiveNoNaN) {
  // Many of these pairs round their cosine to just above 1 in single precision.
  for (int i = 1; i <= 1000; ++i) {
    const Vec3 a{0.1f * i, 0.37f * i + 1, -0.73f * i + 2};
    const Vec3 b = a * (1.0f + i * 0.001f);
    // b is a scaled by 1.001 up to 2, so the true angles are exactly 0 and 180. A cosine beyond 1
    // or -1 must be clamped, because acos returns NaN there.
    const float same = Vec3::angle(a, b), opposite = Vec3::angle(a, -b);
    ASSERT_FALSE(std::isnan(same)) << a << " " << b;
    ASSERT_FALSE(std::isnan(opposite)) << a << " " << b;
    // Near 1 acos is steep: a cosine one float step too low already reads as about 0.02 degrees.
    EXPECT_NEAR(same, 0.0f, 0.05f);
    EXPECT_NEAR(opposite, 180.0f, 0.05f);
  }
}

TEST(Vec3Lerp, ClampsTButUnclampedExtrapolates) {
  const Vec3 a{0, 2, -4}, b{10, 4, 4};
  EXPECT_TRUE(near(Vec3::lerp(a, b, 0.25f), {2.5f, 2.5f, -2}));
  EXPECT_TRUE(near(Vec3::lerp(a, b, -1), a));
  EXPECT_TRUE(near(Vec3::lerp(a, b, 3), b));
  // a + (b - a) * 2, so y is 2 + 2 * 2 = 6.
  EXPECT_TRUE(near(Vec3::lerpUnclamped(a, b, 2), {20, 6, 12}));
  EXPECT_TRUE(near(Vec3::lerpUnclamped(a, b, -1), {-10, 0, -12}));
}

TEST(Vec3MoveTowards, StepsAlongTheLineWithoutOvershoot) {
  const Vec3 from{1, 1, 1}, to{4, 5, 1};  // 5 apart
  // The unit direction is (0.6, 0.8, 0), so a step of 2 adds 1.2 and 1.6.
  EXPECT_TRUE(near(Vec3::moveTowards(from, to, 2), {2.2f, 2.6f, 1}));
  EXPECT_TRUE(near(Vec3::moveTowards(from, to, 5), to));
  EXPECT_TRUE(near(Vec3::moveTowards(from, to, 50), to));
  // With no distance left there is no direction to divide out, and the point must stay where it
  // is.
  EXPECT_TRUE(near(Vec3::moveTowards(to, to, 1), to));
  EXPECT_TRUE(near(Vec3::moveTowards(from, to, -1), {0.4f, 0.2f, 1}));  // away
}

TEST(Vec3Project, OntoNormalAndPlane) {
  const Vec3 v{1, 2, 3};
  // The normal need not be unit length: 10 / 25 * 5 = 2.
  EXPECT_TRUE(near(Vec3::project(v, {0, 5, 0}), {0, 2, 0}));
  EXPECT_TRUE(near(Vec3::project(v, {1, 1, 0}), {1.5f, 1.5f, 0}));
  EXPECT_TRUE(near(Vec3::project(v, Vec3::zero()), Vec3::zero()));
  EXPECT_TRUE(near(Vec3::projectOnPlane(v, {0, 5, 0}), {1, 0, 3}));
  // With a zero normal nothing is projected away, so v comes back whole.
  EXPECT_TRUE(near(Vec3::projectOnPlane(v, Vec3::zero()), v));
}

// Alpha blends like the colour channels, and a channel equal at both ends stays as it is.
TEST(RgbaLerp, PerChannelWithClampedT) {
  const Rgba a{0, 0.5f, 1, 0}, b{1, 0.5f, 0, 1};
  const Rgba m = Rgba::lerp(a, b, 0.25f);
  EXPECT_FLOAT_EQ(m.r, 0.25f);
  EXPECT_FLOAT_EQ(m.g, 0.5f);
  EXPECT_FLOAT_EQ(m.b, 0.75f);
  EXPECT_FLOAT_EQ(m.a, 0.25f);
  EXPECT_EQ(Rgba::lerp(a, b, -2), a);
  EXPECT_EQ(Rgba::lerp(a, b, 2), b);
}

}  // namespace
}  // namespace eng
