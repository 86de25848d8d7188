#pragma once
// An enemy: its decisions and its combat. Every frame in which it has a
// target, `enableAI` is on, it is alive and free (IDLE or WALK) and has
// spotted its target (within `sightDistance`, or woken by its wave), it
// takes one decision step: the game's own rule when the game's hook takes
// it, otherwise the framework's:
//   look at the target; in attack range (and in line on z) an ENGAGE unit
//   attacks when `attackInterval` has passed since its last attack; else by
//   `tactic`: ENGAGE walks to attack range (margin 0), the KEEP tactics
//   walk to their range distance with `rangeMarging`, STANDSTILL stands.
// A walk stops short of an ally that is nearer the target and in the way:
// a crowd queues behind the ones in front instead of shoving them.
// A dead enemy is removed `deathRemoveDelay` seconds after its death.

#include <cstdint>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/reflect/class_info.h"
#include "packages/brawler/unit.h"

namespace brawler {

enum class ENEMYTACTIC {
  ENGAGE = 0,
  KEEPCLOSEDISTANCE = 1,
  KEEPMEDIUMDISTANCE = 2,
  KEEPFARDISTANCE = 3,
  STANDSTILL = 4
};
inline std::vector<std::pair<const char*, ENEMYTACTIC>> enumValues(ENEMYTACTIC) {
  using T = ENEMYTACTIC;
  return {{"ENGAGE", T::ENGAGE},
          {"KEEPCLOSEDISTANCE", T::KEEPCLOSEDISTANCE},
          {"KEEPMEDIUMDISTANCE", T::KEEPMEDIUMDISTANCE},
          {"KEEPFARDISTANCE", T::KEEPFARDISTANCE},
          {"STANDSTILL", T::STANDSTILL}};
}

class EnemyAI : public UnitCombat {
  // What the crowd's snapshot and every walk read, first: right after the
  // unit's parts, so that a frame's first touch of an enemy is few lines.
  // Its place in the crowd's snapshot of the frame (checked before use).
  size_t crowdSpot_ = SIZE_MAX;
  // The ally that held its last walk back, good while the engine's
  // structure version it was seen at holds (nothing freed since).
  mutable const EnemyAI* heldBy_ = nullptr;
  mutable uint64_t heldByVersion_ = 0;
  mutable uint64_t footprintFrame_ = UINT64_MAX;
  mutable float footprintThen_ = 0;

 public:
  eng::Ref<eng::SceneObject> target;
  bool enableAI = true;
  bool targetSpotted = false;
  ENEMYTACTIC tactic = ENEMYTACTIC::ENGAGE;
  float sightDistance = 10;
  float attackRange = 1.2f;
  float closeRangeDistance = 2;
  float midRangeDistance = 4;
  float farRangeDistance = 6;
  float rangeMarging = 0.5f;
  float attackInterval = 1.2f;
  float walkSpeed = 2;
  // Attacks, played in turn.
  std::vector<DamageObject> attacks;
  int32_t hitLayers = 1 << kPlayerLayer;
  float deathRemoveDelay = 2;
  std::string enemyDeathSFX = "EnemyDeath";

  // The framework's decision steps, for the game's rule to use.
  void LookAtTarget();
  // Stops and stands ready.
  void Idle();
  // Walks towards the point `distance` from the target on the side the unit
  // stands on; stands once within `margin` of it.
  void WalkTo(float distance, float margin);
  bool targetInAttackRange() const;
  // How far the unit reaches on the ground (its collider's radius).
  float footprint() const;
  // The same, taken once in frame `frame` (the crowd's snapshot and each
  // walk of that frame read the one value).
  float footprintIn(uint64_t frame) const;

  // Wakes the enemy (its wave has started).
  void Wake();
  // The target died: the enemy stands down.
  void targetDied(eng::SceneObject& who);
  void Death();

  void created() override;
  void started() override;
  void tick() override;

  static void bind(eng::ClassBinder<EnemyAI>& b);

 private:
  friend struct CrowdPlaces;
  // The decision step and its parts, given the target (the public steps look
  // it up and call these).
  void decide(eng::SceneObject& t);
  void lookAt(const eng::SceneObject& t);
  bool inAttackRange(const eng::SceneObject& t) const;
  void walkTo(const eng::SceneObject& t, float distance, float margin);
  // The same, given where the unit (`me`) and its target stand.
  void lookAt(eng::Vec3 me, eng::Vec3 them);
  bool inAttackRange(eng::Vec3 me, eng::Vec3 them) const;
  void walkTo(eng::Vec3 me, eng::Vec3 them, float distance, float margin);
  void idle(const Parts& p);
  // An ally nearer the target stands in the way of a walk from `me` in the
  // direction (dirX, dirZ) towards a goal `toGoal` away.
  bool allyInTheWay(eng::Vec3 me, eng::Vec3 them, float dirX, float dirZ, float toGoal) const;
  double lastAttack_ = -1e9;
  size_t nextAttack_ = 0;
};

}  // namespace brawler
