/*
 * Answers a hit with sound, debris, spawned templates and, if asked, the object's removal. The
 * steps in Hit do not depend on one another, and a spawn is skipped when its template is unset.
 * Nothing records a hit, so an object with destroyOnHit off goes through the whole sequence again
 * each time.
 */
#include "fighting/breakable_object.h"

#include "engine/core/random.h"
#include "engine/data/layers.h"
#include "engine/engine.h"
#include "engine/physics/rigidbody.h"
#include "engine/store/save_store.h"
#include "packages/brawler/audio_player.h"

void BreakableObject::bind(eng::ClassBinder<BreakableObject>& b) {
  b.field("hitSFX", &BreakableObject::hitSFX)
      .field("bombsfx", &BreakableObject::bombsfx)
      .field("destroyedGO", &BreakableObject::destroyedGO)
      .field("orientToImpactDir", &BreakableObject::orientToImpactDir)
      .field("bomb", &BreakableObject::bomb)
      .field("clan", &BreakableObject::clan)
      .field("spawnChance", &BreakableObject::spawnChance)
      .field("destroyOnHit", &BreakableObject::destroyOnHit)
      .field("value", &BreakableObject::value);
}

void BreakableObject::started() { object().setLayer(eng::layerByName("DestroyableObject")); }

void BreakableObject::Hit(brawler::DamageObject DO) {
  eng::Engine& e = eng::engine();
  const eng::Vec3 at = object().position();
  if (!hitSFX.empty()) brawler::playSFXAtPosition(hitSFX, at);
  if (destroyedGO) {
    eng::SceneObject* debris = e.spawn(*destroyedGO, at, eng::Quat::identity());
    if (debris && orientToImpactDir && DO.inflictor) {
      // Only the side along x counts: an object at x 5 hit from x 3 gives dx -2 and d -1, so the
      // debris looks along negative z. A dx of 0 counts as positive.
      const float dx = DO.inflictor->position().x - at.x;
      const float d = dx < 0 ? -1.f : 1.f;
      debris->setRotation(eng::Quat::lookRotation({0, 0, d}));
    }
  }
  if (value == eng::store().getInt("currentlevel") && clan) {
    if (eng::SceneObject* c = e.spawn(*clan, at, eng::Quat::identity()))
      if (auto* rb = c->getComponent<eng::Rigidbody>()) rb->setVelocity({0, 8, 0});
  }
  const int r = eng::random().range(0, 100);
  // The comparison is strict: a roll of 29 passes a spawnChance of 30, a roll of 30 does not, and
  // a chance of 0 never passes because rolls start at 0.
  if (spawnChance > static_cast<float>(r) && bomb) {
    brawler::playSFX(bombsfx);
    e.spawn(*bomb, at, eng::Quat::identity());
  }
  if (destroyOnHit) e.remove(object());
}
