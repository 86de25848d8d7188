#pragma once
// Rotations. Euler angles are degrees applied z, then x, then y, so that the
// forward of pitch p and yaw y is (sin y cos p, -sin p, cos y cos p).

#include "engine/math/vec3.h"

namespace eng {

struct Quat {
  float x = 0, y = 0, z = 0, w = 1;

  constexpr Quat() = default;
  constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  static constexpr Quat identity() { return {0, 0, 0, 1}; }
  static Quat euler(float xDeg, float yDeg, float zDeg);
  static Quat euler(Vec3 deg) { return euler(deg.x, deg.y, deg.z); }
  static Quat angleAxis(float deg, Vec3 axis);
  // Rotation whose forward is `forward` and whose up is as close to `up` as
  // possible; a zero forward gives identity.
  static Quat lookRotation(Vec3 forward, Vec3 up = Vec3::up());
  // Spherical interpolation, t clamped to [0, 1], the short way round.
  static Quat slerp(Quat a, Quat b, float t);
  static Quat lerp(Quat a, Quat b, float t);
  static Quat rotateTowards(Quat from, Quat to, float maxDegrees);
  static Quat fromToRotation(Vec3 from, Vec3 to);
  static float angle(Quat a, Quat b);  // degrees, 0..180
  static constexpr float dot(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

  // Euler angles in degrees, each in [0, 360).
  Vec3 eulerAngles() const;
  Quat inverse() const;
  Quat normalized() const;

  Quat operator*(Quat o) const;
  Vec3 operator*(Vec3 v) const;
  constexpr bool operator==(const Quat&) const = default;
};

namespace mathf {
constexpr float kPi = 3.14159265358979f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;
float clamp(float v, float lo, float hi);
float clamp01(float v);
float lerp(float a, float b, float t);  // t clamped to [0, 1]
// Interpolates angles in degrees the short way round; t clamped to [0, 1].
float lerpAngle(float a, float b, float t);
// Shortest signed difference b - a in degrees, in (-180, 180].
float deltaAngle(float a, float b);
float moveTowards(float current, float target, float maxDelta);
float repeat(float t, float length);
float pingPong(float t, float length);
float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt,
                 float maxSpeed = 1e30f);
bool approximately(float a, float b);
}  // namespace mathf

}  // namespace eng
