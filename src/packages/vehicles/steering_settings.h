#pragma once
// The package's process-wide steering settings, read by every player vehicle
// each physics step. Buttons mode (both flags false) is the default: the
// on-screen pedals and steer buttons and the "Vertical"/"Horizontal" axes.
// Wheel mode steers with an on-screen steering wheel, tilt mode with the
// accelerometer's x. A restart of the app puts both flags back to false.

#include "engine/reflect/class_info.h"
#include "engine/scene/component.h"

namespace vehicles {

class SteeringSettings : public eng::Component {
 public:
  // Steer by tilting the device.
  static inline bool useAccelerometer = false;
  // Steer with the on-screen steering wheel.
  static inline bool useSteeringWheel = false;

  static void bind(eng::ClassBinder<SteeringSettings>& b) {
    b.staticField("useAccelerometer", &useAccelerometer).staticField("useSteeringWheel", &useSteeringWheel);
  }
};

}  // namespace vehicles
