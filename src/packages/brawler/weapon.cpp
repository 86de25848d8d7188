/*
 * Lists the fields of the weapon record and of the pickup for the engine's binders, and enters
 * each pickup in a shared collection when it is created.
 */
#include "packages/brawler/weapon.h"

#include "packages/brawler/instances.h"

namespace brawler {

// The bound names are plain strings, so renaming a member does not change them.
void Weapon::reflect(eng::RecordBinder<Weapon>& b) {
  b.field("weaponName", &Weapon::weaponName)
      .field("playerHandPrefab", &Weapon::playerHandPrefab)
      .field("playerHandObject", &Weapon::playerHandObject)
      .field("WeaponEndState", &Weapon::WeaponEndState)
      .field("timesToUse", &Weapon::timesToUse)
      .field("degenerateType", &Weapon::degenerateType)
      .field("damageObject", &Weapon::damageObject)
      .field("useSound", &Weapon::useSound)
      .field("breakSound", &Weapon::breakSound);
}

void WeaponPickup::created() { instances().add(*this); }

void WeaponPickup::bind(eng::ClassBinder<WeaponPickup>& b) {
  b.field("weapon", &WeaponPickup::weapon)
      .field("pickupRange", &WeaponPickup::pickupRange)
      .field("pickupSFX", &WeaponPickup::pickupSFX);
}

}  // namespace brawler
