#pragma once
// Flies its object on a circle of `radius` in the plane z = -10 around the
// world z axis, `vel` radians per scaled second of game time, looking at
// `target` (world up as up) when one is set. The start position plays no
// part: at game time 0 the object sits at (radius, 0, -10).

#include "engine/engine.h"

class CameraLookAt : public eng::ScriptComponent {
 public:
  eng::Ref<eng::SceneObject> target;
  float radius = 10;
  float vel = 5;

  void tick() override;

  static void bind(eng::ClassBinder<CameraLookAt>& b);
};
