#pragma once
// A shot: a trigger body that flies along x at constant speed and hits the
// first players and enemies it passes through, whoever fired it; and the
// marker inside a gun's model where shots leave it.

#include "engine/physics/collider.h"
#include "engine/reflect/class_info.h"
#include "engine/resources/resources.h"
#include "engine/scene/component.h"
#include "packages/brawler/types.h"

namespace brawler {

class Projectile : public eng::ScriptComponent {
 public:
  float speed = 10;
  // 0 is no member: such a projectile does not move.
  DIRECTION direction = static_cast<DIRECTION>(0);
  bool destroyOnHit = false;
  std::shared_ptr<const eng::ObjectTemplate> EffectOnSpawn;
  DamageObject damage;

  void SetDamage(DamageObject d) { damage = std::move(d); }

  void started() override;
  void zoneEntered(eng::Collider& other) override;

  static void bind(eng::ClassBinder<Projectile>& b);
};

class ProjectileSpawnPos : public eng::ScriptComponent {
 public:
  static void bind(eng::ClassBinder<ProjectileSpawnPos>&) {}
};

}  // namespace brawler
