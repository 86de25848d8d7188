/*
 * Fills the registry returned by eng::classes() with one entry per front-screen component. Each
 * string equals the C++ type name, including the lower-case playerstats, so renaming a type does
 * not change the name it is registered under.
 */
#include "driving/driving_front_classes.h"

#include "driving/car_selection.h"
#include "driving/level_selection.h"
#include "driving/main_menu.h"
#include "driving/playerstats.h"
#include "driving/splash.h"
#include "driving/vehicle_selection1.h"
#include "driving/vehicle_selection_rotation.h"
#include "driving/wheel_settings.h"

void registerDrivingFrontClasses() {
  eng::ClassRegistry& r = eng::classes();
  r.add<Splash>("Splash");
  r.add<MainMenu>("MainMenu");
  r.add<WheelSettings>("WheelSettings");
  r.add<LevelSelection>("LevelSelection");
  r.add<VehicleSelection1>("VehicleSelection1");
  r.add<VehicleSelectionRotation>("VehicleSelectionRotation");
  r.add<CarSelection>("CarSelection");
  r.add<playerstats>("playerstats");
}
