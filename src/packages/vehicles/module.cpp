/*
 * Builds the vehicles module once, on the first call, and returns that same object afterwards. Its
 * registry callback adds the package's classes in a single call, so a new class has to join that
 * list to be registered with the module.
 */
#include "packages/vehicles/module.h"

#include "engine/reflect/class_info.h"
#include "packages/vehicles/drive_controls.h"
#include "packages/vehicles/follow_camera.h"
#include "packages/vehicles/steering_settings.h"
#include "packages/vehicles/traffic_car.h"
#include "packages/vehicles/vehicle_controller.h"
#include "packages/vehicles/water_drop_effect.h"

namespace vehicles {

const eng::Module& vehiclesModule() {
  static const eng::Module m{"vehicles", {"engine"}, [](eng::ClassRegistry& r) {
                               r.add<SteeringSettings, VehicleController, VehicleButton, SteeringWheel, FollowCamera,
                                     WaterDropEffect, TrafficCar>();
                             }};
  return m;
}

}  // namespace vehicles
