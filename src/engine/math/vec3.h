/*
 * Vectors are passed by value. The plain arithmetic is inline here, and the operations that guard
 * against tiny lengths or rounding, such as `normalized`, `angle` and `project`, are built on it
 * in math.cpp.
 */
#pragma once
// Value types of the engine's space: y up, z forward, left-handed; angles in
// degrees; single precision throughout (game rules depend on float rounding).

#include <cmath>

namespace eng {

struct Vec3 {
  float x = 0, y = 0, z = 0;

  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

  static constexpr Vec3 zero() { return {0, 0, 0}; }
  static constexpr Vec3 one() { return {1, 1, 1}; }
  static constexpr Vec3 up() { return {0, 1, 0}; }
  static constexpr Vec3 down() { return {0, -1, 0}; }
  static constexpr Vec3 forward() { return {0, 0, 1}; }
  static constexpr Vec3 back() { return {0, 0, -1}; }
  static constexpr Vec3 right() { return {1, 0, 0}; }
  static constexpr Vec3 left() { return {-1, 0, 0}; }

  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
  Vec3& operator-=(Vec3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
  // Exact comparison per component: 0 equals -0, and a vector holding NaN differs even from
  // itself.
  constexpr bool operator==(const Vec3&) const = default;

  float length() const { return std::sqrt(x * x + y * y + z * z); }
  constexpr float sqrLength() const { return x * x + y * y + z * z; }
  // Length at or below 0.00001 normalises to zero rather than to garbage.
  Vec3 normalized() const;

  static constexpr float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // The order matters, since swapping the arguments negates the result: right x up is forward, up
  // x right is back.
  static constexpr Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static constexpr Vec3 scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static float distance(Vec3 a, Vec3 b) { return (a - b).length(); }
  // t clamped to [0, 1].
  static Vec3 lerp(Vec3 a, Vec3 b, float t);
  static Vec3 lerpUnclamped(Vec3 a, Vec3 b, float t);
  // Unsigned angle in degrees, 0..180.
  static float angle(Vec3 a, Vec3 b);
  // Lands exactly on `target` once it is within `maxDelta`; a negative `maxDelta` moves away from
  // it.
  static Vec3 moveTowards(Vec3 current, Vec3 target, float maxDelta);
  // `onNormal` may have any length, as the result is divided by its squared length; a practically
  // zero one gives zero, which makes `projectOnPlane` return `v` unchanged.
  static Vec3 project(Vec3 v, Vec3 onNormal);
  static Vec3 projectOnPlane(Vec3 v, Vec3 planeNormal);
};

constexpr Vec3 operator*(float s, Vec3 v) { return v * s; }

}  // namespace eng
