#pragma once
// Gives every obstacle present at start a mesh-only twin on the layer
// "EyeCamLayer", for the camera that draws only that layer. Obstacles that
// appear later get none.

#include <vector>

#include "engine/engine.h"

class ObstaclesMainCs : public eng::ScriptComponent {
 public:
  void started() override;

  static void bind(eng::ClassBinder<ObstaclesMainCs>& b);

 private:
  std::vector<eng::Ref<eng::SceneObject>> obstacles;
  int eyeCamLayer = 0;
};
