/*
 * Compares vectors and rotations within a tolerance and reports a mismatch with both values
 * spelled out. The comparisons return gtest assertion results for use inside EXPECT_TRUE, and
 * build their messages with the stream operators defined here.
 */
#pragma once
// Shared comparisons for the math tests.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "engine/math/quat.h"
#include "engine/math/vec3.h"

namespace eng {

inline std::ostream& operator<<(std::ostream& os, Vec3 v) {
  return os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
inline std::ostream& operator<<(std::ostream& os, Quat q) {
  return os << "(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
}

namespace test {

// The tolerance applies per axis, not to the distance. A NaN component makes its comparison false
// and so fails.
inline ::testing::AssertionResult near(Vec3 a, Vec3 b, float eps = 1e-5f) {
  if (std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << a << " differs from " << b << " by more than " << eps;
}

// q and -q are the same rotation.
inline ::testing::AssertionResult sameRotation(Quat a, Quat b, float eps = 1e-5f) {
  // Without this, two equally wrong non-unit values would match. Only a, the computed side, is
  // checked.
  if (std::fabs(Quat::dot(a, a) - 1.0f) > 1e-4f)
    return ::testing::AssertionFailure() << a << " is not a unit quaternion";
  // s is 1 or -1 and flips b as a whole; matching signs per component would accept different
  // rotations.
  const auto within = [&](float s) {
    return std::fabs(a.x - s * b.x) <= eps && std::fabs(a.y - s * b.y) <= eps &&
           std::fabs(a.z - s * b.z) <= eps && std::fabs(a.w - s * b.w) <= eps;
  };
  if (within(1.0f) || within(-1.0f)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << a << " and " << b << " are different rotations";
}

}  // namespace test
}  // namespace eng
