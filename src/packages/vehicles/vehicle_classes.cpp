/*
 * Adds the vehicle classes to the global class registry one by one, each under an explicit name
 * equal to its class name without the namespace. These are the same classes the vehicles module
 * adds, so the two lists need to change together.
 */
#include "packages/vehicles/vehicle_classes.h"

#include "packages/vehicles/drive_controls.h"
#include "packages/vehicles/follow_camera.h"
#include "packages/vehicles/steering_settings.h"
#include "packages/vehicles/traffic_car.h"
#include "packages/vehicles/vehicle_controller.h"
#include "packages/vehicles/water_drop_effect.h"

void registerVehicleClasses() {
  eng::classes().add<vehicles::SteeringSettings>("SteeringSettings");
  eng::classes().add<vehicles::VehicleController>("VehicleController");
  eng::classes().add<vehicles::VehicleButton>("VehicleButton");
  eng::classes().add<vehicles::SteeringWheel>("SteeringWheel");
  eng::classes().add<vehicles::FollowCamera>("FollowCamera");
  eng::classes().add<vehicles::WaterDropEffect>("WaterDropEffect");
  eng::classes().add<vehicles::TrafficCar>("TrafficCar");
}
