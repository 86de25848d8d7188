/*
 * Turns a camera's settings and its object's transform into picking rays, screen points and a
 * world-space view volume for culling. These take their numbers from projection(), which swaps
 * out-of-range settings for usable ones in a copy and leaves the fields as set. The view volume is
 * cached in two stages, camera-space planes and then world-space ones, so with valid settings a
 * moved camera redoes only the second. The main camera lookup is cached against the engine's
 * lookup version.
 */
#include "engine/render/camera.h"

#include <cmath>

#include "engine/core/report.h"
#include "engine/engine.h"
#include "engine/render/render_service.h"

namespace eng {

namespace {
// std::to_string gives six decimals: 0.300000 is cut to 0.3, and 60.000000 to 60 with its point
// gone.
std::string settingText(float f) {
  std::string s = std::to_string(f);
  while (s.size() > 1 && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}
}  // namespace

Camera::Projection Camera::projection() const {
  Projection p{0, aspect, nearClip, farClip};
  std::string bad;
  float fov = fieldOfView;
  // Written as a negated test so that NaN, which fails both comparisons, is replaced as well.
  if (!(fov > 0 && fov < 180)) {
    bad += " fieldOfView " + settingText(fov) + " (not in 0..180)";
    fov = kDefaultFieldOfView;
  }
  if (!(p.aspect > 0) || !std::isfinite(p.aspect)) {
    bad += " aspect " + settingText(p.aspect) + " (not above 0)";
    p.aspect = kDefaultAspect;
  }
  if (!(p.nearClip > 0) || !std::isfinite(p.nearClip)) {
    bad += " nearClip " + settingText(p.nearClip) + " (not above 0)";
    p.nearClip = kDefaultNearClip;
  }
  // Checked after nearClip is settled, as it is measured against the value in use: near 5 with far
  // 2 gives far 1005.
  if (!(p.farClip > p.nearClip) || !std::isfinite(p.farClip)) {
    bad += " farClip " + settingText(p.farClip) + " (not beyond nearClip)";
    p.farClip = p.nearClip + kDefaultFarClip;
  }
  p.defaulted = !bad.empty();
  if (bad.empty())
    forgetReport("Camera.settings", *this);
  else
    report({.module = "Camera",
            .place = object().path(),
            .message = bad.substr(1) + "; using defaults for those",
            .once = onceKey("Camera.settings", *this)});
  p.tanHalfFov = std::tan(fov * 0.5f * mathf::kDeg2Rad);
  return p;
}

Ray Camera::screenPointToRay(Vec2 pixel) const {
  const Projection p = projection();
  const Vec2 screen = screenSize();
  const float nx = 2 * pixel.x / screen.x - 1;
  const float ny = 2 * pixel.y / screen.y - 1;
  const Vec3 local{nx * p.tanHalfFov * p.aspect, ny * p.tanHalfFov, 1};
  const Quat q = object().rotation();
  // local has z 1, so scaling it by nearClip before normalizing puts the origin on the near plane.
  return {object().position() + q * (local * p.nearClip), (q * local).normalized()};
}

Vec3 Camera::worldToScreenPoint(Vec3 world) const {
  const Projection p = projection();
  const Vec2 screen = screenSize();
  const Vec3 v = object().rotation().inverse() * (world - object().position());
  // A point in the camera's own plane has no screen position; keep the
  // division finite and the side it is on.
  const float z = std::fabs(v.z) < 1e-6f ? (v.z < 0 ? -1e-6f : 1e-6f) : v.z;
  return {(v.x / (z * p.tanHalfFov * p.aspect) + 1) * 0.5f * screen.x, (v.y / (z * p.tanHalfFov) + 1) * 0.5f * screen.y,
          v.z};
}

Frustum Camera::frustum() const {
  FrustumCache& c = frustum_;
  const bool same = c.settingsValid && c.fieldOfView == fieldOfView && c.aspect == aspect && c.nearClip == nearClip &&
                    c.farClip == farClip;
  if (!same) {
    const Projection p = projection();
    const float tv = p.tanHalfFov;
    const float th = p.tanHalfFov * p.aspect;
    // Inward normals in camera space; side planes pass through the eye.
    c.view = {{
        {Vec3(1, 0, th).normalized(), 0},
        {Vec3(-1, 0, th).normalized(), 0},
        {Vec3(0, 1, tv).normalized(), 0},
        {Vec3(0, -1, tv).normalized(), 0},
        {Vec3(0, 0, 1), -p.nearClip},
        {Vec3(0, 0, -1), p.farClip},
    }};
    // Settings that were replaced by defaults are checked (and reported)
    // again at every call, as before.
    c.settingsValid = !p.defaulted;
    c.fieldOfView = fieldOfView;
    c.aspect = aspect;
    c.nearClip = nearClip;
    c.farClip = farClip;
    // New camera-space planes make the world ones stale even when the object has not moved.
    c.worldValid = false;
  }
  const uint64_t stamp = object().worldStamp();
  if (c.worldValid && c.worldStamp == stamp) return c.world;
  const Quat q = object().rotation();
  const Vec3 eye = object().position();
  for (size_t i = 0; i < c.view.size(); ++i) {
    const Vec3 n = q * c.view[i].normal;
    // Shifts the plane to the eye: looking along +z from z 10 with near 0.3, the distance becomes
    // -10.3, which is zero at z 10.3.
    c.world.planes[i] = {n, c.view[i].distance - Vec3::dot(n, eye)};
  }
  c.worldStamp = stamp;
  c.worldValid = true;
  return c.world;
}

bool Frustum::intersects(const Bounds& box) const {
  const Vec3 e = box.extents();
  for (const Plane& pl : planes) {
    // Half the box's width along the normal: with reach 1, a centre 0.5 outside the plane still
    // passes and one 1.5 outside fails.
    const float reach = e.x * std::fabs(pl.normal.x) + e.y * std::fabs(pl.normal.y) + e.z * std::fabs(pl.normal.z);
    if (pl.signedDistance(box.center) + reach < 0) return false;
  }
  return true;
}

bool Camera::seesLayer(int layer) const {
  // Shifting a 32-bit value by a negative count or by 32 and more is undefined.
  if (layer < 0 || layer > 31) return false;
  return (static_cast<uint32_t>(cullingMask) >> layer) & 1u;
}

Camera* mainCamera() {
  // Found again only when the scene changed in a way that can change it.
  Engine& e = engine();
  Engine::CachedLookup& cache = e.mainCameraCache();
  // A null result is kept too, so a scene without a main camera is not searched on each call.
  if (cache.version == e.lookupVersion()) return static_cast<Camera*>(cache.found.get());
  Camera* found = nullptr;
  for (SceneObject* o : e.findAllWithTag("MainCamera")) {
    if (!o->activeInHierarchy()) continue;
    for (Camera* c : o->getComponents<Camera>())
      if (c->isActiveAndEnabled()) {
        found = c;
        break;
      }
    if (found) break;
  }
  cache.version = e.lookupVersion();
  cache.found = found;
  return found;
}

}  // namespace eng
