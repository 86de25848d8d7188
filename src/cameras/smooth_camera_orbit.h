#pragma once
// Orbits the camera around a target with the left mouse button, zooms with
// the wheel (or the middle button while left Alt and left Control are held),
// eases rotation and distance, and after `autoRotate` idle time starts
// turning around the target by itself with a slowly growing speed.
//
// Steps are per frame with the constant 0.02 wherever a time step enters, so
// the orbit moves the same amount per frame at any frame rate or time scale.

#include "engine/engine.h"

class SmoothCameraOrbit : public eng::ScriptComponent {
 public:
  eng::Ref<eng::SceneObject> target;
  eng::Vec3 targetOffset;
  float distance = 5;
  float maxDistance = 20;
  float minDistance = 0.6f;
  float xSpeed = 200;
  float ySpeed = 200;
  int32_t yMinLimit = -80;
  int32_t yMaxLimit = 80;
  int32_t zoomRate = 40;
  float panSpeed = 0.3f;  // kept for the scenes; nothing reads it
  float zoomDampening = 5;
  // Idle time (in steps of 0.02) before the idle turning; 0 or less never.
  float autoRotate = 1;

  static constexpr float kStep = 0.02f;

  void enabled() override { Init(); }
  void started() override { Init(); }
  void lateTick() override;

  // Sets up the target ("Cam Target" in front of the camera when none is
  // set), the distances and the angles; the camera itself is not moved.
  void Init();

  static void bind(eng::ClassBinder<SmoothCameraOrbit>& b);

 private:
  static float ClampAngle(float angle, float min, float max);
  // Eases the rotation towards the current angles at `rate`.
  void turn(float rate);

  float xDeg = 0;
  float yDeg = 0;
  float currentDistance = 0;
  float desiredDistance = 0;
  eng::Quat currentRotation;
  eng::Quat desiredRotation;
  eng::Quat rotation;
  eng::Vec3 position;
  float idleTimer = 0;
  float idleSmooth = 0;
};
