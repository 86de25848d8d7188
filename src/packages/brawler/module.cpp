/*
 * Describes the package to the engine as a single module object: its name, the "engine" entry, one
 * callback that registers the component classes and one that adds the package's services to an
 * engine.
 */
#include "packages/brawler/module.h"

#include "engine/reflect/class_info.h"
#include "packages/brawler/audio_player.h"
#include "packages/brawler/enemy_ai.h"
#include "packages/brawler/enemy_waves.h"
#include "packages/brawler/events.h"
#include "packages/brawler/flicker.h"
#include "packages/brawler/game_settings.h"
#include "packages/brawler/global_player_data.h"
#include "packages/brawler/health.h"
#include "packages/brawler/input_manager.h"
#include "packages/brawler/player_combat.h"
#include "packages/brawler/player_movement.h"
#include "packages/brawler/player_spawn.h"
#include "packages/brawler/projectile.h"
#include "packages/brawler/screen_fader.h"
#include "packages/brawler/slow_motion.h"
#include "packages/brawler/unit.h"
#include "packages/brawler/unit_state.h"
#include "packages/brawler/weapon.h"

namespace brawler {
const eng::Module& brawlerModule() {
  // Built on the first call and kept until the process ends, so the returned reference stays valid
  // and callers share one object.
  static const eng::Module m{"brawler",
                             {"engine"},
                             [](eng::ClassRegistry& r) {
                               // A component class new to the package has to be added to these
                               // lists too, or this callback will not register it.
                               r.add<ScreenFader, Flicker>();
                               r.add<UnitState, GlobalPlayerData, GameSettingsAsset, AudioPlayer, InputManager>();
                               r.add<Health, ArenaBounds, WeaponPickup, PlayerMovement, PlayerCombat, EnemyAI>();
                               r.add<EnemyWaves, SlowMotion, PlayerSpawn, FPSCounter, Projectile, ProjectileSpawnPos>();
                             },
                             [](eng::Engine& e) {
                               // Fresh objects are made on each call and handed over by
                               // unique_ptr, so handlers and rules set in one engine do not carry
                               // over to another.
                               e.addService(std::make_unique<InputEvents>());
                               e.addService(std::make_unique<GameRules>());
                             }};
  return m;
}
}  // namespace brawler
