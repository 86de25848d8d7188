#include "app/register_classes.h"

#include "app/start_menu.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "driving/driving_classes.h"
#include "driving/driving_front_classes.h"
#include "packages/vehicles/vehicle_classes.h"
#include "progress/progress_classes.h"

namespace app {

void registerAppClasses() { eng::classes().add<StartMenu>("StartMenu"); }

void registerAllClasses() {
  // Engine kinds; physics, audio and animation join here as they land.
  eng::registerUiClasses();
  eng::registerRenderClasses();

  // Game areas, one call per area.
  registerVehicleClasses();
  registerProgressClasses();
  registerDrivingClasses();
  registerDrivingFrontClasses();
  // (driving, fighting, ads, effects, cameras, exploration, ambient join here)

  registerAppClasses();
}

}  // namespace app
