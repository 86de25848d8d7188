/*
 * Creates the player's fighter when the scene object is created, and separately measures the frame
 * rate for a label. The counter reads the settings once, in started(), so a later change of
 * showFPSCounter has no effect on it.
 */
#include "packages/brawler/player_spawn.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/ui/text.h"
#include "packages/brawler/game_settings.h"
#include "packages/brawler/global_player_data.h"

namespace brawler {

void PlayerSpawn::created() {
  auto prefab = GlobalPlayerData::Player1Prefab ? GlobalPlayerData::Player1Prefab : defaultPlayerPrefab;
  if (!prefab) {
    eng::logInfo("PlayerSpawn: no player prefab to create");
    return;
  }
  player = eng::engine().spawn(*prefab, object().position(), object().rotation());
}

void FPSCounter::bind(eng::ClassBinder<FPSCounter>& b) {
  b.field("label", &FPSCounter::label).field("updateInterval", &FPSCounter::updateInterval);
}

void FPSCounter::started() {
  auto s = GameSettings::load();
  show_ = s && s->showFPSCounter;
  if (eng::Text* l = label.get()) l->setEnabled(show_);
}

void FPSCounter::tick() {
  if (!show_) return;
  ++frames_;
  // Unscaled time keeps slow motion from distorting the rate.
  elapsed_ += eng::gameTime().unscaledDeltaTime();
  // The second test prevents a division by zero when updateInterval is 0 or less. 30 frames in 0.5
  // seconds give 60 FPS.
  if (elapsed_ < updateInterval || elapsed_ <= 0) return;
  if (eng::Text* t = label.get()) t->text = std::to_string(static_cast<int>(std::lround(frames_ / elapsed_))) + " FPS";
  frames_ = 0;
  elapsed_ = 0;
}

}  // namespace brawler
