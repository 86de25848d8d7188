#include "fighting/pickups.h"

#include <algorithm>
#include <cstdint>

#include "engine/engine.h"
#include "engine/store/save_store.h"
#include "packages/brawler/audio_player.h"
#include "packages/brawler/global_player_data.h"
#include "packages/brawler/health.h"

void daimondpickup::bind(eng::ClassBinder<daimondpickup>& b) {
  b.field("RestoreHP", &daimondpickup::RestoreHP)
      .field("pickupSFX", &daimondpickup::pickupSFX)
      .field("pickupEffect", &daimondpickup::pickupEffect)
      .field("pickUpRange", &daimondpickup::pickUpRange)
      .privateField("Players", &daimondpickup::Players);
}

void daimondpickup::started() {
  Players.clear();
  for (eng::SceneObject* p : eng::engine().findAllWithTag("Player")) Players.emplace_back(p);
}

void daimondpickup::lateTick() {
  // Every player in range collects, even in the same frame: the diamond goes
  // at the end of the frame.
  for (const auto& r : Players) {
    eng::SceneObject* p = r.get();
    if (!p) continue;
    if (eng::Vec3::distance(p->position(), object().position()) < pickUpRange) AddHealthToPlayer(*p);
  }
}

void daimondpickup::AddHealthToPlayer(eng::SceneObject&) {
  eng::SaveStore& s = eng::store();
  s.setInt("diamond", static_cast<int32_t>(std::min<int64_t>(INT32_MAX, int64_t{s.getInt("diamond")} + 1)));
  if (pickupEffect)
    if (eng::SceneObject* fx = eng::engine().spawn(*pickupEffect)) fx->setPosition(object().position());
  if (!pickupSFX.empty()) brawler::playSFXAtPosition(pickupSFX, object().position());
  eng::engine().remove(object());
}

void HUDPlayerPortrait::bind(eng::ClassBinder<HUDPlayerPortrait>& b) {
  b.field("playerPortrait", &HUDPlayerPortrait::playerPortrait)
      .field("playername", &HUDPlayerPortrait::playername)
      .field("hud", &HUDPlayerPortrait::hud);
}

void HUDPlayerPortrait::enabled() {
  if (eng::SceneObject* h = hud.get()) h->setActive(true);
  if (eng::Image* i = playerPortrait.get()) i->picture = brawler::GlobalPlayerData::PlayerHUDPortrait;
  if (eng::Text* t = playername.get()) t->text = brawler::GlobalPlayerData::playername;
}

void HUDPlayerPortrait::disabled() {
  if (eng::SceneObject* h = hud.get()) h->setActive(false);
}

void PlayerHealthBar::started() {
  eng::SceneObject* p = eng::engine().findWithTag("Player");
  auto* h = p ? p->getComponent<brawler::Health>() : nullptr;
  if (!h || !bar) return;
  h->healthBar = bar;
  h->AddHealth(0);  // shows the bar's fill now
}
