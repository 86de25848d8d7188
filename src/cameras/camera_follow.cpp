/*
 * Eases the camera from its current position towards a point derived from the target, so the
 * object's own position is the state carried from tick to tick. started puts the camera on that
 * point at once, which spares the first ticks a long glide. tick then eases each axis, limits x,
 * and writes position and rotation. Both methods leave the camera alone while no target is set.
 */
#include "cameras/camera_follow.h"

#include <algorithm>

#include "engine/engine.h"

namespace {
// The clamp keeps a long frame from overshooting: a damping of 3 over 0.5 s gives 1.5, which
// counts as 1 and lands exactly on b.
float lerp(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.f, 1.f); }
}  // namespace

void CameraFollow::bind(eng::ClassBinder<CameraFollow>& b) {
  b.field("target", &CameraFollow::target)
      .field("distanceToTarget", &CameraFollow::distanceToTarget)
      .field("heightOffset", &CameraFollow::heightOffset)
      .field("viewAngle", &CameraFollow::viewAngle)
      .field("AdditionalOffset", &CameraFollow::AdditionalOffset)
      .field("FollowZAxis", &CameraFollow::FollowZAxis)
      .field("DampX", &CameraFollow::DampX)
      .field("DampY", &CameraFollow::DampY)
      .field("DampZ", &CameraFollow::DampZ)
      .field("MinLeft", &CameraFollow::MinLeft)
      .field("MaxRight", &CameraFollow::MaxRight)
      .field("UseWaveAreaCollider", &CameraFollow::UseWaveAreaCollider)
      .field("CurrentAreaCollider", &CameraFollow::CurrentAreaCollider)
      .field("AreaColliderViewOffset", &CameraFollow::AreaColliderViewOffset);
}

void CameraFollow::SetPlayerAsTarget() {
  // When no tagged object is found, target keeps its old value.
  if (eng::SceneObject* p = eng::engine().findWithTag("Player")) target = p;
}

void CameraFollow::started() {
  if (!target) SetPlayerAsTarget();
  eng::SceneObject* t = target.get();
  if (!t) return;
  const eng::Vec3 tp = t->position();
  object().setPosition({tp.x, tp.y - heightOffset, tp.z + distanceToTarget});
}

void CameraFollow::tick() {
  eng::SceneObject* t = target.get();
  if (!t) return;
  const float dt = eng::gameTime().deltaTime();
  const eng::Vec3 c = object().position(), tp = t->position();
  float x = lerp(c.x, tp.x, DampX * dt);
  const float y = lerp(c.y, tp.y - heightOffset, DampY * dt);
  // Without FollowZAxis, z is the world coordinate distanceToTarget itself, not a distance from
  // the target, and it is not eased.
  const float z = FollowZAxis ? lerp(c.z, tp.z + distanceToTarget, DampZ * dt) : distanceToTarget;

  float lower = MaxRight;
  if (const eng::BoxCollider* area = CurrentAreaCollider.get()) {
    if (UseWaveAreaCollider) lower = area->object().position().x + AreaColliderViewOffset;
  } else {
    // With no area set the flag is dropped, so an area assigned later takes effect only once the
    // flag is set again.
    UseWaveAreaCollider = false;
  }
  const float upper = MinLeft;
  if (x < lower)
    x = lower;
  else if (x > upper)
    x = upper;

  object().setPosition(eng::Vec3{x, y, z} + AdditionalOffset);
  // A raw quaternion, not Euler angles: a half turn about (0, 180, viewAngle).
  object().setRotation(eng::Quat(0, 180, viewAngle, 0).normalized());
}
