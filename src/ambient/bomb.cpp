#include "ambient/bomb.h"

#include "engine/physics/collider.h"
#include "packages/brawler/health.h"
#include "packages/brawler/player_combat.h"

void bomb::zoneEntered(eng::Collider& other) {
  eng::SceneObject& o = other.object();
  if (!o.compareTag("Player")) return;
  eng::logInfo("aaaaaaa");
  // Emptying the health runs the framework's whole death handling (every
  // "Death" of the unit, the combat's among them) once, however often the
  // player walks in.
  if (auto* h = o.getComponent<brawler::Health>())
    h->SubtractHealth(h->currentHealth);
  else if (auto* c = o.getComponent<brawler::PlayerCombat>())
    c->Death();
}

void bomb::bind(eng::ClassBinder<bomb>&) {}
