/*
 * Describes the exploration module to the engine: its name, the names of three other modules, and
 * a callback that adds seven component classes to a registry.
 */
#include "exploration/module.h"

#include "engine/reflect/class_info.h"
#include "exploration/door_scene_change.h"
#include "exploration/first_person_walker.h"
#include "exploration/game_manager.h"
#include "exploration/lever_logic.h"
#include "exploration/traps.h"

const eng::Module& explorationModule() {
  // Built on the first call and shared by later ones, so the returned reference stays valid until
  // the program exits.
  static const eng::Module m{"exploration", {"engine", "effects", "cameras"}, [](eng::ClassRegistry& r) {
                               r.add<GameManager, Door_SceneChange, LeverLogic>();
                               r.add<SpikesCeiling, SpikesDeath, SarcophagusTrigger, FirstPersonWalker>();
                             }};
  return m;
}
