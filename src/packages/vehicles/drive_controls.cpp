/*
 * Turns pointer presses into driving input: buttons keep a shared count per pedal kind, and the
 * wheel turns a sideways drag into an angle that is read as a share of full lock.
 */
#include "packages/vehicles/drive_controls.h"

#include "engine/input/input.h"
#include "engine/math/quat.h"

namespace vehicles {

void VehicleButton::Hold() {
  // A repeated Hold counts once, so one Release undoes it. `kind` has to stay the same in between,
  // as both index the count by it.
  if (held_) return;
  held_ = true;
  ++heldCount_[static_cast<size_t>(kind)];
}

void VehicleButton::Release() {
  if (!held_) return;
  held_ = false;
  --heldCount_[static_cast<size_t>(kind)];
}

void VehicleButton::bind(eng::ClassBinder<VehicleButton>& b) {
  b.field("kind", &VehicleButton::kind).op("Hold", &VehicleButton::Hold).op("Release", &VehicleButton::Release);
}

void SteeringWheel::pointerPressed() {
  held_ = true;
  pressAngle_ = angle;
  if (eng::InputService* in = eng::findInput()) pressX_ = in->mousePosition().x;
}

void SteeringWheel::tick() {
  if (held_) {
    // Measured from the press, not frame by frame: pressed at angle 30 and dragged 100 pixels
    // right at 1.5 gives 180 degrees.
    if (eng::InputService* in = eng::findInput())
      angle = eng::mathf::clamp(pressAngle_ + (in->mousePosition().x - pressX_) * degreesPerPixel, -maxAngle, maxAngle);
  } else {
    // Real time: the wheel springs back while the game is paused too.
    angle = eng::mathf::moveTowards(angle, 0, returnSpeed * eng::gameTime().unscaledDeltaTime());
  }
  object().setLocalEulerAngles({0, 0, -angle});
}

float SteeringWheel::steer() const { return maxAngle > 0 ? eng::mathf::clamp(angle / maxAngle, -1, 1) : 0; }

void SteeringWheel::bind(eng::ClassBinder<SteeringWheel>& b) {
  b.field("maxAngle", &SteeringWheel::maxAngle)
      .field("degreesPerPixel", &SteeringWheel::degreesPerPixel)
      .field("returnSpeed", &SteeringWheel::returnSpeed)
      .field("angle", &SteeringWheel::angle);
}

}  // namespace vehicles
