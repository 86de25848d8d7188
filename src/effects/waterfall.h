#pragma once
// Running water: scrolls the main texture of its object's own material
// upwards by `WF_speed` texture lengths per scaled second of game time.

#include "engine/engine.h"
#include "engine/render/renderer.h"

class waterfall : public eng::ScriptComponent {
 public:
  float WF_speed = 0.75f;
  // Replaced at start by the renderer of the component's own object.
  eng::Ref<eng::Renderer> WF_renderer;

  void started() override;
  void tick() override;

  static void bind(eng::ClassBinder<waterfall>& b);
};
