/*
 * Lowers the shared strength on each tick and places the object at a random offset from its base
 * position, scaled by what is left.
 */
#include "effects/camera_shaker.h"

void CameraShaker::started() { initialPosition = object().position(); }

void CameraShaker::tick() {
  // Written as a negation so that a NaN strength also counts as no shake.
  if (!(shake > 0)) {
    isShaking = false;
    return;
  }
  shake -= static_cast<float>(shakeDecay);
  // Without the kept position the object wanders: each frame shakes around
  // where the last one left it.
  if (!keepInitialPosition) initialPosition = object().position();
  eng::Random& rnd = eng::random();
  const float ox = rnd.range(-0.4f, 0.4f);
  const float oy = rnd.range(-0.2f, 0.2f);
  const float oz = rnd.range(-0.2f, 0.2f);
  // A strength of 100 with a decay of 2 is already 98 here, so x moves by at most 0.4 * 98 * 0.002
  // = 0.0784.
  object().setPosition(initialPosition + eng::Vec3(ox, oy, oz) * shake * 0.002f);
  isShaking = true;
}

void CameraShaker::bind(eng::ClassBinder<CameraShaker>& b) {
  b.privateField("initialPosition", &CameraShaker::initialPosition)
      .staticField("shake", &CameraShaker::shake)
      .field("keepInitialPosition", &CameraShaker::keepInitialPosition)
      .field("shakeDecay", &CameraShaker::shakeDecay)
      .privateField("isShaking", &CameraShaker::isShaking);
}
