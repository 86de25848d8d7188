/*
 * Adds the classes of a driving run, from the level itself to the results screen, to the
 * engine-wide registry, each under a string equal to its C++ name.
 */
#include "driving/driving_classes.h"

#include "driving/audio_script.h"
#include "driving/game_over.h"
#include "driving/gameplay.h"
#include "driving/level_parkings.h"
#include "driving/obstacles_main_cs.h"
#include "driving/player_script.h"

void registerDrivingClasses() {
  eng::classes().add<AudioScript>("AudioScript");
  eng::classes().add<GamePlay>("GamePlay");
  eng::classes().add<PlayerScript>("PlayerScript");
  eng::classes().add<LevelParkings>("LevelParkings");
  eng::classes().add<ObstaclesMainCs>("ObstaclesMainCs");
  eng::classes().add<GameOver>("GameOver");
}
