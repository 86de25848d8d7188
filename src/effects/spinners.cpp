/*
 * Turns objects a little on each tick, one class by a fixed step per frame and the other by
 * per-axis speeds scaled with delta time.
 */
#include "effects/spinners.h"

void RotationScrpt::tick() { object().rotate({0, 0.2f, 0}); }

void RotationScrpt::bind(eng::ClassBinder<RotationScrpt>&) {}

void KunaiRotation::tick() {
  // With `ySpeed` 90 and a 0.02 s frame the y step is 1.8 degrees.
  const float dt = eng::gameTime().deltaTime();
  object().rotate({xSpeed * dt, ySpeed * dt, zSpeed * dt});
}

void KunaiRotation::bind(eng::ClassBinder<KunaiRotation>& b) {
  b.field("xSpeed", &KunaiRotation::xSpeed)
      .field("ySpeed", &KunaiRotation::ySpeed)
      .field("zSpeed", &KunaiRotation::zSpeed);
}
