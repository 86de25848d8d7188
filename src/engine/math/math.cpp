#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/math/quat.h"
#include "engine/math/rgba.h"
#include "engine/math/vec3.h"

namespace eng {

// ---------------------------------------------------------------- mathf

namespace mathf {

float clamp(float v, float lo, float hi) {
  if (v < lo) return lo;
  if (v > hi) return hi;
  return v;
}

float clamp01(float v) { return clamp(v, 0.0f, 1.0f); }

float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }

float repeat(float t, float length) {
  // A non-positive length has no period; answer 0 instead of dividing by zero.
  if (!(length > 0.0f)) return 0.0f;
  // The clamp catches rounding that would land exactly on `length` or below 0.
  return clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float pingPong(float t, float length) {
  t = repeat(t, length * 2.0f);
  return length - std::fabs(t - length);
}

float deltaAngle(float a, float b) {
  float d = repeat(b - a, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  return d;
}

// Not wrapped: lerpAngle(350, 10, 0.5) is 360, not 0. Callers feeding the
// result back into a rotation do not care, and an unwrapped value keeps
// the animation continuous.
float lerpAngle(float a, float b, float t) { return a + deltaAngle(a, b) * clamp01(t); }

float moveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

// Critically damped spring (Game Programming Gems 4, 1.10), with the
// exponential replaced by its usual cubic approximation.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt,
                 float maxSpeed) {
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * dt;
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float originalTarget = target;

  const float maxChange = maxSpeed * smoothTime;
  const float change = clamp(current - target, -maxChange, maxChange);
  target = current - change;

  const float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * decay;
  float out = target + (change + temp) * decay;

  // Never overshoot. Velocity is set to 0 directly: the textbook
  // (out - originalTarget) / dt is 0/0 when a frame has dt == 0.
  if ((originalTarget - current > 0.0f) == (out > originalTarget)) {
    out = originalTarget;
    velocity = 0.0f;
  }
  return out;
}

bool approximately(float a, float b) {
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), FLT_EPSILON * 8.0f);
}

}  // namespace mathf

// ---------------------------------------------------------------- Vec3

Vec3 Vec3::normalized() const {
  const float len = length();
  if (len > 1e-5f) return *this / len;
  return zero();
}

Vec3 Vec3::lerp(Vec3 a, Vec3 b, float t) { return lerpUnclamped(a, b, mathf::clamp01(t)); }

Vec3 Vec3::lerpUnclamped(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }

float Vec3::angle(Vec3 a, Vec3 b) {
  const float denom = a.length() * b.length();
  if (denom < 1e-15f) return 0.0f;
  // Rounding can push the cosine of nearly parallel vectors past +-1.
  const float c = mathf::clamp(dot(a, b) / denom, -1.0f, 1.0f);
  return std::acos(c) * mathf::kRad2Deg;
}

Vec3 Vec3::moveTowards(Vec3 current, Vec3 target, float maxDelta) {
  const Vec3 to = target - current;
  const float sqr = to.sqrLength();
  if (sqr == 0.0f || (maxDelta >= 0.0f && sqr <= maxDelta * maxDelta)) return target;
  return current + to / std::sqrt(sqr) * maxDelta;
}

Vec3 Vec3::project(Vec3 v, Vec3 onNormal) {
  const float sqr = dot(onNormal, onNormal);
  if (sqr < FLT_MIN) return zero();
  return onNormal * (dot(v, onNormal) / sqr);
}

Vec3 Vec3::projectOnPlane(Vec3 v, Vec3 planeNormal) { return v - project(v, planeNormal); }

// ---------------------------------------------------------------- Rgba

