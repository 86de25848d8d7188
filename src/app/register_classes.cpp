#include "app/register_classes.h"

#include "app/start_menu.h"
#include "driving/driving_classes.h"
#include "driving/driving_front_classes.h"
#include "engine/animation/animation_classes.h"
#include "engine/audio/audio.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "packages/vehicles/vehicle_classes.h"
#include "progress/progress_classes.h"

namespace app {

void registerAppClasses() { eng::classes().add<StartMenu>("StartMenu"); }

void registerAllClasses() {
  // Engine kinds.
  eng::registerUiClasses();
  eng::registerRenderClasses();
  eng::registerAudioClasses();
  eng::registerPhysicsClasses();
  eng::registerAnimationClasses();

  // Game areas, one call per area.
  registerVehicleClasses();
  registerProgressClasses();
  registerDrivingClasses();
  registerDrivingFrontClasses();
  // (fighting, ads, effects, cameras, exploration and ambient join here)

  registerAppClasses();
}

}  // namespace app
