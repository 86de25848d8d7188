#pragma once
// The player's attacks: punch and kick combos (a chain restarts once
// `comboResetTime` of its last attack has passed after that attack), the
// jump kick, ground attacks on knocked-down enemies, defend, weapon pickup
// and weapon use (melee, or shots from a gun whose model holds a
// ProjectileSpawnPos), and the player's death handling.

#include <vector>

#include "engine/reflect/class_info.h"
#include "packages/brawler/unit.h"
#include "packages/brawler/weapon.h"

namespace brawler {

class WeaponPickup;

class PlayerCombat : public UnitCombat {
 public:
  std::vector<DamageObject> PunchCombo;
  std::vector<DamageObject> KickCombo;
  DamageObject JumpKickData;
  DamageObject GroundPunchData;
  DamageObject GroundKickData;
  // What the attacks test: enemies and breakable objects.
  int32_t hitLayers = (1 << kEnemyLayer) | (1 << kDestroyableLayer);
  float defendDuration = 0.8f;
  float pickupTime = 0.3f;
  // The hand: hand models are created below it.
  eng::Ref<eng::SceneObject> weaponBone;
  Weapon currentWeapon;
  bool hasWeapon = false;
  std::shared_ptr<const eng::ObjectTemplate> projectilePrefab;
  // Position in the chain of the combo being played.
  int32_t comboIndex = 0;

  // Makes `weapon` the current one; the game's rule may add uses; its hand
  // model is created in the hand.
  void equipWeapon(Weapon weapon);
  // The "Death" message: stop, the death sound and animation, the enemies
  // told, then the game-over routine.
  void Death();

  void enabled() override;
  void disabled() override;

  static void bind(eng::ClassBinder<PlayerCombat>& b);

 protected:
  void strike(const DamageObject& attack, int layerMask, int& hits) override;
  void interrupted() override { usingWeapon_ = false; }

 private:
  void onAction(INPUTACTION a);
  void attack(UNITSTATE s, const DamageObject& d);
  void combo(std::vector<DamageObject>& list, UNITSTATE s);
  bool groundedTargetAhead(const DamageObject& d) const;
  WeaponPickup* pickupInRange() const;
  eng::TimedRoutine pickUp(eng::Ref<WeaponPickup> item);
  eng::TimedRoutine defend();
  void fire(const DamageObject& d);
  void breakWeapon();

  const std::vector<DamageObject>* chain_ = nullptr;
  double chainEndsAt_ = 0;
  bool usingWeapon_ = false;
};

}  // namespace brawler