Rgba Rgba::lerp(Rgba a, Rgba b, float t) {
  t = mathf::clamp01(t);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// ---------------------------------------------------------------- Quat

namespace {

// Unit quaternion from an orthonormal basis given as the rotated x, y, z axes
// (the columns of the rotation matrix). Picks the largest diagonal term so the
// square root never works on a small, noisy value.
Quat fromBasis(Vec3 r, Vec3 u, Vec3 f) {
  const float m00 = r.x, m01 = u.x, m02 = f.x;
  const float m10 = r.y, m11 = u.y, m12 = f.y;
  const float m20 = r.z, m21 = u.z, m22 = f.z;
  const float trace = m00 + m11 + m22;
  Quat q;
  if (trace > 0.0f) {
    const float s = std::sqrt(trace + 1.0f) * 2.0f;  // 4w
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;  // 4x
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;  // 4y
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;  // 4z
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.normalized();
}

Quat slerpUnclamped(Quat a, Quat b, float t) {
  float d = Quat::dot(a, b);
  if (d < 0.0f) {  // q and -q are the same rotation; take the short arc
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  float wa, wb;
  if (d > 0.9995f) {
    // Nearly equal: sin(theta) is too small to divide by; a straight
    // interpolation is as accurate here.
    wa = 1.0f - t;
    wb = t;
  } else {
    const float theta = std::acos(d);
    const float s = std::sin(theta);
    wa = std::sin((1.0f - t) * theta) / s;
    wb = std::sin(t * theta) / s;
  }
  return Quat{wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w}
      .normalized();
}

}  // namespace

Quat Quat::euler(float xDeg, float yDeg, float zDeg) {
  const float hx = xDeg * mathf::kDeg2Rad * 0.5f;
  const float hy = yDeg * mathf::kDeg2Rad * 0.5f;
  const float hz = zDeg * mathf::kDeg2Rad * 0.5f;
  const Quat qx{std::sin(hx), 0, 0, std::cos(hx)};
  const Quat qy{0, std::sin(hy), 0, std::cos(hy)};
  const Quat qz{0, 0, std::sin(hz), std::cos(hz)};
  return qy * qx * qz;  // roll first, then pitch, then yaw
}

Quat Quat::angleAxis(float deg, Vec3 axis) {
  const Vec3 n = axis.normalized();
  if (n == Vec3::zero()) return identity();
  const float h = deg * mathf::kDeg2Rad * 0.5f;
  const float s = std::sin(h);
  return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

Quat Quat::lookRotation(Vec3 forward, Vec3 up) {
  const Vec3 f = forward.normalized();
  if (f == Vec3::zero()) return identity();
  const Vec3 right = Vec3::cross(up.normalized(), f).normalized();
  // Up parallel to forward (or zero) leaves no plane to pick the roll from;
  // every perpendicular up is equally close, so take the smallest turn from
  // the default forward, which keeps the result continuous for a camera
  // passing straight up or down.
  if (right == Vec3::zero()) return fromToRotation(Vec3::forward(), f);
  return fromBasis(right, Vec3::cross(f, right), f);
}

Quat Quat::fromToRotation(Vec3 from, Vec3 to) {
  const Vec3 a = from.normalized();
  const Vec3 b = to.normalized();
  if (a == Vec3::zero() || b == Vec3::zero()) return identity();
  const float d = Vec3::dot(a, b);
  if (d < -0.999999f) {
    // Opposite: any axis perpendicular to `from` makes a half turn.
    Vec3 axis = Vec3::cross(Vec3::right(), a);
    if (axis.sqrLength() < 1e-6f) axis = Vec3::cross(Vec3::up(), a);
    axis = axis.normalized();
    return {axis.x, axis.y, axis.z, 0.0f};
  }
  // Half-way trick: (a x b, 1 + a.b) normalised is the rotation by the angle
  // between them, without any trigonometry.
  const Vec3 c = Vec3::cross(a, b);
  return Quat{c.x, c.y, c.z, 1.0f + d}.normalized();
}

Quat Quat::slerp(Quat a, Quat b, float t) { return slerpUnclamped(a, b, mathf::clamp01(t)); }

Quat Quat::lerp(Quat a, Quat b, float t) {
  t = mathf::clamp01(t);
  const float sign = dot(a, b) < 0.0f ? -1.0f : 1.0f;  // short way round
  const float wa = 1.0f - t, wb = t * sign;
  return Quat{wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w}
      .normalized();
}

float Quat::angle(Quat a, Quat b) {
  // From the relative rotation via atan2: acos of the dot product loses
  // nearly all precision for small angles in single precision.
  const Quat r = a.inverse() * b;
  const float s = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
  return 2.0f * std::atan2(s, std::fabs(r.w)) * mathf::kRad2Deg;
}

Quat Quat::rotateTowards(Quat from, Quat to, float maxDegrees) {
  const float total = angle(from, to);
  if (total == 0.0f) return to;
  float t = std::min(1.0f, maxDegrees / total);
  // A negative step turns away from `to`, but never past the opposite
  // orientation (180 degrees from it).
  if (t < 0.0f) t = std::max(t, 1.0f - 180.0f / total);
  return slerpUnclamped(from, to, t);
}

Vec3 Quat::eulerAngles() const {
  // Rows of the rotation matrix that the three angles can be read from; with
  // R = Ry * Rx * Rz, m12 = -sin(pitch), m10 / m11 give roll and m02 / m22 yaw.
  const float m02 = 2.0f * (x * z + w * y);
  const float m10 = 2.0f * (x * y + w * z);
  const float m11 = 1.0f - 2.0f * (x * x + z * z);
  const float m12 = 2.0f * (y * z - w * x);
  const float m22 = 1.0f - 2.0f * (x * x + y * y);

  const float cosPitch = std::sqrt(m10 * m10 + m11 * m11);
  const float pitch = std::atan2(-m12, cosPitch);
  float yaw, roll;
  // Below this cos(pitch) the roll/yaw terms are mostly rounding noise; the
  // error of folding roll into yaw instead is of the same size as the
  // threshold (about sqrt of float epsilon).
  if (cosPitch > 5e-4f) {
    yaw = std::atan2(m02, m22);
    roll = std::atan2(m10, m11);
  } else {
    // Gimbal lock: yaw and roll turn about the same axis; put it all in yaw.
    const float m00 = 1.0f - 2.0f * (y * y + z * z);
    const float m20 = 2.0f * (x * z - w * y);
    yaw = std::atan2(-m20, m00);
    roll = 0.0f;
  }

  const auto wrap = [](float rad) {
    float d = mathf::repeat(rad * mathf::kRad2Deg, 360.0f);
    // Tiny negative angles round up to exactly 360.
    return d >= 360.0f ? 0.0f : d;
  };
  return {wrap(pitch), wrap(yaw), wrap(roll)};
}

Quat Quat::inverse() const {
  const float n = dot(*this, *this);
  // A zero quaternion is no rotation at all; treat it as identity, like
  // normalized() does, rather than dividing by zero.
  if (n < 1e-30f) return identity();
  return {-x / n, -y / n, -z / n, w / n};
}

Quat Quat::normalized() const {
  const float n = dot(*this, *this);
  if (n < 1e-30f) return identity();
  const float inv = 1.0f / std::sqrt(n);
  return {x * inv, y * inv, z * inv, w * inv};
}

Quat Quat::operator*(Quat o) const {
  return {w * o.x + x * o.w + y * o.z - z * o.y,
          w * o.y - x * o.z + y * o.w + z * o.x,
          w * o.z + x * o.y - y * o.x + z * o.w,
          w * o.w - x * o.x - y * o.y - z * o.z};
}

Vec3 Quat::operator*(Vec3 v) const {
  // v' = v + w t + q x t with t = 2 (q x v): q v q* for a unit q, without
  // building the matrix.
  const Vec3 q{x, y, z};
  const Vec3 t = Vec3::cross(q, v) * 2.0f;
  return v + t * w + Vec3::cross(q, t);
}

}  // namespace eng
