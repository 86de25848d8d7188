/*
 * Checks the scalar helpers: interpolation, angles in degrees, wrapping, stepping and damped
 * following. Most tests run a table of inputs and expected results, while the damping tests step a
 * value frame by frame, because the helper keeps its velocity in the caller's variable between
 * calls.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "engine/math/quat.h"

namespace eng {
namespace {

TEST(Mathf, LerpAndClamp) {
  EXPECT_FLOAT_EQ(mathf::lerp(2, 4, 0.5f), 3);
  // t is held to 0..1, so -1 gives the start and 3 gives the end.
  EXPECT_FLOAT_EQ(mathf::lerp(2, 4, -1), 2);
  EXPECT_FLOAT_EQ(mathf::lerp(2, 4, 3), 4);
  EXPECT_FLOAT_EQ(mathf::clamp(5, -1, 1), 1);
  EXPECT_FLOAT_EQ(mathf::clamp(-5, -1, 1), -1);
  EXPECT_FLOAT_EQ(mathf::clamp01(0.3f), 0.3f);
}

TEST(Mathf, DeltaAngleIsShortestSignedDifference) {
  struct Case {
    float a, b, d;
  };
  // The result lies above -180 and up to 180: 0 to 190 becomes 190 - 360 = -170, while exactly
  // half a turn is +180 in either direction.
  const Case cases[] = {{0, 180, 180},  {180, 0, 180},  {0, -180, 180}, {0, 190, -170}, {10, 350, -20},
                        {350, 10, 20},  {720, 10, 10},  {-170, 170, -20}, {0, 0, 0},    {45, 45 + 1080, 0}};
  for (const auto& c : cases) EXPECT_NEAR(mathf::deltaAngle(c.a, c.b), c.d, 1e-4f) << c.a << " -> " << c.b;
}

TEST(Mathf, LerpAngleGoesTheShortWay) {
  struct Case {
    float a, b, t, out;
  };
  // The start plus t times the short difference, with t clamped. From 0 to 270 the difference is
  // -90, so halfway is -45 and not 135.
  const Case cases[] = {
      {350, 10, 0.5f, 360},  // not wrapped back to 0
      {10, 350, 0.5f, 0},     {0, 270, 0.5f, -45}, {170, -170, 0.5f, 180},
      {0, 90, 2, 90},         {0, 90, -1, 0},      {20, 40, 0.25f, 25},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(mathf::lerpAngle(c.a, c.b, c.t), c.out, 1e-4f) << c.a << " -> " << c.b << " at " << c.t;
}

TEST(Mathf, RepeatAndPingPong) {
  struct Case {
    float t, len, repeat, pingPong;
  };
  // For t = -1 and length 3, repeat gives -1 + 3 = 2. pingPong wraps over twice the length, to 5,
  // and folds back: 3 - |5 - 3| = 1. A length of 0 must give 0, not NaN.
  const Case cases[] = {{7, 3, 1, 1},     {-1, 3, 2, 1},     {3, 3, 0, 3},  {1, 2, 1, 1},
                        {3, 2, 1, 1},     {4, 2, 0, 0},      {5, 2, 1, 1},  {-1, 2, 1, 1},
                        {5, 0, 0, 0},     {2.5f, 2, 0.5f, 1.5f}};
  for (const auto& c : cases) {
    EXPECT_NEAR(mathf::repeat(c.t, c.len), c.repeat, 1e-5f) << c.t << " / " << c.len;
    EXPECT_NEAR(mathf::pingPong(c.t, c.len), c.pingPong, 1e-5f) << c.t << " / " << c.len;
  }
}

TEST(Mathf, MoveTowards) {
  EXPECT_FLOAT_EQ(mathf::moveTowards(0, 10, 3), 3);
  EXPECT_FLOAT_EQ(mathf::moveTowards(10, 0, 3), 7);
  EXPECT_FLOAT_EQ(mathf::moveTowards(0, 10, 20), 10);
  EXPECT_FLOAT_EQ(mathf::moveTowards(5, 5, 1), 5);
}

TEST(Mathf, SmoothDampFollowsACriticallyDampedSpring) {
  // Closed form from rest: x(t) = target - d (1 + w t) e^(-w t), w = 2 / smoothTime.
  const float smoothTime = 0.3f, dt = 1.0f / 60.0f, w = 2.0f / smoothTime;
  float x = 0, v = 0;
  for (int frame = 1; frame <= 120; ++frame) {
    // v is both input and output; resetting it between frames would restart the spring from rest.
    x = mathf::smoothDamp(x, 10, v, smoothTime, dt);
    ASSERT_LE(x, 10.0f) << "overshot at frame " << frame;
    const float t = frame * dt;
    EXPECT_NEAR(x, 10 - 10 * (1 + w * t) * std::exp(-w * t), 0.05f) << "frame " << frame;
  }
  EXPECT_NEAR(x, 10, 0.02f);
  EXPECT_NEAR(v, 0, 0.2f);
}

TEST(Mathf, SmoothDampLimitsSpeedAndSurvivesAZeroFrame) {
  float x = 0, v = 0;
  // The last argument caps the speed at 2. Sixty steps of 1/60 s can therefore cover about 2
  // units, although the target is 100 away.
  for (int i = 0; i < 60; ++i) x = mathf::smoothDamp(x, 100, v, 0.1f, 1.0f / 60.0f, 2.0f);
  EXPECT_GT(x, 1.5f);
  EXPECT_LE(x, 2.05f);  // one second at 2 units/s

  // A paused frame (dt 0) while already at the target must not make the
  // velocity NaN, or every later frame would be NaN too.
  float at = 5, vel = 0;
  at = mathf::smoothDamp(at, 5, vel, 0.3f, 0.0f);
  EXPECT_FLOAT_EQ(at, 5);
  EXPECT_FALSE(std::isnan(vel));
  EXPECT_GT(mathf::smoothDamp(at, 8, vel, 0.3f, 1.0f / 60.0f), 5.0f);

  // Away from the target a zero step must return the current value unchanged.
  float away = 1, vel2 = 0;
  EXPECT_FLOAT_EQ(mathf::smoothDamp(away, 8, vel2, 0.3f, 0.0f), 1);
}

TEST(Mathf, Approximately) {
  struct Case {
    float a, b;
    bool same;
  };
  // The tolerance grows with the magnitude: at 1e6 a gap of 0.5 passes and 2 does not. Near zero a
  // small absolute limit takes over, between 5e-7 and 1e-6.
  const Case cases[] = {
      {1, 1 + FLT_EPSILON, true}, {0, 5e-7f, true},     {0, 1e-6f, false}, {0, -2e-6f, false},
      {1e6f, 1e6f + 0.5f, true},  {1e6f, 1e6f + 2, false}, {-3, -3, true},  {1, -1, false},
  };
  for (const auto& c : cases) EXPECT_EQ(mathf::approximately(c.a, c.b), c.same) << c.a << " vs " << c.b;
}

}  // namespace
}  // namespace eng
