#pragma once
// Hand weapons: the record a pickup hands to the player's combat, and the
// pickup item lying in the arena.

#include <memory>
#include <string>

#include "engine/reflect/class_info.h"
#include "engine/resources/resources.h"
#include "engine/scene/component.h"
#include "packages/brawler/types.h"

namespace brawler {

enum class DEGENERATETYPE { DEGENERATEONUSE = 0, DEGENERATEONHIT = 1 };
inline std::vector<std::pair<const char*, DEGENERATETYPE>> enumValues(DEGENERATETYPE) {
  return {{"DEGENERATEONUSE", DEGENERATETYPE::DEGENERATEONUSE}, {"DEGENERATEONHIT", DEGENERATETYPE::DEGENERATEONHIT}};
}

struct Weapon {
  std::string weaponName;
  // The model shown in the hand; its root's name tells the weapon's kind.
  std::shared_ptr<const eng::ObjectTemplate> playerHandPrefab;
  // The copy of it in the player's hand, once equipped.
  eng::Ref<eng::SceneObject> playerHandObject;
  std::shared_ptr<const eng::ObjectTemplate> WeaponEndState;
  int32_t timesToUse = 1;
  DEGENERATETYPE degenerateType = DEGENERATETYPE::DEGENERATEONUSE;
  DamageObject damageObject;
  std::string useSound;
  std::string breakSound;

  static void reflect(eng::RecordBinder<Weapon>& b);
};

// A weapon lying in the arena; the player takes it by pressing PUNCH within
// `pickupRange` (horizontal distance) while empty-handed.
class WeaponPickup : public eng::ScriptComponent {
 public:
  Weapon weapon;
  float pickupRange = 1;
  std::string pickupSFX = "WeaponPickup";

  void created() override;
  static void bind(eng::ClassBinder<WeaponPickup>& b);
};

}  // namespace brawler
