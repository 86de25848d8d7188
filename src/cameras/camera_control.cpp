/*
 * Places a camera behind its target once per frame. Wheel and tilt input first adjust the stored
 * distance and angle, then the position is rebuilt from the target's, and fading comes last
 * because its ray starts at the finished position. The object faded last is remembered between
 * frames so that its colour can be put back.
 */
#include "cameras/camera_control.h"

#include <algorithm>

#include "engine/input/input.h"
#include "engine/math/quat.h"
#include "engine/physics/physics.h"
#include "engine/render/renderer.h"

void CameraControl::started() {
  myTransform = &object();
  if (eng::SceneObject* t = target.get())
    object().setPosition(t->position());
  else
    eng::logWarning("No taget added!");
}

void CameraControl::lateTick() {
  eng::SceneObject* t = target.get();
  if (!t || t->removalPending()) return;
  eng::SceneObject& me = object();
  const float dt = eng::gameTime().deltaTime();
  eng::InputService& in = eng::input();

  // Only the wheel's direction counts, not how far it turned.
  float wheel = in.getAxis("Mouse ScrollWheel");
  // Each direction checks only its own limit. At zoomSpeed 20 and a 0.02 s frame the distance
  // changes by 0.4.
  if (wheel > 0) {
    startDistance -= zoomSpeed * dt;
    if (startDistance < minDistance) startDistance = minDistance;
  } else if (wheel < 0) {
    startDistance += zoomSpeed * dt;
    if (startDistance > maxDistance) startDistance = maxDistance;
  }

  if (in.getButton("Fire3")) {
    float my = in.getAxis("Mouse Y");
    if (my > 0) {
      camXAngle += camRotationSpeed * dt;
      if (camXAngle > maxCameraAngle) camXAngle = maxCameraAngle;
    } else if (my < 0) {
      camXAngle -= camRotationSpeed * dt;
      if (camXAngle < minCameraAngle) camXAngle = minCameraAngle;
    }
  }

  // Eases from the heading the camera had after the last frame, so it must be read before lookAt
  // turns the camera. Damping 3 over 0.02 s covers 0.06 of the gap: 50 degrees shrinks to 47.
  float yaw = eng::mathf::lerpAngle(me.eulerAngles().y, t->eulerAngles().y, rotationDamping * dt);
  eng::Quat q = eng::Quat::euler(camXAngle, yaw, 0);
  eng::Vec3 f = q * eng::Vec3::forward();
  eng::Vec3 lookAt = t->position() + eng::Vec3{0, targetHeight, 0};
  me.setPosition(t->position());
  // Steps back from the raised look point against the view direction. Distance 10, angle 30 and
  // height 2 put the camera about 8.7 behind the target and 5 + 2 = 7 above it.
  me.setPosition(me.position() - f * startDistance + eng::Vec3{0, targetHeight, 0});
  me.lookAt(lookAt);

  if (fadeObjects) fade(me.position(), t->position());
}

bool CameraControl::listed(int layer) const {
  return std::find(layersToTransparent.begin(), layersToTransparent.end(), layer) != layersToTransparent.end();
}

void CameraControl::fade(eng::Vec3 from, eng::Vec3 to) {
  eng::Vec3 dir = (to - from).normalized();
  eng::RaycastHit hit;
  // A camera exactly on the target has no direction to cast along.
  if (dir == eng::Vec3::zero() ||
      !eng::physics().raycast(from, dir, maxDistance, eng::PhysicsWorld::defaultPickMask(), hit))
    return;  // nothing in the way: what was faded stays faded
  auto paint = [](eng::SceneObject* o, eng::Rgba c) {
    if (o)
      if (auto* r = o->getComponent<eng::Renderer>()) r->setColor(c);
  };
  if (listed(hit.object->layer())) {
    // Restoring comes before fading: when the same object is hit again it turns white and then
    // see-through within one call. In the other order it would end up opaque.
    paint(prevHit.get(), eng::Rgba{1, 1, 1, 1});
    if (hit.object->getComponent<eng::Renderer>()) {
      prevHit = hit.object;
      paint(hit.object, eng::Rgba{1, 1, 1, alpha});
    }
  } else if (prevHit) {
    // Forgetting the object after restoring it means later unlisted hits don't repaint it.
    paint(prevHit.get(), eng::Rgba{1, 1, 1, 1});
    prevHit = nullptr;
  }
}

void CameraControl::bind(eng::ClassBinder<CameraControl>& b) {
  b.field("target", &CameraControl::target)
      .field("startDistance", &CameraControl::startDistance)
      .field("maxDistance", &CameraControl::maxDistance)
      .field("minDistance", &CameraControl::minDistance)
      .field("zoomSpeed", &CameraControl::zoomSpeed)
      .field("targetHeight", &CameraControl::targetHeight)
      .field("camRotationSpeed", &CameraControl::camRotationSpeed)
      .field("rotationDamping", &CameraControl::rotationDamping)
      .field("camXAngle", &CameraControl::camXAngle)
      .field("fadeObjects", &CameraControl::fadeObjects)
      .field("layersToTransparent", &CameraControl::layersToTransparent)
      .field("alpha", &CameraControl::alpha)
      .privateField("myTransform", &CameraControl::myTransform)
      .privateField("prevHit", &CameraControl::prevHit)
      .privateField("minCameraAngle", &CameraControl::minCameraAngle)
      .privateField("maxCameraAngle", &CameraControl::maxCameraAngle);
}
