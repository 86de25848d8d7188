/*
 * Accumulates mouse movement into two running angles, averages the recent values of each, limits
 * the averages, and rebuilds the local rotation from them. The rebuild starts from the rotation
 * saved in started, so that must run before the first tick, and a local rotation set by other code
 * in between is overwritten.
 */
#include "cameras/smooth_mouse_look.h"

#include <cmath>

#include "engine/input/input.h"
#include "engine/physics/rigidbody.h"

namespace {
const eng::Vec3 kYawAxis{0, 1, 0};
// Points along -x, so a positive pitch turns the opposite way to a positive angle about +x,
// without negating the angle in tick.
const eng::Vec3 kPitchAxis{-1, 0, 0};
}  // namespace

void SmoothMouseLook::started() {
  // Physics must not turn what the mouse turns.
  if (auto* body = object().getComponent<eng::Rigidbody>()) body->freezeRotation = true;
  originalRotation = object().localRotation();
}

float SmoothMouseLook::average(std::vector<float>& window, float value) const {
  // The new value goes in before the oldest is dropped. With a bound of 3, the values 10, 20, 30
  // leave 20 and 30, and the mean is 25.
  window.push_back(value);
  if (static_cast<float>(window.size()) >= frameCounter) window.erase(window.begin());
  if (window.empty()) return 0;  // a bound of 1 or less keeps nothing
  float sum = 0;
  for (float v : window) sum += v;
  return sum / static_cast<float>(window.size());
}

void SmoothMouseLook::tick() {
  eng::InputService& in = eng::input();
  const bool turnX = axes == RotationAxes::MouseXAndY || axes == RotationAxes::MouseX;
  const bool turnY = axes != RotationAxes::MouseX;
  // An axis that is not turned reports an average of 0.
  rotAverageY = 0;
  rotAverageX = 0;
  eng::Quat q = originalRotation;
  if (turnX) {
    rotationX += in.getAxis("Mouse X") * sensitivityX;
    rotAverageX = ClampAngle(average(rotArrayX, rotationX), minimumX, maximumX);
    // Yaw is multiplied in before pitch, so the pitch acts about the already yawed side axis;
    // swapping the two would tilt the horizon.
    q = q * eng::Quat::angleAxis(rotAverageX, kYawAxis);
  }
  if (turnY) {
    rotationY += in.getAxis("Mouse Y") * sensitivityY;
    rotAverageY = ClampAngle(average(rotArrayY, rotationY), minimumY, maximumY);
    q = q * eng::Quat::angleAxis(rotAverageY, kPitchAxis);
  }
  object().setLocalRotation(q);
}

float SmoothMouseLook::ClampAngle(float angle, float min, float max) {
  // An average of 370 becomes 10, which is the same direction, so turning on past a full circle is
  // not stopped by the default x limits.
  angle = std::fmod(angle, 360.0f);
  return eng::mathf::clamp(angle, min, max);
}

void SmoothMouseLook::bind(eng::ClassBinder<SmoothMouseLook>& b) {
  b.field("axes", &SmoothMouseLook::axes)
      .field("sensitivityX", &SmoothMouseLook::sensitivityX)
      .field("sensitivityY", &SmoothMouseLook::sensitivityY)
      .field("minimumX", &SmoothMouseLook::minimumX)
      .field("maximumX", &SmoothMouseLook::maximumX)
      .field("minimumY", &SmoothMouseLook::minimumY)
      .field("maximumY", &SmoothMouseLook::maximumY)
      .privateField("rotationX", &SmoothMouseLook::rotationX)
      .privateField("rotationY", &SmoothMouseLook::rotationY)
      .privateField("rotArrayX", &SmoothMouseLook::rotArrayX)
      .privateField("rotAverageX", &SmoothMouseLook::rotAverageX)
      .privateField("rotArrayY", &SmoothMouseLook::rotArrayY)
      .privateField("rotAverageY", &SmoothMouseLook::rotAverageY)
      .field("frameCounter", &SmoothMouseLook::frameCounter)
      .privateField("originalRotation", &SmoothMouseLook::originalRotation)
      .staticOp("ClampAngle", &SmoothMouseLook::ClampAngle);
}
