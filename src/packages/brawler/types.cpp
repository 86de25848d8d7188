/*
 * Holds the lookups and the field binding behind the shared combat types: action names to values,
 * attack records to named fields, and objects to the component that takes their hits.
 */
#include "packages/brawler/types.h"

namespace brawler {

INPUTACTION actionFromName(const std::string& name) {
  // The comparison is exact, including case: "JUMP" gives JUMP, but "jump" gives NONE.
  for (auto& [n, a] : enumValues(INPUTACTION{}))
    if (name == n) return a;
  return INPUTACTION::NONE;
}

void DamageObject::reflect(eng::RecordBinder<DamageObject>& b) {
  b.field("animTrigger", &DamageObject::animTrigger)
      .field("damage", &DamageObject::damage)
      .field("duration", &DamageObject::duration)
      .field("comboResetTime", &DamageObject::comboResetTime)
      .field("hitSFX", &DamageObject::hitSFX)
      .field("knockDown", &DamageObject::knockDown)
      .field("slowMotionEffect", &DamageObject::slowMotionEffect)
      .field("DefenceOverride", &DamageObject::DefenceOverride)
      .field("isGroundAttack", &DamageObject::isGroundAttack)
      .field("CollSize", &DamageObject::CollSize)
      .field("collDistance", &DamageObject::collDistance)
      .field("collHeight", &DamageObject::collHeight)
      .field("inflictor", &DamageObject::inflictor)
      .field("hitMoment", &DamageObject::hitMoment)
      .field("attackType", &DamageObject::attackType);
}

Damageable* findDamageable(const eng::SceneObject& o) {
  for (size_t i = 0; i < o.componentCount(); ++i)
    if (auto* d = dynamic_cast<Damageable*>(o.componentAt(i))) return d;
  return nullptr;
}

}  // namespace brawler
