/*
 * Launches a shot once in started() and then waits for the physics to report what it enters.
 * Speed, direction and effect must therefore be set before started() runs, while damage is read at
 * each hit.
 */
#include "packages/brawler/projectile.h"

#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/scene_object.h"

namespace brawler {

void Projectile::bind(eng::ClassBinder<Projectile>& b) {
  b.field("speed", &Projectile::speed)
      .field("direction", &Projectile::direction)
      .field("destroyOnHit", &Projectile::destroyOnHit)
      .field("EffectOnSpawn", &Projectile::EffectOnSpawn)
      .field("damage", &Projectile::damage);
}

void Projectile::started() {
  // The direction's stored integer is the sign of the motion: Right is -1, so speed 10 gives -10
  // along world x.
  if (auto* rb = object().getComponent<eng::Rigidbody>())
    rb->setVelocity({speed * static_cast<float>(static_cast<int>(direction)), 0, 0});
  if (auto* c = object().getComponent<eng::Collider>()) c->isTrigger = true;
  if (EffectOnSpawn) {
    if (eng::SceneObject* fx = eng::engine().spawn(*EffectOnSpawn)) fx->setPosition(object().position());
  }
}

void Projectile::zoneEntered(eng::Collider& other) {
  eng::SceneObject& o = other.object();
  if (!o.compareTag("Player") && !o.compareTag("Enemy")) return;
  eng::logInfo("plaaaaaaaaaaaa");
  if (Damageable* d = findDamageable(o)) {
    d->Hit(damage);
    // Without destroyOnHit the shot flies on and can hit further targets.
    if (destroyOnHit) eng::engine().remove(object());
  }
}

}  // namespace brawler
