/*
 * Checks the quaternion type against rotation matrices written here and against known directions.
 * Angles are in degrees, and euler angles hold pitch, yaw and roll in x, y and z. Since a rotation
 * has two quaternions and often several sets of euler angles, results are mostly compared by what
 * they do to vectors or with sameRotation, and by single angles only where the answer is unique.
 * The later tests cover building, blending and limiting rotations, including inputs that leave the
 * axis or the roll open.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/math_test_util.h"
#include "engine/math/quat.h"

namespace eng {
namespace {

using test::near;
using test::sameRotation;

// Rotation matrices written out by hand, independent of the quaternion code.
struct Mat3 {
  // Indexed as row, then column, and multiplied with column vectors, so in a product the matrix
  // next to the vector acts first.
  float m[3][3];
  Vec3 operator*(Vec3 v) const {
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
  }
};
constexpr float kRad = 3.14159265358979f / 180.0f;
// A positive angle turns up towards forward: at 90 degrees (0, 1, 0) becomes (0, 0, 1).
Mat3 rotX(float deg) {
  const float c = std::cos(deg * kRad), s = std::sin(deg * kRad);
  return {{{1, 0, 0}, {0, c, -s}, {0, s, c}}};
}
// A positive angle turns forward towards right: at 90 degrees (0, 0, 1) becomes (1, 0, 0).
Mat3 rotY(float deg) {
  const float c = std::cos(deg * kRad), s = std::sin(deg * kRad);
  return {{{c, 0, s}, {0, 1, 0}, {-s, 0, c}}};
}
// A positive angle turns right towards up, and so up towards left.
Mat3 rotZ(float deg) {
  const float c = std::cos(deg * kRad), s = std::sin(deg * kRad);
  return {{{c, -s, 0}, {s, c, 0}, {0, 0, 1}}};
}
// Rodrigues' formula for a rotation about a unit axis.
Mat3 rotAxis(float deg, Vec3 n) {
  // The formula holds only for a unit n, so callers normalize the axis first.
  const float c = std::cos(deg * kRad), s = std::sin(deg * kRad), k = 1 - c;
  return {{{c + n.x * n.x * k, n.x * n.y * k - n.z * s, n.x * n.z * k + n.y * s},
           {n.y * n.x * k + n.z * s, c + n.y * n.y * k, n.y * n.z * k - n.x * s},
           {n.z * n.x * k - n.y * s, n.z * n.y * k + n.x * s, c + n.z * n.z * k}}};
}

// Smallest difference between two angles in degrees, for comparing results
// that may sit either side of 0/360.
float angleGap(float a, float b) {
  // 359.999 and 0.001 differ by 359.998 as numbers; taking the smaller of d and 360 - d gives the
  // true gap of 0.002.
  const float d = std::fmod(std::fabs(a - b), 360.0f);
  return std::fmin(d, 360.0f - d);
}

TEST(QuatEuler, ForwardOfPitchAndYaw) {
  struct Case {
    Vec3 euler;
    Vec3 forward;
  };
  // Forward is (cos pitch * sin yaw, -sin pitch, cos pitch * cos yaw). For pitch 30 and yaw 45
  // that is 0.8660 * 0.7071 = 0.6124 in x and z and -0.5 in y, so a positive pitch looks down.
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 1}},
      {{0, 90, 0}, {1, 0, 0}},
      {{0, -90, 0}, {-1, 0, 0}},
      {{0, 180, 0}, {0, 0, -1}},
      {{90, 0, 0}, {0, -1, 0}},
      {{-90, 0, 0}, {0, 1, 0}},
      {{30, 45, 0}, {0.6123724f, -0.5f, 0.6123724f}},
      {{30, 45, 70}, {0.6123724f, -0.5f, 0.6123724f}},  // roll leaves forward alone
      {{-20, -120, 0}, {-0.8137977f, 0.3420201f, -0.4698463f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "euler " << c.euler);
    EXPECT_TRUE(near(Quat::euler(c.euler) * Vec3::forward(), c.forward));
  }
}

TEST(QuatEuler, OtherAxesFollowTheSameHandedness) {
  EXPECT_TRUE(near(Quat::euler(0, 0, 90) * Vec3::up(), Vec3::left()));
  EXPECT_TRUE(near(Quat::euler(0, 90, 0) * Vec3::right(), Vec3::back()));
  EXPECT_TRUE(near(Quat::euler(90, 0, 0) * Vec3::up(), Vec3::forward()));
}

TEST(QuatEuler, AppliesRollThenPitchThenYaw) {
  const Vec3 angles[] = {{30, 45, 60}, {-70, 200, 15}, {10, -30, -170}};
  const Vec3 vectors[] = {{1, 0, 0}, {0, 1, 0}, {0.3f, -2, 5}};
  for (Vec3 a : angles) {
    const Quat q = Quat::euler(a);
    for (Vec3 v : vectors) {
      SCOPED_TRACE(::testing::Message() << "euler " << a << " v " << v);
      // Read from the inside out: roll acts on v first, then pitch, then yaw. The tolerance is
      // doubled because rounding builds up over three products and |v| reaches about 5.
      EXPECT_TRUE(near(q * v, rotY(a.y) * (rotX(a.x) * (rotZ(a.z) * v)), 2e-5f));
    }
  }
}

TEST(QuatAngleAxis, RotatesLikeTheMatrix) {
  struct Case {
    float deg;
    Vec3 axis;
  };
  // The axes are deliberately not unit length, and 400 degrees goes past a full turn; angleAxis
  // has to cope with both.
  const Case cases[] = {{90, {0, 1, 0}}, {-35, {1, 2, 3}}, {170, {0, 0, -4}}, {400, {1, -1, 0.5f}}};
  const Vec3 v{0.5f, -1.5f, 2};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.deg << " about " << c.axis);
    EXPECT_TRUE(near(Quat::angleAxis(c.deg, c.axis) * v, rotAxis(c.deg, c.axis.normalized()) * v, 2e-5f));
  }
  // A zero axis names no direction to turn about, so the result is no turn at all.
  EXPECT_EQ(Quat::angleAxis(45, Vec3::zero()), Quat::identity());
}

TEST(QuatCompose, RightOperandAppliesFirst) {
  const Quat yaw = Quat::angleAxis(90, Vec3::up());
  const Quat pitch = Quat::angleAxis(90, Vec3::right());
  // Pitch takes forward to down, which lies on the yaw axis and so stays put. In the other order
  // yaw takes forward to right, which is the pitch axis.
  EXPECT_TRUE(near((yaw * pitch) * Vec3::forward(), Vec3::down()));   // pitch, then yaw
  EXPECT_TRUE(near((pitch * yaw) * Vec3::forward(), Vec3::right()));  // yaw, then pitch

  const Quat a = Quat::euler(20, -75, 140), b = Quat::euler(-60, 10, 33);
  const Vec3 v{1, 2, -3};
  EXPECT_TRUE(near((a * b) * v, a * (b * v), 2e-5f));
  EXPECT_TRUE(near((a * a.inverse()) * v, v, 2e-5f));
  EXPECT_TRUE(sameRotation(b.inverse() * b, Quat::identity()));
}

TEST(QuatEulerAngles, RoundTripsToTheSameAngles) {
  struct Case {
    Vec3 in, out;
    float tol = 2e-3f;
  };
  // Inputs outside 0..360 come back wrapped, such as -30 as 330 and -170 as 190. Pitch stays
  // within 90 degrees of level, where the three angles have a single answer and can be compared
  // one by one.
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 0}},
      {{30, 45, 60}, {30, 45, 60}},
      {{-30, 200, -10}, {330, 200, 350}},
      {{10, -170, 170}, {10, 190, 170}},
      {{80, 300, 20}, {80, 300, 20}},
      {{-85, 10, 359}, {275, 10, 359}},
      // Close to gimbal lock a float quaternion pins yaw and roll down less
      // tightly.
      {{89.9f, 30, 40}, {89.9f, 30, 40}, 1e-2f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "euler " << c.in);
    const Vec3 e = Quat::euler(c.in).eulerAngles();
    EXPECT_LT(angleGap(e.x, c.out.x), c.tol) << e;
    EXPECT_LT(angleGap(e.y, c.out.y), c.tol) << e;
    EXPECT_LT(angleGap(e.z, c.out.z), c.tol) << e;
  }
}

TEST(QuatEulerAngles, GivesAnEquivalentRotationInRange) {
  // Includes gimbal lock (pitch +-90) and angles with more than one answer.
  const Vec3 cases[] = {{90, 30, 0},  {90, 30, 40},   {-90, 200, 10}, {270, 10, 0},
                        {89.99f, 30, 40}, {180, 0, 0}, {0, -1e-5f, 0}, {-1e-5f, 720, -1e-5f},
                        {135, -45, 300}};
  for (Vec3 in : cases) {
    SCOPED_TRACE(::testing::Message() << "euler " << in);
    const Quat q = Quat::euler(in);
    const Vec3 e = q.eulerAngles();
    // The range excludes 360 itself. A tiny negative angle is the trap: -1e-5 + 360 rounds to
    // exactly 360 in single precision, so wrapping by addition alone would fail here.
    for (float a : {e.x, e.y, e.z}) {
      EXPECT_GE(a, 0.0f);
      EXPECT_LT(a, 360.0f);
    }
    // The angles themselves may differ from the input: {135, -45, 300} and {45, 135, 120} are the
    // same rotation. At pitch 90 only a combination of yaw and roll is fixed.
    EXPECT_TRUE(sameRotation(Quat::euler(e), q, 2e-4f)) << e;
  }
  // Whatever yaw and roll become at gimbal lock, straight down has to stay 90 and straight up 270.
  EXPECT_NEAR(Quat::euler(90, 30, 40).eulerAngles().x, 90.0f, 1e-3f);
  EXPECT_NEAR(Quat::euler(-90, 30, 40).eulerAngles().x, 270.0f, 1e-3f);
}

TEST(QuatLookRotation, RecoversForwardAndUp) {
  struct Case {
    Vec3 forward, up;
  };
  const Case cases[] = {
      {{0, 0, 1}, {0, 1, 0}},   {{1, 0, 0}, {0, 1, 0}},      {{0, 0, -3}, {0, 1, 0}},
      {{1, 1, 1}, {0, 1, 0}},   {{0.3f, -0.8f, 0.2f}, {0, 2, 0}}, {{1, 0, 0}, {0, 0, 1}},
      {{0, -1, 0.01f}, {0, 1, 0}}, {{2, 3, -1}, {1, 1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "forward " << c.forward << " up " << c.up);
    const Vec3 f = c.forward.normalized();
    // The up hint need not be at right angles to forward. Removing its part along f leaves the
    // nearest direction that is, which is where the rotated up axis must end. This needs a hint
    // that is not parallel to forward, or u would be zero.
    const Vec3 u = (c.up - f * Vec3::dot(c.up, f)).normalized();
    const Quat q = Quat::lookRotation(c.forward, c.up);
    EXPECT_NEAR(Quat::dot(q, q), 1.0f, 1e-5f);
    EXPECT_TRUE(near(q * Vec3::forward(), f));
    EXPECT_TRUE(near(q * Vec3::up(), u, 1e-4f));
  }
}

TEST(QuatLookRotation, MatchesEulerPitchAndYaw) {
  for (Vec3 a : {Vec3{0, 90, 0}, Vec3{30, 45, 0}, Vec3{-60, 250, 0}, Vec3{85, -10, 0}}) {
    SCOPED_TRACE(::testing::Message() << "euler " << a);
    const Quat q = Quat::euler(a);
    // The angles have no roll, because a forward vector alone cannot carry one; a rolled q would
    // not come back.
    EXPECT_TRUE(sameRotation(Quat::lookRotation(q * Vec3::forward()), q, 1e-4f));
  }
}

TEST(QuatLookRotation, DegenerateInputsStayValid) {
  EXPECT_EQ(Quat::lookRotation(Vec3::zero()), Quat::identity());
  // A forward this short counts as zero rather than being scaled up to a direction.
  EXPECT_EQ(Quat::lookRotation({0, 1e-7f, 0}), Quat::identity());

  struct Case {
    Vec3 forward, up;
  };
  // Forward parallel to up, or no up at all: any roll will do, but the
  // result must be a real rotation that looks along forward.
  const Case cases[] = {{{0, 1, 0}, {0, 1, 0}},  {{0, -2, 0}, {0, 1, 0}}, {{0, 0, 1}, {0, 0, -1}},
                        {{0, 0, -1}, {0, 0, -1}}, {{1, 2, 3}, {2, 4, 6}},  {{1, 0, 0}, {0, 0, 0}},
                        {{-1, 0, 0}, {1, 0, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "forward " << c.forward << " up " << c.up);
    const Quat q = Quat::lookRotation(c.forward, c.up);
    EXPECT_NEAR(Quat::dot(q, q), 1.0f, 1e-5f);
    EXPECT_TRUE(near(q * Vec3::forward(), c.forward.normalized()));
    // The roll is open, so up is only required to stay at right angles to forward.
    EXPECT_NEAR(Vec3::dot(q * Vec3::up(), c.forward.normalized()), 0.0f, 1e-5f);
  }
}

TEST(QuatSlerp, EndpointsMidpointAndClamp) {
  const Quat a = Quat::euler(0, 0, 0), b = Quat::euler(0, 90, 0);
  EXPECT_TRUE(sameRotation(Quat::slerp(a, b, 0), a));
  EXPECT_TRUE(sameRotation(Quat::slerp(a, b, 1), b));
  EXPECT_TRUE(sameRotation(Quat::slerp(a, b, 0.5f), Quat::euler(0, 45, 0)));
  // The turn is even in angle: a quarter of 90 is 22.5, where a normalized straight-line blend
  // would give about 21.6.
  EXPECT_TRUE(sameRotation(Quat::slerp(a, b, 0.25f), Quat::euler(0, 22.5f, 0)));
  EXPECT_TRUE(sameRotation(Quat::slerp(a, b, -1), a));
  EXPECT_TRUE(sameRotation(Quat::slerp(a, b, 2), b));

  const Quat c = Quat::euler(20, 40, 60), d = Quat::euler(-50, 170, 5);
  // Going 0.3 of the way from c is the same point as going 0.7 of the way from d.
  EXPECT_TRUE(sameRotation(Quat::slerp(c, d, 0.3f), Quat::slerp(d, c, 0.7f)));
}

TEST(QuatSlerp, TakesTheShortWay) {
  const Quat a = Quat::identity();
  const Quat b = Quat::angleAxis(350, Vec3::up());  // w < 0: the long way is 350 degrees
  // 350 degrees is the same as -10, so halfway is -5; blending without a sign flip would go the
  // long way, to 175.
  EXPECT_TRUE(sameRotation(Quat::slerp(a, b, 0.5f), Quat::euler(0, -5, 0)));
  EXPECT_TRUE(sameRotation(Quat::lerp(a, b, 0.5f), Quat::euler(0, -5, 0)));

  const Quat c = Quat::euler(0, 90, 0);
  // The same rotation as c with all signs turned. Its dot product with a is negative, so slerp has
  // to flip one side to reach 45.
  const Quat negC{-c.x, -c.y, -c.z, -c.w};
  EXPECT_TRUE(sameRotation(Quat::slerp(a, negC, 0.5f), Quat::euler(0, 45, 0)));
}

TEST(QuatSlerp, NearlyEqualRotationsGiveAUnitResult) {
  // Only 0.001 degrees apart: the sine that the slerp formula divides by is almost zero, and is
  // exactly zero for the a, a case below.
  const Quat a = Quat::euler(0, 10, 0), b = Quat::euler(0, 10.001f, 0);
  const Quat m = Quat::slerp(a, b, 0.5f);
  EXPECT_NEAR(Quat::dot(m, m), 1.0f, 1e-6f);
  EXPECT_TRUE(sameRotation(m, Quat::euler(0, 10.0005f, 0)));
  EXPECT_TRUE(sameRotation(Quat::slerp(a, a, 0.5f), a));
}

// For 0.01 degrees the cosine of the half angle is about 1 - 4e-9, which is 1 in single precision.
// Taking the angle from the dot product alone would give 0 in the last check.
TEST(QuatAngle, DegreesBetweenRotations) {
  const Quat id = Quat::identity();
  EXPECT_NEAR(Quat::angle(id, Quat::euler(0, 90, 0)), 90.0f, 1e-3f);
  EXPECT_NEAR(Quat::angle(Quat::euler(0, 10, 0), Quat::euler(0, 350, 0)), 20.0f, 1e-3f);
  EXPECT_NEAR(Quat::angle(id, Quat::euler(180, 0, 0)), 180.0f, 1e-3f);
  const Quat q = Quat::euler(30, 60, 90);
  EXPECT_NEAR(Quat::angle(q, Quat{-q.x, -q.y, -q.z, -q.w}), 0.0f, 1e-3f);
  // Small angles must survive single precision.
  EXPECT_NEAR(Quat::angle(id, Quat::euler(0, 0.01f, 0)), 0.01f, 1e-4f);
}

TEST(QuatRotateTowards, StepsByAtMostTheLimit) {
  const Quat from = Quat::identity(), to = Quat::euler(0, 90, 0);
  EXPECT_TRUE(sameRotation(Quat::rotateTowards(from, to, 30), Quat::euler(0, 30, 0)));
  EXPECT_TRUE(sameRotation(Quat::rotateTowards(from, to, 100), to));
  EXPECT_TRUE(sameRotation(Quat::rotateTowards(from, from, 5), from));
  // A negative step turns away, but no further than opposite to the target.
  EXPECT_TRUE(sameRotation(Quat::rotateTowards(from, to, -30), Quat::euler(0, -30, 0)));
  // The target is 90 degrees away, so turning back can go 180 - 90 = 90 degrees before reaching
  // the opposite side, and -500 stops there.
  EXPECT_TRUE(sameRotation(Quat::rotateTowards(from, to, -500), Quat::euler(0, -90, 0), 1e-4f));
}

TEST(QuatFromToRotation, TurnsFromOntoTo) {
  struct Case {
    Vec3 from, to;
  };
  // The second row holds opposite vectors. Their cross product is zero and gives no axis, so a
  // perpendicular one has to be found another way.
  const Case cases[] = {
      {{0, 0, 1}, {1, 0, 0}}, {{0, 0, 1}, {1, 1, 0}},  {{2, 0, 0}, {0, 0, -5}}, {{1, 2, 3}, {1, 2, 3}},
      {{0, 0, 1}, {0, 0, -1}}, {{1, 0, 0}, {-3, 0, 0}}, {{0, 1, 0}, {0, -1, 0}}, {{1, 2, 3}, {-1, -2, -3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.from << " -> " << c.to);
    const Quat q = Quat::fromToRotation(c.from, c.to);
    EXPECT_NEAR(Quat::dot(q, q), 1.0f, 1e-5f);
    // Lengths play no part: both sides are normalized, so {2, 0, 0} may turn onto {0, 0, -5}.
    EXPECT_TRUE(near(q * c.from.normalized(), c.to.normalized()));
    // The smallest turn: its angle is the angle between the vectors.
    EXPECT_NEAR(Quat::angle(Quat::identity(), q), Vec3::angle(c.from, c.to), 0.05f);
  }
  EXPECT_EQ(Quat::fromToRotation(Vec3::zero(), Vec3::up()), Quat::identity());
}

TEST(QuatNormalize, ZeroBecomesIdentity) {
  EXPECT_EQ(Quat(0, 0, 0, 0).normalized(), Quat::identity());
  EXPECT_EQ(Quat(0, 0, 0, 0).inverse(), Quat::identity());
  // Dividing by the length, 2.828, gives (0, 0.7071, 0, 0.7071), the sine and cosine of 45
  // degrees: a turn of 90 about y.
  EXPECT_TRUE(sameRotation(Quat(0, 2, 0, 2).normalized(), Quat::euler(0, 90, 0)));
}

}  // namespace
}  // namespace eng
