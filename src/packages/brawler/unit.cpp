/*
 * Carries a blow from the attacker's timing to the victim's reaction. attackRoutine() waits for
 * the hit moment and calls strike(), which by default has dealHit() gather targets from a box and
 * call Hit() on them. Hit() applies defence and damage, then starts hitReaction() or knockDown()
 * as a routine. The UnitState is what these share: it decides who can be reached and is returned
 * to IDLE when a routine runs to its end.
 */
#include "packages/brawler/unit.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/animator.h"
#include "engine/engine.h"
#include "engine/physics/physics.h"
#include "packages/brawler/audio_player.h"
#include "packages/brawler/instances.h"
#include "packages/brawler/slow_motion.h"

namespace brawler {

// Registering here is what lets arenaBounds() find this component.
void ArenaBounds::created() { instances().add(*this); }

float facingX(const eng::SceneObject& o) { return o.forward().x < 0 ? -1.f : 1.f; }

namespace {
// Set up once at load: units face a side every frame.
const eng::Quat kFaceLeft = eng::Quat::euler(0, 90.f, 0), kFaceRight = eng::Quat::euler(0, -90.f, 0);
}  // namespace

void faceX(eng::SceneObject& o, float dirX) {
  if (dirX == 0) return;
  const eng::Quat& q = dirX > 0 ? kFaceLeft : kFaceRight;
  // Units face a side every frame: a rotation already there (to the last
  // bits the physics writes back) is not set again, which would make the
  // physics take the body's pose afresh at every step.
  const eng::Quat r = o.rotation();
  // A quaternion and its negative are the same rotation, so a dot product near -1 also counts as
  // equal.
  if (std::fabs(r.x * q.x + r.y * q.y + r.z * q.z + r.w * q.w) >= 1 - 1e-7f) return;
  o.setRotation(q);
}

int dealHit(eng::SceneObject& attacker, float dirX, const DamageObject& attack, int layerMask) {
  eng::PhysicsWorld* world = eng::engine().service<eng::PhysicsWorld>();
  if (!world) return 0;
  // An attacker at x 2 facing -1 with collDistance 1 tests around x 1. The box needs half edges,
  // so CollSize 0.5 gives h 0.25.
  const eng::Vec3 centre = attacker.position() + eng::Vec3{dirX * attack.collDistance, attack.collHeight, 0};
  const float h = std::max(attack.CollSize, 0.f) * 0.5f;
  DamageObject d = attack;
  if (!d.inflictor) d.inflictor = &attacker;
  std::vector<eng::Ref<eng::SceneObject>> targets;
  for (eng::Collider* c : world->overlapBox(centre, {h, h, h}, eng::Quat::identity(), layerMask, false)) {
    eng::Rigidbody* rb = c->attachedRigidbody();
    eng::SceneObject* o = rb ? &rb->object() : &c->object();
    if (o == &attacker || o->isChildOf(attacker)) continue;
    // A body with several colliders appears several times in the overlap but must be hit once.
    if (std::find(targets.begin(), targets.end(), eng::Ref<eng::SceneObject>(o)) != targets.end()) continue;
    targets.emplace_back(o);
  }
  int hits = 0;
  for (auto& t : targets) {
    eng::SceneObject* o = t.get();
    // An earlier target's Hit() may have removed this object, which is why handles are kept rather
    // than pointers.
    if (!o) continue;
    Damageable* target = findDamageable(*o);
    if (!target) continue;
    if (auto* unit = dynamic_cast<UnitCombat*>(target)) {
      if (unit->isDead() || unit->isGrounded() != attack.isGroundAttack) continue;
    }
    target->Hit(d);
    // Hit() reports nothing back, so a blow stopped by defence counts too and still brings the
    // sound and slow motion.
    ++hits;
  }
  if (hits > 0) {
    if (!attack.hitSFX.empty()) playSFXAtPosition(attack.hitSFX, centre);
    if (attack.slowMotionEffect) startSlowMotion();
  }
  return hits;
}

void UnitCombat::created() {
  state_ = object().getComponent<UnitState>();
  health_ = object().getComponent<Health>();
  body_ = object().getComponent<eng::Rigidbody>();
  collider_ = object().getComponent<eng::Collider>();
  // Version 0 never counts as cached, so the next parts() call looks the handles up again.
  partsVersion_ = 0;
}

void UnitCombat::resolveParts(uint64_t version) const {
  parts_ = {state_.get(), health_.get(), body_.get(), collider_.get()};
  partsVersion_ = version;
}

bool UnitCombat::isFree() const {
  UNITSTATE s = state();
  return !isDead() && (s == UNITSTATE::IDLE || s == UNITSTATE::WALK || s == UNITSTATE::LAND);
}

bool UnitCombat::isGrounded() const { return state() == UNITSTATE::KNOCKDOWNGROUNDED; }

void UnitCombat::play(UNITSTATE s, const std::string& trigger) {
  setState(s);
  if (!trigger.empty())
    if (auto* a = object().getComponent<eng::Animator>()) a->setTrigger(trigger);
}

void UnitCombat::Hit(DamageObject DO) {
  if (isDead()) return;
  eng::SceneObject* from = DO.inflictor.get();
  if (from && from != &object()) faceX(object(), from->position().x > object().position().x ? 1.f : -1.f);
  if (state() == UNITSTATE::DEFEND && !DO.DefenceOverride) {
    playSFXAtPosition(defendSFX, object().position());
    return;
  }
  // health cannot be null here: a unit without Health counts as dead and has already returned
  // above.
  parts().health->SubtractHealth(DO.damage);
  if (isDead()) return;  // the death handling has taken over
  if (isGrounded()) {
    // A ground attack on a unit lying down: it stays down and gets up on time.
    if (auto* a = object().getComponent<eng::Animator>()) a->setTrigger("GroundHit");
    return;
  }
  // A running attack or earlier reaction would otherwise go on and set its own states in the
  // middle of the new one.
  stopAllRoutines();
  interrupted();
  if (DO.knockDown) {
    // A unit at x 5 struck from x 3 is thrown towards +1. Without an inflictor it is thrown
    // backwards from its facing.
    float away = from ? (object().position().x >= from->position().x ? 1.f : -1.f) : -facingX(object());
    startRoutine(knockDown(away));
  } else {
    startRoutine(hitReaction());
  }
}

eng::TimedRoutine UnitCombat::hitReaction() {
  play(UNITSTATE::HIT, "Hit");
  stopMoving();
  co_await eng::waitSeconds(hitRecoveryTime);
  setState(UNITSTATE::IDLE);
}

eng::TimedRoutine UnitCombat::knockDown(float awayX) {
  play(UNITSTATE::KNOCKDOWN, "KnockDown");
  // PlayerMovement leaves the horizontal speed alone during KNOCKDOWN, so this throw is not
  // cancelled. With the default times the unit is back in IDLE after 0.6 + 1.0 + 0.5 = 2.1
  // seconds.
  if (eng::Rigidbody* rb = parts().body) rb->setVelocity({awayX * knockBackSpeed, knockBackSpeed, 0});
  co_await eng::waitSeconds(knockDownTime);
  play(UNITSTATE::KNOCKDOWNGROUNDED, "");
  stopMoving();
  co_await eng::waitSeconds(groundedTime);
  play(UNITSTATE::STANDUP, "StandUp");
  co_await eng::waitSeconds(standUpTime);
  setState(UNITSTATE::IDLE);
}

void UnitCombat::strike(const DamageObject& attack, int layerMask, int& hits) {
  hits = dealHit(object(), facingX(object()), attack, layerMask);
}

// The attack is taken by value because the routine outlives the call that starts it; a reference
// could dangle after the first wait.
eng::TimedRoutine UnitCombat::attackRoutine(UNITSTATE s, DamageObject attack, int layerMask) {
  play(s, attack.animTrigger);
  stopMoving();
  const float total = std::max(attack.duration, 0.f);
  // Clamping the fraction keeps the strike within the attack: duration 1 and hitMoment 0.3 strike
  // at 0.3 seconds and leave 0.7 to wait.
  const float moment = total * std::clamp(attack.hitMoment, 0.f, 1.f);
  co_await eng::waitSeconds(moment);
  int hits = 0;
  strike(attack, layerMask, hits);
  co_await eng::waitSeconds(total - moment);
  // A state set by something else in the meantime is left as it is.
  if (state() == s) setState(UNITSTATE::IDLE);
}

}  // namespace brawler
