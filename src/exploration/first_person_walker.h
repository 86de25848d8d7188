#pragma once
// The first-person player's legs, on "_First Person Controller" beside its
// Rigidbody and CapsuleCollider: every physics step it sets the body's
// horizontal velocity from the "Horizontal" (strafe) and "Vertical" (forward)
// axes along the object's heading, so walls and floors stop it as the
// physics resolves them, and it jumps on "Jump" (space) while standing on
// something. Gravity keeps the vertical velocity. Turning is left to the
// mouse-look on the same object.

#include "engine/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

class FirstPersonWalker : public eng::ScriptComponent {
 public:
  // Metres per second at full axis; a diagonal is no faster.
  float walkSpeed = 4;
  // Upward speed of a jump, metres per second.
  float jumpSpeed = 5;
  // How far below the capsule's bottom something still counts as ground.
  float groundReach = 0.15f;

  void started() override;
  void tick() override;
  void physicsTick() override;

  // Something solid lies under the capsule within `groundReach`.
  bool isGrounded() const;

  static void bind(eng::ClassBinder<FirstPersonWalker>& b);

 private:
  eng::Ref<eng::Rigidbody> body_;
  eng::Ref<eng::CapsuleCollider> capsule_;
  // A jump pressed in a frame is taken by the next physics step: frames
  // shorter than the step have none of their own.
  bool jumpQueued_ = false;
};
