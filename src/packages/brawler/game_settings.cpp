/*
 * Reads the settings record by building its resource template off-world and looking on the root
 * for the holder component; each step that fails yields an empty optional.
 */
#include "packages/brawler/game_settings.h"

#include "engine/core/log.h"
#include "engine/core/report.h"
#include "engine/data/off_world.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"

namespace brawler {

std::optional<GameSettings> GameSettings::load() {
  auto t = eng::resources().getTemplate("GameSettings");
  if (!t) return std::nullopt;
  // Built off-world: the settings are read, never placed in a scene.
  eng::BuiltObject built = eng::buildOffWorld(*t);
  if (!built.root) {
    eng::logError(built.error);
    return std::nullopt;
  }
  auto* holder = built.root->getComponent<GameSettingsAsset>();
  if (!holder) {
    eng::report({.module = "brawler", .message = "the resource \"GameSettings\" has no GameSettingsAsset on its root"});
    return std::nullopt;
  }
  // Copied into the result, so the caller keeps nothing that points into the built object.
  return holder->settings;
}

}  // namespace brawler
