#pragma once
// The fighting scene's diamond pickup and the status display of the chosen
// fighter.

#include <memory>
#include <string>
#include <vector>

#include "engine/reflect/class_info.h"
#include "engine/resources/resources.h"
#include "engine/scene/component.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

// A diamond: any player closer than `pickUpRange` collects it (one more
// "diamond" in the store) and it is removed.
class daimondpickup : public eng::ScriptComponent {
 public:
  int32_t RestoreHP = 1;
  std::string pickupSFX;
  std::shared_ptr<const eng::ObjectTemplate> pickupEffect;
  float pickUpRange = 1;

  void started() override;
  void lateTick() override;

  static void bind(eng::ClassBinder<daimondpickup>& b);

 private:
  void AddHealthToPlayer(eng::SceneObject& player);
  std::vector<eng::Ref<eng::SceneObject>> Players;
};

// Shows the chosen fighter's portrait and name while the fight's display is up.
class HUDPlayerPortrait : public eng::ScriptComponent {
 public:
  eng::Ref<eng::Image> playerPortrait;
  eng::Ref<eng::Text> playername;
  eng::Ref<eng::SceneObject> hud;

  void enabled() override;
  void disabled() override;

  static void bind(eng::ClassBinder<HUDPlayerPortrait>& b);
};

// The fight display's health bar: given to the player's Health when the
// fight starts, so the bar follows the player's health from then on.
class PlayerHealthBar : public eng::ScriptComponent {
 public:
  eng::Ref<eng::Image> bar;

  void started() override;

  static void bind(eng::ClassBinder<PlayerHealthBar>& b) { b.field("bar", &PlayerHealthBar::bar); }
};
