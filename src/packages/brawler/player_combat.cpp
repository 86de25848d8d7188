/*
 * Turns combat input events into the player's attacks, defence, pickups and weapon use. onAction
 * picks a move from the current state and starts a routine for it; attack routines lead to strike,
 * which either hits in melee or fires a projectile and then wears the weapon down. The unit state
 * ties the routines together: after a wait, each one shown here checks that its own state still
 * holds before it acts. usingWeapon_ carries the fact that an attack came from the weapon button
 * from onAction to strike.
 */
#include "packages/brawler/player_combat.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/animator.h"
#include "engine/engine.h"
#include "engine/physics/physics.h"
#include "packages/brawler/audio_player.h"
#include "packages/brawler/enemy_ai.h"
#include "packages/brawler/events.h"
#include "packages/brawler/instances.h"
#include "packages/brawler/projectile.h"

namespace brawler {

void PlayerCombat::bind(eng::ClassBinder<PlayerCombat>& b) {
  bindUnit(b);
  b.field("PunchCombo", &PlayerCombat::PunchCombo)
      .field("KickCombo", &PlayerCombat::KickCombo)
      .field("JumpKickData", &PlayerCombat::JumpKickData)
      .field("GroundPunchData", &PlayerCombat::GroundPunchData)
      .field("GroundKickData", &PlayerCombat::GroundKickData)
      .field("hitLayers", &PlayerCombat::hitLayers)
      .field("defendDuration", &PlayerCombat::defendDuration)
      .field("pickupTime", &PlayerCombat::pickupTime)
      .field("weaponBone", &PlayerCombat::weaponBone)
      .field("currentWeapon", &PlayerCombat::currentWeapon)
      .field("hasWeapon", &PlayerCombat::hasWeapon)
      .field("projectilePrefab", &PlayerCombat::projectilePrefab)
      .field("comboIndex", &PlayerCombat::comboIndex)
      .op("Death", &PlayerCombat::Death);
}

void PlayerCombat::enabled() {
  // The handler captures this, so disabled() has to remove it before the component can go away.
  inputEvents().combat.add(*this, [this](INPUTACTION a) { onAction(a); });
}

void PlayerCombat::disabled() { inputEvents().combat.remove(*this); }

void PlayerCombat::onAction(INPUTACTION a) {
  if (isDead()) return;
  switch (a) {
    case INPUTACTION::PUNCH:
      if (!isFree()) return;
      // Order matters for a punch: an item in reach comes first if the hands are empty, then an
      // enemy on the ground, and the combo last.
      if (!hasWeapon)
        if (WeaponPickup* item = pickupInRange()) {
          startRoutine(pickUp(item));
          return;
        }
      if (groundedTargetAhead(GroundPunchData))
        attack(UNITSTATE::GROUNDPUNCH, GroundPunchData);
      else
        combo(PunchCombo, UNITSTATE::PUNCH);
      return;
    case INPUTACTION::KICK:
      // Tested before isFree() because a jump kick starts in mid-air. The attack changes the state
      // to JUMPKICK, so a second kick in the same jump does not match here.
      if (state() == UNITSTATE::JUMPING) {
        attack(UNITSTATE::JUMPKICK, JumpKickData);
        return;
      }
      if (!isFree()) return;
      if (groundedTargetAhead(GroundKickData))
        attack(UNITSTATE::GROUNDKICK, GroundKickData);
      else
        combo(KickCombo, UNITSTATE::KICK);
      return;
    case INPUTACTION::DEFEND:
      if (isFree()) startRoutine(defend());
      return;
    case INPUTACTION::WEAPONATTACK:
      if (!isFree() || !hasWeapon) return;
      // Read and cleared by strike; interrupted() clears it too, so a cut-off weapon attack does
      // not count as a use later.
      usingWeapon_ = true;
      if (!currentWeapon.useSound.empty()) playSFXAtPosition(currentWeapon.useSound, object().position());
      attack(UNITSTATE::USEWEAPON, currentWeapon.damageObject);
      return;
    default:
      return;
  }
}

void PlayerCombat::attack(UNITSTATE s, const DamageObject& d) {
  // Works on a copy, so filling in the inflictor leaves the configured attack data unchanged.
  DamageObject a = d;
  if (!a.inflictor) a.inflictor = &object();
  if (s == UNITSTATE::JUMPKICK) {
    // In the air the jump goes on: only the state and the hit test change.
    play(s, a.animTrigger);
    // The lambda takes its data as parameters because a coroutine keeps those in its own frame;
    // captures would be lost with the temporary lambda at the first wait. With duration 0.5 and
    // hitMoment 0.4, the hit test comes after 0.2 seconds.
    startRoutine([](PlayerCombat* self, DamageObject atk) -> eng::TimedRoutine {
      co_await eng::waitSeconds(std::max(atk.duration, 0.f) * std::clamp(atk.hitMoment, 0.f, 1.f));
      // If the state changed during the wait, the kick no longer hits.
      if (self->state() == UNITSTATE::JUMPKICK) {
        int hits = 0;
        self->strike(atk, self->hitLayers, hits);
      }
    }(this, a));
    return;
  }
  startRoutine(attackRoutine(s, a, hitLayers));
}

void PlayerCombat::combo(std::vector<DamageObject>& list, UNITSTATE s) {
  if (list.empty()) return;
  const double now = eng::gameTime().timePrecise();
  // The chain starts over on a different list, after a late press or with an index outside the
  // list; comboIndex is a bound field and may be set from elsewhere.
  if (chain_ != &list || now > chainEndsAt_ || comboIndex < 0 || comboIndex >= static_cast<int32_t>(list.size()))
    comboIndex = 0;
  chain_ = &list;
  const DamageObject& d = list[static_cast<size_t>(comboIndex)];
  // With duration 0.5 and comboResetTime 1, a press at time 10 keeps the chain open until 11.5.
  chainEndsAt_ = now + std::max(d.duration, 0.f) + std::max(d.comboResetTime, 0.f);
  // Moves on before the attack plays, so the field already names the next hit: three attacks run
  // 0, 1, 2, 0.
  comboIndex = (comboIndex + 1) % static_cast<int32_t>(list.size());
  attack(s, d);
}

bool PlayerCombat::groundedTargetAhead(const DamageObject& d) const {
  eng::PhysicsWorld* world = eng::engine().service<eng::PhysicsWorld>();
  if (!world || d.CollSize <= 0) return false;
  // The box lies collDistance in front of the player on the side they face; overlapBox gets half
  // extents, so a CollSize of 1.2 passes 0.6.
  const eng::Vec3 centre = object().position() + eng::Vec3{facingX(object()) * d.collDistance, d.collHeight, 0};
  const float h = d.CollSize * 0.5f;
  for (eng::Collider* c : world->overlapBox(centre, {h, h, h}, eng::Quat::identity(), hitLayers, false)) {
    eng::Rigidbody* rb = c->attachedRigidbody();
    // A collider that belongs to a body stands for the body's object, so one on a child part still
    // leads to the unit.
    eng::SceneObject& o = rb ? rb->object() : c->object();
    if (auto* u = dynamic_cast<UnitCombat*>(findDamageable(o)); u && !u->isDead() && u->isGrounded()) return true;
  }
  return false;
}

WeaponPickup* PlayerCombat::pickupInRange() const {
  const eng::Vec3 p = object().position();
  auto inRange = [&](const WeaponPickup& w) {
    // An item already taken but not yet removed must not be picked up twice.
    if (w.object().removalPending()) return false;
    const eng::Vec3 d = w.object().position() - p;
    // Height is left out: an item 3 along x and 4 along z is 5 away, however high it lies.
    return std::sqrt(d.x * d.x + d.z * d.z) <= w.pickupRange;
  };
  // Every punch asks: the framework's list answers, and only when several
  // items are in reach does the scene order pick among them.
  static thread_local std::vector<WeaponPickup*> listed;
  instances().found(listed);
  WeaponPickup* only = nullptr;
  int reach = 0;
  for (WeaponPickup* w : listed)
    if (inRange(*w) && ++reach == 1) only = w;
  if (reach <= 1) return only;
  for (WeaponPickup* w : eng::engine().findComponents<WeaponPickup>())
    if (inRange(*w)) return w;
  return nullptr;
}

eng::TimedRoutine PlayerCombat::pickUp(eng::Ref<WeaponPickup> item) {
  play(UNITSTATE::PICKUPITEM, "PickUp");
  stopMoving();
  // The reference is checked because the item may be gone; the animation and the wait then go on
  // without a weapon.
  if (WeaponPickup* w = item.get()) {
    if (!w->pickupSFX.empty()) playSFXAtPosition(w->pickupSFX, w->object().position());
    // Copied out before the remove call, since the pickup and its data go with the object.
    Weapon weapon = w->weapon;
    eng::engine().remove(w->object());
    equipWeapon(std::move(weapon));
  }
  co_await eng::waitSeconds(pickupTime);
  // Returns to idle only if nothing else took over during the wait, so a hit or death keeps its
  // own state.
  if (state() == UNITSTATE::PICKUPITEM) setState(UNITSTATE::IDLE);
}

eng::TimedRoutine PlayerCombat::defend() {
  play(UNITSTATE::DEFEND, "Defend");
  stopMoving();
  co_await eng::waitSeconds(defendDuration);
  if (state() == UNITSTATE::DEFEND) setState(UNITSTATE::IDLE);
}

void PlayerCombat::equipWeapon(Weapon weapon) {
  if (eng::SceneObject* old = currentWeapon.playerHandObject.get()) eng::engine().remove(*old);
  currentWeapon = std::move(weapon);
  hasWeapon = true;
  currentWeapon.damageObject.inflictor = &object();
  // Drops any hand reference copied in with the weapon; from here on, the field is set only after
  // a successful spawn below.
  currentWeapon.playerHandObject.reset();
  // Runs once the weapon is in place but before its hand model exists.
  if (gameRules().weaponEquipped) gameRules().weaponEquipped(*this, currentWeapon);
  if (currentWeapon.playerHandPrefab) {
    if (eng::SceneObject* hand = eng::engine().spawn(*currentWeapon.playerHandPrefab)) {
      eng::SceneObject* bone = weaponBone ? weaponBone.get() : &object();
      hand->setParent(bone, false);
      hand->setLocalPosition({});
      hand->setLocalRotation(eng::Quat::identity());
      currentWeapon.playerHandObject = hand;
    }
  }
}

void PlayerCombat::strike(const DamageObject& attack, int layerMask, int& hits) {
  const bool weaponUse = usingWeapon_ && state() == UNITSTATE::USEWEAPON;
  // Cleared on each strike, so one press of the weapon button costs at most one use.
  usingWeapon_ = false;
  eng::SceneObject* hand = currentWeapon.playerHandObject.get();
  // A spawn marker inside the hand model is what makes the weapon a gun; without one, the attack
  // is an ordinary melee hit.
  ProjectileSpawnPos* muzzle = weaponUse && hand ? hand->getComponentInChildren<ProjectileSpawnPos>() : nullptr;
  if (muzzle)
    fire(attack);
  else
    UnitCombat::strike(attack, layerMask, hits);
  if (!weaponUse || !hasWeapon) return;
  // DEGENERATEONUSE wears the weapon even on a miss, other types only when hits is above 0. A
  // weapon with one use left drops to 0 and breaks at once.
  if (currentWeapon.degenerateType == DEGENERATETYPE::DEGENERATEONUSE || hits > 0) --currentWeapon.timesToUse;
  if (currentWeapon.timesToUse <= 0) breakWeapon();
}

void PlayerCombat::fire(const DamageObject& d) {
  if (!projectilePrefab) return;
  eng::SceneObject* bone = weaponBone ? weaponBone.get() : &object();
  ProjectileSpawnPos* marker = bone->getComponentInChildren<ProjectileSpawnPos>();
  // Without a marker under the hand, the shot starts at the player's own position.
  const eng::Vec3 at = marker ? marker->object().position() : object().position();
  eng::SceneObject* shot = eng::engine().spawn(*projectilePrefab, at, eng::Quat::identity());
  if (!shot) return;
  if (auto* p = shot->getComponent<Projectile>()) {
    p->direction = directionOf(facingX(object()));
    // Without a weapon, the projectile keeps the damage stored in its prefab.
    if (hasWeapon) p->damage = d;
  }
}

void PlayerCombat::breakWeapon() {
  if (!currentWeapon.breakSound.empty()) playSFXAtPosition(currentWeapon.breakSound, object().position());
  if (eng::SceneObject* hand = currentWeapon.playerHandObject.get()) eng::engine().remove(*hand);
  if (currentWeapon.WeaponEndState)
    eng::engine().spawn(*currentWeapon.WeaponEndState, object().position(), eng::Quat::identity());
  // Reset last, because the sound, the hand model and the end-state object above are all read from
  // currentWeapon.
  currentWeapon = Weapon{};
  hasWeapon = false;
}

void PlayerCombat::Death() {
  // Comes first so that a pending attack, pickup or defend cannot act after death; the game-over
  // routine is started at the end because this call would stop it as well.
  stopAllRoutines();
  play(UNITSTATE::DEATH, "Death");
  stopMoving();
  if (!deathSFX.empty()) playSFXAtPosition(deathSFX, object().position());
  for (EnemyAI* ai : eng::engine().findComponents<EnemyAI>()) ai->targetDied(object());
  if (gameRules().gameOver) startRoutine(gameRules().gameOver(*this));
}

}  // namespace brawler
