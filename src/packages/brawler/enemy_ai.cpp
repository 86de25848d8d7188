#include "packages/brawler/enemy_ai.h"

#include <cmath>

#include "engine/engine.h"
#include "engine/physics/collider.h"
#include "packages/brawler/audio_player.h"
#include "packages/brawler/events.h"

namespace brawler {

namespace {
// How far apart on z an enemy may stand and still attack.
constexpr float kLineTolerance = 0.4f;
}  // namespace

void EnemyAI::bind(eng::ClassBinder<EnemyAI>& b) {
  bindUnit(b);
  b.field("target", &EnemyAI::target)
      .field("enableAI", &EnemyAI::enableAI)
      .field("targetSpotted", &EnemyAI::targetSpotted)
      .field("tactic", &EnemyAI::tactic)
      .field("sightDistance", &EnemyAI::sightDistance)
      .field("attackRange", &EnemyAI::attackRange)
      .field("closeRangeDistance", &EnemyAI::closeRangeDistance)
      .field("midRangeDistance", &EnemyAI::midRangeDistance)
      .field("farRangeDistance", &EnemyAI::farRangeDistance)
      .field("rangeMarging", &EnemyAI::rangeMarging)
      .field("attackInterval", &EnemyAI::attackInterval)
      .field("walkSpeed", &EnemyAI::walkSpeed)
      .field("attacks", &EnemyAI::attacks)
      .field("hitLayers", &EnemyAI::hitLayers)
      .field("deathRemoveDelay", &EnemyAI::deathRemoveDelay)
      .field("enemyDeathSFX", &EnemyAI::enemyDeathSFX)
      .op("Wake", &EnemyAI::Wake)
      .op("Death", &EnemyAI::Death);
}

void EnemyAI::started() {
  if (!target) target = eng::engine().findWithTag("Player");
}

void EnemyAI::Wake() {
  targetSpotted = true;
  if (!target) target = eng::engine().findWithTag("Player");
}

void EnemyAI::targetDied(eng::SceneObject& who) {
  if (target.get() != &who) return;
  target.reset();
  targetSpotted = false;
  if (!isDead() && isFree()) Idle();
}

void EnemyAI::Death() {
  stopAllRoutines();
  play(UNITSTATE::DEATH, "Death");
  stopMoving();
  if (!enemyDeathSFX.empty()) playSFXAtPosition(enemyDeathSFX, object().position());
  // The body stays on the ground but no longer blocks or takes hits.
  for (eng::Collider* c : object().getComponents<eng::Collider>()) c->setEnabled(false);
  if (eng::Rigidbody* rb = body_.get()) rb->setEnabled(false);
  eng::engine().remove(object(), deathRemoveDelay);
}

void EnemyAI::LookAtTarget() {
  if (eng::SceneObject* t = target.get()) {
    const float dx = t->position().x - object().position().x;
    if (dx != 0) faceX(object(), dx);
  }
}

void EnemyAI::Idle() {
  if (state() == UNITSTATE::WALK) setState(UNITSTATE::IDLE);
  stopMoving();
}

bool EnemyAI::targetInAttackRange() const {
  eng::SceneObject* t = target.get();
  if (!t) return false;
  const eng::Vec3 d = t->position() - object().position();
  return std::fabs(d.x) <= attackRange && std::fabs(d.z) <= kLineTolerance;
}

void EnemyAI::WalkTo(float distance, float margin) {
  eng::SceneObject* t = target.get();
  eng::Rigidbody* rb = body_.get();
  if (!t || !rb) return;
  const eng::Vec3 me = object().position(), them = t->position();
  const float side = me.x >= them.x ? 1.f : -1.f;
  eng::Vec3 goal{them.x + side * distance, me.y, them.z};
  if (ArenaBounds* arena = arenaBounds()) goal = arena->clamp(goal);
  const float ex = goal.x - me.x, ez = goal.z - me.z;
  if (std::fabs(ex) <= margin && std::fabs(ez) <= kLineTolerance * 0.5f) {
    Idle();
    return;
  }
  const float len = std::sqrt(ex * ex + ez * ez);
  const float vy = rb->velocity().y;
  rb->setVelocity({ex / len * walkSpeed, vy, ez / len * walkSpeed});
  setState(UNITSTATE::WALK);
}

void EnemyAI::decide() {
  LookAtTarget();
  if (targetInAttackRange()) {
    if (tactic != ENEMYTACTIC::ENGAGE) {
      Idle();
      return;
    }
    const double now = eng::gameTime().timePrecise();
    if (now - lastAttack_ >= attackInterval && !attacks.empty()) {
      lastAttack_ = now;
      DamageObject a = attacks[nextAttack_ % attacks.size()];
      ++nextAttack_;
      startRoutine(attackRoutine(UNITSTATE::ATTACK, a, hitLayers));
    } else {
      Idle();
    }
    return;
  }
  switch (tactic) {
    case ENEMYTACTIC::ENGAGE:
      WalkTo(attackRange * 0.8f, 0);
      break;
    case ENEMYTACTIC::KEEPCLOSEDISTANCE:
      WalkTo(closeRangeDistance, rangeMarging);
      break;
    case ENEMYTACTIC::KEEPMEDIUMDISTANCE:
      WalkTo(midRangeDistance, rangeMarging);
      break;
    case ENEMYTACTIC::KEEPFARDISTANCE:
      WalkTo(farRangeDistance, rangeMarging);
      break;
    case ENEMYTACTIC::STANDSTILL:
      Idle();
      break;
  }
}

void EnemyAI::tick() {
  eng::SceneObject* t = target.get();
  if (!t || !enableAI || isDead()) return;
  if (!targetSpotted) {
    const eng::Vec3 d = t->position() - object().position();
    if (d.sqrLength() > sightDistance * sightDistance) return;
    targetSpotted = true;
  }
  if (!isFree()) return;
  if (gameRules().decide && gameRules().decide(*this)) return;
  decide();
}

}  // namespace brawler
