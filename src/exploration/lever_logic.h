#pragma once
// A temple lever pulled with the E key. While a camera sees the lever it may
// be pulled; a hint (the renderer of `PopUp`) shows while something stays in
// the lever's trigger volume and the player stands nearer than `Distance`.
// Releasing E while the lever is seen pulls it, wherever the player stands:
// the lever and the statue animate, the lever's sound plays, and the lever
// stays pulled for the rest of the visit.

#include "engine/animation/animator.h"
#include "engine/engine.h"
#include "engine/physics/collider.h"

class LeverLogic : public eng::ScriptComponent {
 public:
  eng::Ref<eng::Animator> StatueAnimatorToEnable;
  eng::Ref<eng::Animator> LeverAnimator;
  eng::Ref<eng::SceneObject> Player;
  eng::Ref<eng::SceneObject> PopUp;

  void becameVisible() override;
  void becameInvisible() override;
  void lateTick() override;
  void zoneStayed(eng::Collider& other) override;
  void zoneExited(eng::Collider& other) override;

  static void bind(eng::ClassBinder<LeverLogic>& b);

 private:
  void Activate();
  void Show();
  void Hide();
  void showHint(bool on);

  float Distance = 3.0f;
  bool canActivate = false;
  bool finish = false;
};
