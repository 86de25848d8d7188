#pragma once
// An object that can be smashed: each hit may leave debris, release a
// character (at one level count only) and a bomb (by chance), and may
// remove the object.

#include <memory>
#include <string>

#include "engine/reflect/class_info.h"
#include "engine/resources/resources.h"
#include "engine/scene/component.h"
#include "packages/brawler/types.h"

class BreakableObject : public eng::ScriptComponent, public brawler::Damageable {
 public:
  std::string hitSFX;
  std::string bombsfx = "bomb";
  std::shared_ptr<const eng::ObjectTemplate> destroyedGO;
  bool orientToImpactDir = false;
  std::shared_ptr<const eng::ObjectTemplate> bomb;
  std::shared_ptr<const eng::ObjectTemplate> clan;
  float spawnChance = 100;
  bool destroyOnHit = false;
  int32_t value = 0;

  void started() override;
  void Hit(brawler::DamageObject DO) override;

  static void bind(eng::ClassBinder<BreakableObject>& b);
};
