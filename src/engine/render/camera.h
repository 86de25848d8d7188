#pragma once
// A camera: perspective projection from the object's position and rotation
// (scale is ignored), looking along its forward.
//
// Screen points are pixels with (0, 0) at the bottom left and the render
// service's screen size at the top right (1280 x 720 without the service).

#include <array>
#include <cstdint>

#include "engine/math/ray.h"
#include "engine/math/vec2.h"
#include "engine/reflect/class_info.h"
#include "engine/render/bounds.h"

namespace eng {

struct Plane {
  Vec3 normal;  // unit, pointing to the inside
  float distance = 0;
  float signedDistance(Vec3 p) const { return Vec3::dot(normal, p) + distance; }
};

// The six planes of a view volume: left, right, bottom, top, near, far.
struct Frustum {
  std::array<Plane, 6> planes;
  // True when the box may be inside: boxes that only straddle the volume's
  // edges from outside can pass, none that is inside fails.
  bool intersects(const Bounds& box) const;
};

class Camera : public Component {
 public:
  static constexpr float kDefaultFieldOfView = 60;
  static constexpr float kDefaultNearClip = 0.3f;
  static constexpr float kDefaultFarClip = 1000;
  static constexpr float kDefaultAspect = 16.0f / 9.0f;

  float fieldOfView = kDefaultFieldOfView;  // vertical, degrees, (0, 180)
  float nearClip = kDefaultNearClip;        // > 0
  float farClip = kDefaultFarClip;          // > nearClip
  float depth = 0;                          // drawing order among cameras
  int32_t cullingMask = -1;                 // bit per layer; all by default
  float aspect = kDefaultAspect;            // width / height, > 0

  // The ray from the camera through a screen pixel, starting on the near plane.
  Ray screenPointToRay(Vec2 pixel) const;
  // Pixel x, y of a world point, and its distance in front of the camera
  // along the forward as z (negative behind it).
  Vec3 worldToScreenPoint(Vec3 world) const;
  Frustum frustum() const;
  bool seesLayer(int layer) const;

  static void bind(ClassBinder<Camera>& b) {
    b.field("fieldOfView", &Camera::fieldOfView)
        .field("nearClip", &Camera::nearClip)
        .field("farClip", &Camera::farClip)
        .field("depth", &Camera::depth)
        .field("cullingMask", &Camera::cullingMask)
        .field("aspect", &Camera::aspect);
  }

  // The render service lists the live ones; the main camera is cached.
  static constexpr bool kLiveReported = true;

 private:
  friend class RenderService;
  uint32_t liveIndex_ = UINT32_MAX;  // in the render service's list
  struct Projection {
    float tanHalfFov, aspect, nearClip, farClip;
    bool defaulted = false;  // some setting was out of range
  };
  // The settings in use: out-of-range ones are replaced by the defaults,
  // logged once until they are valid again.
  Projection projection() const;

  // The last view volume, kept while the settings (all valid, so nothing is
  // left to report) and the object's world transform stay the same; the
  // visibility pass asks every frame. Worked out by the very same sums.
  struct FrustumCache {
    float fieldOfView = 0, aspect = 0, nearClip = 0, farClip = 0;
    std::array<Plane, 6> view;  // in camera space
    bool settingsValid = false;
    uint64_t worldStamp = 0;
    bool worldValid = false;
    Frustum world;
  };
  mutable FrustumCache frustum_;
};

// The first enabled Camera on an active object tagged "MainCamera"; null when
// there is none.
Camera* mainCamera();

}  // namespace eng
