/*
 * Turns the driver's input into engine force, brake and wheel angle for the vehicle body. Each
 * physics step reads throttle and steer, smooths the steer, picks between pulling, braking and
 * coasting by the forward speed, and writes the result to the body. The per-frame tick only
 * refreshes the speed label.
 */
#include "packages/vehicles/vehicle_controller.h"

#include <cmath>

#include "engine/input/input.h"
#include "engine/math/quat.h"
#include "engine/physics/wheeled_vehicle.h"
#include "packages/vehicles/drive_controls.h"
#include "packages/vehicles/steering_settings.h"

namespace vehicles {

namespace {
float pressed(PedalKind k) { return VehicleButton::isHeld(k) ? 1.0f : 0.0f; }
}  // namespace

float VehicleController::readThrottle() const {
  float t = pressed(PedalKind::Gas) - pressed(PedalKind::Brake);
  if (eng::InputService* in = eng::findInput()) t += in->getAxis("Vertical");
  // Gas and Brake together cancel out, and a button plus a full axis is held to 1.
  return eng::mathf::clamp(t, -1, 1);
}

float VehicleController::readSteer() {
  // The wheel is tested first, so it wins when both flags are set.
  if (SteeringSettings::useSteeringWheel) {
    // Looked up again only once the wheel it had is gone or hidden.
    if (!wheel_ || !wheel_->isActiveAndEnabled()) wheel_ = eng::engine().findComponent<SteeringWheel>();
    return wheel_ ? wheel_->steer() : 0;
  }
  eng::InputService* in = eng::findInput();
  if (SteeringSettings::useAccelerometer) {
    // Written as a negated comparison so that NaN is turned away along with zero and negatives.
    // With 0.5 for full lock, a tilt of 0.25 gives half lock.
    if (!in || !(tiltForFullLock > 0)) return 0;
    return eng::mathf::clamp(in->acceleration().x / tiltForFullLock, -1, 1);
  }
  float s = pressed(PedalKind::Right) - pressed(PedalKind::Left);
  if (in) s += in->getAxis("Horizontal");
  return eng::mathf::clamp(s, -1, 1);
}

eng::WheeledVehicle* VehicleController::vehicle() const {
  // Looked up while the reference is empty, so a body added later or put in place of a removed one
  // is still found.
  if (!vehicle_) vehicle_ = object().getComponent<eng::WheeledVehicle>();
  return vehicle_.get();
}

float VehicleController::speed() const {
  const eng::WheeledVehicle* v = vehicle();
  return v ? v->speed() : 0;
}

void VehicleController::physicsTick() {
  eng::WheeledVehicle* v = vehicle();
  if (!v) return;
  throttle = readThrottle();
  steer = readSteer();
  const float dt = eng::gameTime().fixedDeltaTime();
  // At a rate of 4 and a 0.02 s step this moves 0.08 per step, about a quarter second from centre
  // to full lock.
  steerApplied_ = eng::mathf::moveTowards(steerApplied_, steer, steerRate * dt);

  const float fwd = v->speed();
  float engine = 0, brake = coastBrake;
  if (throttle > 0) {
    engine = fwd < maxSpeed ? throttle * maxEngineForce : 0;
    // Pressing on while rolling backwards brakes first.
    brake = fwd < -0.5f ? throttle * maxBrakeForce : 0;
    if (fwd < -0.5f) engine = 0;
  } else if (throttle < 0) {
    // The 0.5 m/s band around standstill lets a nearly stopped car change direction without first
    // having to reach exactly zero.
    if (fwd > 0.5f) {
      brake = -throttle * maxBrakeForce;
    } else {
      // `throttle` is negative here, so the force points backwards: full reverse is -1 * 6000 *
      // 0.5 = -3000 N.
      engine = -fwd < maxReverseSpeed ? throttle * maxEngineForce * 0.5f : 0;
      brake = 0;
    }
  }
  v->engineForce = engine;
  v->brake = brake;
  const float share = maxSpeed > 0 ? eng::mathf::clamp01(std::fabs(fwd) / maxSpeed) : 0;
  // At 12 of 24 m/s the share is 0.5, the lock factor 0.675 and full lock 32 * 0.675 = 21.6
  // degrees.
  v->steering = steerApplied_ * maxSteerAngle * eng::mathf::lerp(1, highSpeedSteerShare, share);
}

void VehicleController::tick() {
  if (!speedText) return;
  const eng::WheeledVehicle* v = vehicle();
  // Reversing shows a positive speed, and a missing body shows 0.
  const float kmh = v ? std::fabs(v->speedKmh()) : 0;
  speedText->text = std::to_string(static_cast<int>(std::lround(kmh))) + " km/h";
}

void VehicleController::bind(eng::ClassBinder<VehicleController>& b) {
  b.field("maxEngineForce", &VehicleController::maxEngineForce)
      .field("maxBrakeForce", &VehicleController::maxBrakeForce)
      .field("maxSteerAngle", &VehicleController::maxSteerAngle)
      .field("highSpeedSteerShare", &VehicleController::highSpeedSteerShare)
      .field("maxSpeed", &VehicleController::maxSpeed)
      .field("maxReverseSpeed", &VehicleController::maxReverseSpeed)
      .field("steerRate", &VehicleController::steerRate)
      .field("tiltForFullLock", &VehicleController::tiltForFullLock)
      .field("coastBrake", &VehicleController::coastBrake)
      .field("speedText", &VehicleController::speedText)
      .field("throttle", &VehicleController::throttle)
      .field("steer", &VehicleController::steer)
      .property("speed", &VehicleController::speed);
}

}  // namespace vehicles
