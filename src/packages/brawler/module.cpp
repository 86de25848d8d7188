#include "packages/brawler/module.h"

#include "engine/reflect/class_info.h"
#include "packages/brawler/audio_player.h"
#include "packages/brawler/events.h"
#include "packages/brawler/flicker.h"
#include "packages/brawler/game_settings.h"
#include "packages/brawler/global_player_data.h"
#include "packages/brawler/input_manager.h"
#include "packages/brawler/screen_fader.h"
#include "packages/brawler/unit_state.h"

namespace brawler {
const eng::Module& brawlerModule() {
  static const eng::Module m{"brawler",
                             {"engine"},
                             [](eng::ClassRegistry& r) {
                               r.add<ScreenFader, Flicker>();
                               r.add<UnitState, GlobalPlayerData, GameSettingsAsset, AudioPlayer, InputManager>();
                             },
                             [](eng::Engine& e) {
                               e.addService(std::make_unique<InputEvents>());
                               e.addService(std::make_unique<GameRules>());
                             }};
  return m;
}
}  // namespace brawler
