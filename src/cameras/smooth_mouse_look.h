#pragma once
// Turns its object with the mouse, smoothing the motion by averaging the last
// accumulated angles. Steps once per frame with fixed amounts (the mouse
// axes are already per-frame deltas), not with the frame's duration.
//
// Only the averages are limited; the accumulated angles are not, so moving
// on past a limit has to be undone before the object turns back.

#include <vector>

#include "engine/engine.h"

enum class RotationAxes { MouseXAndY = 0, MouseX = 1, MouseY = 2 };

inline std::vector<std::pair<const char*, RotationAxes>> enumValues(RotationAxes) {
  return {{"MouseXAndY", RotationAxes::MouseXAndY}, {"MouseX", RotationAxes::MouseX}, {"MouseY", RotationAxes::MouseY}};
}

class SmoothMouseLook : public eng::ScriptComponent {
 public:
  RotationAxes axes = RotationAxes::MouseXAndY;
  float sensitivityX = 15;
  float sensitivityY = 15;
  float minimumX = -360;
  float maximumX = 360;
  float minimumY = -60;
  float maximumY = 60;
  // Size bound of the averaging window: a window that reaches it drops its
  // oldest value, so it holds at most frameCounter - 1 values.
  float frameCounter = 20;

  void started() override;
  void tick() override;

  // The floating remainder of angle / 360 (sign of the angle kept), then
  // clamped into [min, max].
  static float ClampAngle(float angle, float min, float max);

  static void bind(eng::ClassBinder<SmoothMouseLook>& b);

 private:
  // Appends `value`, trims the window and returns its mean.
  float average(std::vector<float>& window, float value) const;

  float rotationX = 0;
  float rotationY = 0;
  std::vector<float> rotArrayX;
  float rotAverageX = 0;
  std::vector<float> rotArrayY;
  float rotAverageY = 0;
  eng::Quat originalRotation;
};
