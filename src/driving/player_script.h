#pragma once
// On each of the player's vehicles: a health bar that obstacles and traffic
// drain, a crash on the ground plane or an empty bar, a success three scaled
// seconds after the finish is entered, checkpoint counting, and the cave's
// water drops switched off on the way out.

#include "engine/engine.h"
#include "engine/ui/image.h"

class GamePlay;

class PlayerScript : public eng::ScriptComponent {
 public:
  // The health bar (1 full, 0 empty).
  eng::Ref<eng::Image> img;

  void started() override;
  void contactBegan(eng::SceneObject& other) override;
  void zoneEntered(eng::Collider& other) override;
  void zoneExited(eng::Collider& other) override;

  static void bind(eng::ClassBinder<PlayerScript>& b);

  // Fill lost per damaging contact.
  static constexpr float kDamage = 0.05f;

 private:
  // Called by name three seconds after the finish.
  void Success();
};

// The run controller on the scene's main camera: the object tagged
// "MainCamera", also while its camera is switched off for the second camera.
// Null in a scene without one.
GamePlay* mainCameraGamePlay();
