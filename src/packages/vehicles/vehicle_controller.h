#pragma once
// The player's vehicle: reads the driver's input each physics step, by the
// package's steering mode, and drives the ray-cast vehicle body on the same
// object (`eng::WheeledVehicle` on a `eng::Rigidbody`).
//
// Throttle and brake come from the "Vertical" axis and the on-screen Gas and
// Brake buttons in every mode; steering from the "Horizontal" axis and the
// Left/Right buttons (buttons mode), the on-screen steering wheel (wheel
// mode) or the accelerometer's x (tilt mode). Pulling back brakes while the
// car rolls forward and reverses once it has (nearly) stopped.

#include "engine/engine.h"
#include "engine/ui/text.h"
#include "packages/vehicles/drive_controls.h"

namespace eng {
class WheeledVehicle;
}

namespace vehicles {

class VehicleController : public eng::ScriptComponent {
 public:
  // Newtons at full throttle, shared by the driven wheels.
  float maxEngineForce = 6000;
  // Newtons per wheel at full brake.
  float maxBrakeForce = 2500;
  // Front wheel angle at full lock at a standstill, degrees.
  float maxSteerAngle = 32;
  // At top speed the lock is this share of `maxSteerAngle`, so a flick at
  // speed does not roll the car.
  float highSpeedSteerShare = 0.35f;
  // The engine stops pulling above this speed, m/s.
  float maxSpeed = 24;
  float maxReverseSpeed = 6;
  // Lock per second the wheels turn towards the driver's input (share of
  // full lock).
  float steerRate = 4;
  // g of device tilt that give full lock.
  float tiltForFullLock = 0.5f;
  // Braking per wheel with no pedal pressed (rolling resistance), newtons.
  float coastBrake = 40;

  // Optional speedometer label, written each frame in km/h.
  eng::Ref<eng::Text> speedText;

  // What the driver asked for in the last physics step: -1..1 each.
  float throttle = 0;
  float steer = 0;

  void physicsTick() override;
  void tick() override;

  // Current speed along the car, m/s (0 without a vehicle body).
  float speed() const;

  static void bind(eng::ClassBinder<VehicleController>& b);

 private:
  float readThrottle() const;
  float readSteer();
  float steerApplied_ = 0;  // smoothed, -1..1
  eng::Ref<SteeringWheel> wheel_;
  // The object's first WheeledVehicle: components are only ever added after
  // it, so it stays the first while it exists.
  eng::WheeledVehicle* vehicle() const;
  mutable eng::Ref<eng::WheeledVehicle> vehicle_;
};

}  // namespace vehicles
