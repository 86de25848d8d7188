/*
 * Orbits by angles and a distance: input changes xDeg, yDeg and desiredDistance, and the visible
 * rotation and distance ease after them. Each lateTick settles the rotation first, then the
 * distance, and derives the position from both, so the order matters. Init fills this state from
 * the camera's present pose and has to run before the first lateTick; enabled and started both
 * call it.
 */
#include "cameras/smooth_camera_orbit.h"

#include <cmath>

#include "engine/input/input.h"

void SmoothCameraOrbit::Init() {
  eng::SceneObject& cam = object();
  // Init can run more than once; a target made by an earlier call is found here and reused rather
  // than created again.
  if (!target) {
    eng::SceneObject& t = eng::engine().createObject("Cam Target");
    t.setPosition(cam.position() + cam.forward() * distance);
    target = &t;
  }
  // Current and desired values start equal, so the first frame has nothing to ease.
  currentDistance = desiredDistance = distance;
  position = cam.position();
  rotation = currentRotation = desiredRotation = cam.rotation();
  xDeg = eng::Vec3::angle(eng::Vec3::right(), cam.right());
  yDeg = eng::Vec3::angle(eng::Vec3::up(), cam.up());
  position = target->position() - (rotation * eng::Vec3::forward() * currentDistance + targetOffset);
}

float SmoothCameraOrbit::ClampAngle(float angle, float min, float max) {
  // Folds back one turn at most before clamping: 370 becomes 10 and -400 becomes -40, both inside
  // the default limits of -80 and 80.
  if (angle < -360) angle += 360;
  if (angle > 360) angle -= 360;
  return eng::mathf::clamp(angle, min, max);
}

void SmoothCameraOrbit::turn(float rate) {
  desiredRotation = eng::Quat::euler(yDeg, xDeg, 0);
  // Starts from the object's actual rotation, so each call covers a share of what is left. With
  // the defaults, dragging gives 0.02 * 5 = 0.1 of the remaining turn per frame, and idling twice
  // that.
  currentRotation = object().rotation();
  rotation = eng::Quat::slerp(currentRotation, desiredRotation, rate);
  object().setRotation(rotation);
}

void SmoothCameraOrbit::lateTick() {
  eng::InputService& in = eng::input();
  if (in.getMouseButton(2) && in.getKey(eng::Key::LeftAlt) && in.getKey(eng::Key::LeftControl)) {
    // Scaled by the distance, so zooming slows down close to the target. At distance 5, an axis
    // value of 1 gives 0.02 * 40 * 0.125 * 5 = 0.5 units. This branch neither turns the camera nor
    // touches the idle timer.
    desiredDistance -=
        in.getAxis("Mouse Y") * kStep * static_cast<float>(zoomRate) * 0.125f * std::fabs(desiredDistance);
  } else if (in.getMouseButton(0)) {
    xDeg += in.getAxis("Mouse X") * xSpeed * kStep;
    yDeg -= in.getAxis("Mouse Y") * ySpeed * kStep;
    yDeg = ClampAngle(yDeg, static_cast<float>(yMinLimit), static_cast<float>(yMaxLimit));
    turn(kStep * zoomDampening);
    idleTimer = 0;
    idleSmooth = 0;
  } else {
    idleTimer += kStep;
    // The timer grows by 0.02 a frame, so the default of 1 is passed after about 50 frames.
    if (idleTimer > autoRotate && autoRotate > 0) {
      // Grows from 0.02 * 0.005 = 0.0001 on the first idle frame, a little faster each time, up to
      // 1, where the default speed adds 200 * 0.001 = 0.2 to xDeg per frame.
      idleSmooth += (idleSmooth + kStep) * 0.005f;
      idleSmooth = eng::mathf::clamp(idleSmooth, 0, 1);
      xDeg += xSpeed * 0.001f * idleSmooth;
    }
    yDeg = ClampAngle(yDeg, static_cast<float>(yMinLimit), static_cast<float>(yMaxLimit));
    turn(kStep * zoomDampening * 2);
  }
  desiredDistance -=
      in.getAxis("Mouse ScrollWheel") * kStep * static_cast<float>(zoomRate) * std::fabs(desiredDistance);
  // Limits the goal, not the current distance, which then eases into the range.
  desiredDistance = eng::mathf::clamp(desiredDistance, minDistance, maxDistance);
  currentDistance = eng::mathf::lerp(currentDistance, desiredDistance, kStep * zoomDampening);
  // A target removed under the camera leaves it where it is.
  if (!target) return;
  position = target->position() - (rotation * eng::Vec3::forward() * currentDistance + targetOffset);
  object().setPosition(position);
}

void SmoothCameraOrbit::bind(eng::ClassBinder<SmoothCameraOrbit>& b) {
  b.field("target", &SmoothCameraOrbit::target)
      .field("targetOffset", &SmoothCameraOrbit::targetOffset)
      .field("distance", &SmoothCameraOrbit::distance)
      .field("maxDistance", &SmoothCameraOrbit::maxDistance)
      .field("minDistance", &SmoothCameraOrbit::minDistance)
      .field("xSpeed", &SmoothCameraOrbit::xSpeed)
      .field("ySpeed", &SmoothCameraOrbit::ySpeed)
      .field("yMinLimit", &SmoothCameraOrbit::yMinLimit)
      .field("yMaxLimit", &SmoothCameraOrbit::yMaxLimit)
      .field("zoomRate", &SmoothCameraOrbit::zoomRate)
      .field("panSpeed", &SmoothCameraOrbit::panSpeed)
      .field("zoomDampening", &SmoothCameraOrbit::zoomDampening)
      .field("autoRotate", &SmoothCameraOrbit::autoRotate)
      .privateField("xDeg", &SmoothCameraOrbit::xDeg)
      .privateField("yDeg", &SmoothCameraOrbit::yDeg)
      .privateField("currentDistance", &SmoothCameraOrbit::currentDistance)
      .privateField("desiredDistance", &SmoothCameraOrbit::desiredDistance)
      .privateField("currentRotation", &SmoothCameraOrbit::currentRotation)
      .privateField("desiredRotation", &SmoothCameraOrbit::desiredRotation)
      .privateField("rotation", &SmoothCameraOrbit::rotation)
      .privateField("position", &SmoothCameraOrbit::position)
      .privateField("idleTimer", &SmoothCameraOrbit::idleTimer)
      .privateField("idleSmooth", &SmoothCameraOrbit::idleSmooth);
}
