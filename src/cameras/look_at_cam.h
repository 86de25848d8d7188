#pragma once
// A billboard: keeps its object facing the way the player camera faces (its
// forward along the camera's forward, its up towards the camera's up). The
// camera is the active object named "PlayerCamera" when the component starts;
// without one the object keeps its rotation.

#include "engine/engine.h"

class LookAtCam : public eng::ScriptComponent {
 public:
  void started() override;
  void tick() override;

  static void bind(eng::ClassBinder<LookAtCam>& b);

 private:
  eng::Ref<eng::SceneObject> cam;
};
