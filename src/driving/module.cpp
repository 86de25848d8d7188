/*
 * Registers the driving mode's component classes with the engine's class registry, through a
 * module entry that also names four other modules. The entry is built on the first call and shared
 * by later ones.
 */
#include "driving/module.h"

#include "driving/audio_script.h"
#include "driving/car_selection.h"
#include "driving/game_over.h"
#include "driving/gameplay.h"
#include "driving/level_parkings.h"
#include "driving/level_selection.h"
#include "driving/main_menu.h"
#include "driving/obstacles_main_cs.h"
#include "driving/player_script.h"
#include "driving/playerstats.h"
#include "driving/splash.h"
#include "driving/vehicle_selection1.h"
#include "driving/vehicle_selection_rotation.h"
#include "driving/wheel_settings.h"
#include "engine/reflect/class_info.h"

const eng::Module& drivingModule() {
  // A function-local static is initialised once, even with several threads calling, and lasts
  // until the program ends, so the returned reference stays valid.
  static const eng::Module m{"driving", {"engine", "tween", "vehicles", "progress"}, [](eng::ClassRegistry& r) {
                               r.add<AudioScript, GamePlay, PlayerScript, LevelParkings, ObstaclesMainCs, GameOver>();
                               r.add<Splash, MainMenu, WheelSettings, LevelSelection, VehicleSelection1,
                                     VehicleSelectionRotation, CarSelection, playerstats>();
                             }};
  return m;
}
