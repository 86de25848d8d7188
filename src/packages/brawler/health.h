#pragma once
// A unit's health. At 0 the unit gets its death handling once: every
// component of its object that has an operation "Death" is called, in
// attach order (the movement, combat and AI components of the unit, and
// whatever the game adds). The bar image, when set, shows current / max.

#include "engine/reflect/class_info.h"
#include "engine/scene/component.h"
#include "engine/ui/image.h"

namespace brawler {

class Health : public eng::ScriptComponent {
 public:
  int32_t maxHealth = 100;
  int32_t currentHealth = 100;
  eng::Ref<eng::Image> healthBar;
  bool isDead = false;

  // Not below 0 nor above maxHealth; amounts below 0 count as 0.
  void SubtractHealth(int32_t n);
  void AddHealth(int32_t n);

  void started() override { updateBar(); }

  static void bind(eng::ClassBinder<Health>& b);

 private:
  void updateBar();
};

}  // namespace brawler
