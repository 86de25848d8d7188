#pragma once
// Shakes its object (the camera) while the process-wide `shake` is above 0,
// taking `shakeDecay` off it every frame: the decay counts frames, not
// seconds. Every shaker in a scene shares the one value, so two shakers end
// a shake twice as fast. A shake that ends leaves the object at its last
// offset.

#include "engine/engine.h"

class CameraShaker : public eng::ScriptComponent {
 public:
  // Current shake strength; kept across scenes for the life of the process.
  static inline float shake = 0;
  bool keepInitialPosition = false;
  int32_t shakeDecay = 2;

  void started() override;
  void tick() override;

  static void bind(eng::ClassBinder<CameraShaker>& b);

 private:
  eng::Vec3 initialPosition;
  bool isShaking = false;
};
