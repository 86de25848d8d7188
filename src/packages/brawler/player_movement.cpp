/*
 * Turns input events into the velocity of a rigidbody, one physics step at a time. A direction is
 * merely stored in input_, while a JUMP action acts at once through jump(). physicsTick() reads
 * the stored direction, decides from the shared UnitState whether it may steer the body, detects
 * the landing and holds the result inside the bounds. isGrounded ties the two together: jump()
 * clears it, physicsTick() sets it again, and landing() returns the state to IDLE shortly after.
 */
#include "packages/brawler/player_movement.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/physics/physics.h"
#include "packages/brawler/audio_player.h"
#include "packages/brawler/enemy_waves.h"
#include "packages/brawler/events.h"
#include "packages/brawler/player_combat.h"
#include "packages/brawler/unit.h"

namespace brawler {

void PlayerMovement::bind(eng::ClassBinder<PlayerMovement>& b) {
  b.field("walkSpeed", &PlayerMovement::walkSpeed)
      .field("depthSpeed", &PlayerMovement::depthSpeed)
      .field("jumpForce", &PlayerMovement::jumpForce)
      .field("jumpSFX", &PlayerMovement::jumpSFX)
      .field("currentDirection", &PlayerMovement::currentDirection)
      .field("isDead", &PlayerMovement::isDead)
      .field("isGrounded", &PlayerMovement::isGrounded)
      .op("Death", &PlayerMovement::Death);
}

void PlayerMovement::enabled() {
  state_ = object().getComponent<UnitState>();
  body_ = object().getComponent<eng::Rigidbody>();
  combat_ = object().getComponent<PlayerCombat>();
  inputEvents().direction.add(*this, [this](eng::Vec2 d) { input_ = d; });
  inputEvents().combat.add(*this, [this](INPUTACTION a) {
    if (a == INPUTACTION::JUMP) jump();
  });
}

void PlayerMovement::disabled() {
  inputEvents().direction.remove(*this);
  inputEvents().combat.remove(*this);
  // A direction still held at this point would otherwise make the player walk on by itself once
  // enabled again.
  input_ = {};
}

void PlayerMovement::started() { faceX(object(), currentDirection == DIRECTION::Right ? -1.f : 1.f); }

void PlayerMovement::Death() {
  if (gameRules().playerDied) gameRules().playerDied(*this);
  isDead = true;
  input_ = {};
  // The vertical speed is kept so that a player who dies in mid-air still falls; physicsTick()
  // returns early from now on.
  if (eng::Rigidbody* rb = body_.get()) rb->setVelocity({0, rb->velocity().y, 0});
}

bool PlayerMovement::onGround() const {
  eng::PhysicsWorld* world = eng::engine().service<eng::PhysicsWorld>();
  if (!world) return true;
  eng::RaycastHit hit;
  const int mask = (1 << kGroundLayer) | 1;
  // The ray starts 0.1 above the feet and is 0.2 long, so it finds ground down to 0.1 below them.
  return world->raycast(object().position() + eng::Vec3{0, 0.1f, 0}, {0, -1, 0}, 0.2f, mask, hit);
}

void PlayerMovement::jump() {
  UnitState* st = state_.get();
  if (isDead || !st || !isGrounded) return;
  if (st->currentState != UNITSTATE::IDLE && st->currentState != UNITSTATE::WALK) return;
  st->SetState(UNITSTATE::JUMPING);
  isGrounded = false;
  airTime_ = 0;
  if (eng::Rigidbody* rb = body_.get()) {
    eng::Vec3 v = rb->velocity();
    rb->setVelocity({v.x, jumpForce, v.z});
  }
  if (!jumpSFX.empty()) playSFXAtPosition(jumpSFX, object().position());
}

eng::TimedRoutine PlayerMovement::landing() {
  co_await eng::waitSeconds(0.1f);
  // Another state may have replaced LAND during the wait, such as a hit, and must not be
  // overwritten with IDLE.
  if (state_ && state_->currentState == UNITSTATE::LAND) state_->SetState(UNITSTATE::IDLE);
}

void PlayerMovement::physicsTick() {
  UnitState* st = state_.get();
  eng::Rigidbody* rb = body_.get();
  if (!st || !rb || isDead) return;
  // This copy is taken before a landing changes the state, so the step that sets LAND still steers
  // as in the air and skips the WALK/IDLE update below.
  const UNITSTATE s = st->currentState;
  const bool inAir = s == UNITSTATE::JUMPING || s == UNITSTATE::JUMPKICK;
  if (!isGrounded) {
    airTime_ += eng::gameTime().fixedDeltaTime();
    // Just after take-off the ray still reaches the ground, so the delay and the test for no
    // upward speed keep a jump from ending as it starts.
    if (airTime_ > 0.1f && rb->velocity().y <= 0 && onGround()) {
      isGrounded = true;
      if (inAir) {
        st->SetState(UNITSTATE::LAND);
        startRoutine(landing());
      }
    }
  }

  const bool canWalk = s == UNITSTATE::IDLE || s == UNITSTATE::WALK || s == UNITSTATE::LAND || inAir;
  eng::Vec3 v = rb->velocity();
  if (canWalk) {
    if (input_.x != 0) {
      currentDirection = input_.x > 0 ? DIRECTION::Right : DIRECTION::Left;
      faceX(object(), input_.x > 0 ? -1.f : 1.f);
    }
    v.x = -input_.x * walkSpeed;
    v.z = -input_.y * depthSpeed;
    if (isGrounded && (s == UNITSTATE::IDLE || s == UNITSTATE::WALK))
      st->SetState(input_.x != 0 || input_.y != 0 ? UNITSTATE::WALK : UNITSTATE::IDLE);
  } else if (isGrounded && s != UNITSTATE::KNOCKDOWN) {
    // KNOCKDOWN is left out so that the knock-back speed set by UnitCombat carries the player
    // away.
    v.x = 0;
    v.z = 0;
  }

  // Bounds: the arena's rectangle, and the current wave's far side.
  eng::Vec3 p = object().position();
  eng::Vec3 next = p + v * eng::gameTime().fixedDeltaTime();
  eng::Vec3 bounded = next;
  if (ArenaBounds* arena = arenaBounds()) bounded = arena->clamp(bounded);
  if (EnemyWaves* waves = enemyWaves()) {
    float farSide;
    if (waves->blocksBeyond(farSide) && bounded.x < farSide) bounded.x = farSide;
  }
  // Each axis is stopped on its own, so the player slides along a bound. With minX -50, x -49.95,
  // speed -3.5 and a step of 0.02, next.x is -50.02: x is set to -50 and v.x to 0, while z keeps
  // its speed.
  if (bounded.x != next.x) v.x = 0;
  if (bounded.z != next.z) v.z = 0;
  if (bounded.x != next.x || bounded.z != next.z) {
    // Held at the bound rather than stopped short of it.
    eng::Vec3 held{bounded.x != next.x ? bounded.x : p.x, p.y, bounded.z != next.z ? bounded.z : p.z};
    if (held.x != p.x || held.z != p.z) object().setPosition(held);
  }
  rb->setVelocity(v);
}

}  // namespace brawler
