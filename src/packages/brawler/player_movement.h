#pragma once
// The player's walking and jumping in the x-z plane of the arena, seen from
// +z: a screen direction (x right, y away) becomes world (-x, -z) motion.
// Facing follows the last horizontal input. No walking while attacking, hit,
// down, defending or dead. The player stays inside the arena bounds and, while
// the current wave has living enemies, on the near side of its area (it
// cannot pass the area's far side, world -x).

#include "engine/math/vec2.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/class_info.h"
#include "engine/scene/component.h"
#include "engine/time/routine.h"
#include "packages/brawler/types.h"
#include "packages/brawler/unit_state.h"

namespace brawler {

class PlayerCombat;

class PlayerMovement : public eng::ScriptComponent {
 public:
  float walkSpeed = 3.5f;
  float depthSpeed = 2.5f;
  float jumpForce = 6;
  std::string jumpSFX = "Jump";
  DIRECTION currentDirection = DIRECTION::Right;
  bool isDead = false;
  // On the ground (not in a jump).
  bool isGrounded = true;

  // The player's death (the "Death" message): the game's rule first, then
  // the player is marked dead and stops.
  void Death();
  // The held screen direction, from the input manager's event.
  eng::Vec2 inputDirection() const { return input_; }

  void enabled() override;
  void disabled() override;
  void started() override;
  void physicsTick() override;

  static void bind(eng::ClassBinder<PlayerMovement>& b);

 private:
  void jump();
  bool onGround() const;
  eng::TimedRoutine landing();
  eng::Ref<UnitState> state_;
  eng::Ref<eng::Rigidbody> body_;
  eng::Ref<PlayerCombat> combat_;
  eng::Vec2 input_;
  float airTime_ = 0;
};

}  // namespace brawler
