#pragma once
// The few matrix operations the greybox renderer needs: column-major 4x4
// matrices as OpenGL reads them, in the engine's left-handed space (x right,
// y up, z forward), which is also OpenGL's clip space, so nothing is flipped.

#include <array>
#include <cmath>

#include "engine/math/quat.h"
#include "engine/math/vec3.h"

namespace app::window {

struct Mat4 {
  std::array<float, 16> m{};  // m[col * 4 + row]

  static Mat4 identity() {
    Mat4 r;
    r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1;
    return r;
  }
  float& at(int row, int col) { return m[static_cast<size_t>(col * 4 + row)]; }
  float at(int row, int col) const { return m[static_cast<size_t>(col * 4 + row)]; }

  Mat4 operator*(const Mat4& o) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
      for (int rr = 0; rr < 4; ++rr) {
        float s = 0;
        for (int k = 0; k < 4; ++k) s += at(rr, k) * o.at(k, c);
        r.at(rr, c) = s;
      }
    return r;
  }

  // Translation * rotation * scale.
  static Mat4 trs(eng::Vec3 t, eng::Quat q, eng::Vec3 s) {
    eng::Vec3 x = q * eng::Vec3::right(), y = q * eng::Vec3::up(), z = q * eng::Vec3::forward();
    Mat4 r = identity();
    r.at(0, 0) = x.x * s.x, r.at(1, 0) = x.y * s.x, r.at(2, 0) = x.z * s.x;
    r.at(0, 1) = y.x * s.y, r.at(1, 1) = y.y * s.y, r.at(2, 1) = y.z * s.y;
    r.at(0, 2) = z.x * s.z, r.at(1, 2) = z.y * s.z, r.at(2, 2) = z.z * s.z;
    r.at(0, 3) = t.x, r.at(1, 3) = t.y, r.at(2, 3) = t.z;
    return r;
  }

  // World to camera: the inverse of the camera's rigid transform.
  static Mat4 view(eng::Vec3 eye, eng::Quat q) {
    eng::Vec3 x = q * eng::Vec3::right(), y = q * eng::Vec3::up(), z = q * eng::Vec3::forward();
    Mat4 r = identity();
    const eng::Vec3 axes[3] = {x, y, z};
    for (int i = 0; i < 3; ++i) {
      r.at(i, 0) = axes[i].x, r.at(i, 1) = axes[i].y, r.at(i, 2) = axes[i].z;
      r.at(i, 3) = -eng::Vec3::dot(axes[i], eye);
    }
    return r;
  }

  // Camera space (z forward) to clip space; depth -1 at the near plane, 1 at
  // the far one.
  static Mat4 perspective(float fovDeg, float aspect, float nearClip, float farClip) {
    float f = 1.0f / std::tan(fovDeg * 3.14159265f / 360.0f);
    Mat4 r;
    r.at(0, 0) = f / aspect;
    r.at(1, 1) = f;
    r.at(2, 2) = (farClip + nearClip) / (farClip - nearClip);
    r.at(2, 3) = -2 * farClip * nearClip / (farClip - nearClip);
    r.at(3, 2) = 1;
    return r;
  }
};

}  // namespace app::window
