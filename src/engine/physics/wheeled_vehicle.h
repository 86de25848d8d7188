#pragma once
// A ray-cast vehicle on the Rigidbody of the same object: each wheel is a ray
// down from its connection point with a spring, a damper and tyre friction.
// The car drives along its object's +z, +x is its right, +y its up.
//
// Inputs (`engineForce`, `brake`, `steering`) are read before every physics
// step; set them each frame from game code. The wheel list may change at any
// time; the world rebuilds the wheels before its next step. Without a
// Rigidbody on the same object the vehicle is reported once and does nothing;
// on a kinematic body it does not drive.
//
// Wheel rays hit solid colliders on layers that collide with the vehicle's
// layer, never the vehicle's own colliders and never triggers.

#include <vector>

#include "engine/math/quat.h"
#include "engine/math/vec3.h"
#include "engine/reflect/class_info.h"
#include "engine/scene/component.h"

namespace eng {

namespace detail {
struct VehicleRec;
struct PhysicsCore;
}  // namespace detail

struct WheelSettings {
  // Where the suspension is fixed, in the body's frame (metres, unscaled).
  Vec3 connectionPoint;
  float radius = 0.4f;
  float suspensionRestLength = 0.3f;
  // Spring and damper per kilogram of the car: a stiffness k carries the car
  // with g / (wheels * k) metres of sag.
  float suspensionStiffness = 20;
  float suspensionDamping = 2.3f;
  // Tyre grip: the largest friction impulse as a multiple of the wheel load.
  float friction = 10.5f;
  // How much side forces roll the car (1: fully, 0: not at all).
  float rollInfluence = 0.1f;
  bool steered = false;  // turns with `steering` (front wheels)
  bool driven = false;   // pulled by `engineForce`
  bool operator==(const WheelSettings&) const = default;

  static void reflect(RecordBinder<WheelSettings>& b) {
    b.field("connectionPoint", &WheelSettings::connectionPoint)
        .field("radius", &WheelSettings::radius)
        .field("suspensionRestLength", &WheelSettings::suspensionRestLength)
        .field("suspensionStiffness", &WheelSettings::suspensionStiffness)
        .field("suspensionDamping", &WheelSettings::suspensionDamping)
        .field("friction", &WheelSettings::friction)
        .field("rollInfluence", &WheelSettings::rollInfluence)
        .field("steered", &WheelSettings::steered)
        .field("driven", &WheelSettings::driven);
  }
};

class WheeledVehicle : public Component {
 public:
  ~WheeledVehicle() override;

  std::vector<WheelSettings> wheels;
  // Newtons in total, shared evenly by the driven wheels; negative reverses.
  float engineForce = 0;
  // Braking force per wheel, newtons (non-negative).
  float brake = 0;
  // Degrees; positive turns right (towards +x).
  float steering = 0;

  // Speed along the car's forward axis (negative when reversing).
  float speed() const;  // m/s
  float speedKmh() const;
  int wheelCount() const { return static_cast<int>(wheels.size()); }
  // Whether wheel `i` touched the ground in the last step; false before the
  // vehicle is built. `i` must be in [0, wheelCount()).
  bool wheelInContact(int i) const;
  int wheelsInContact() const;
  // The wheel's centre and rotation (steering and spin) after the last step,
  // for drawing; the connection point before the vehicle is built.
  Vec3 wheelPosition(int i) const;
  Quat wheelRotation(int i) const;

  void enabled() override;
  void disabled() override;

  static void bind(ClassBinder<WheeledVehicle>& b);

 private:
  friend struct detail::PhysicsCore;
  detail::VehicleRec* rec_ = nullptr;
};

}  // namespace eng
