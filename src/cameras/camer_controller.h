#pragma once
// Slides its object sideways with the arrow keys: right moves it along its
// own x axis by `speed` per scaled second while its world x is below
// `clampRight`, left moves it back while the x (read again) is above
// `clampLeft`. The limits are tested before each move, so a move may carry it
// one step past a limit. Holding space logs the start x every frame.

#include "engine/engine.h"

class CamerController : public eng::ScriptComponent {
 public:
  float speed = 0;
  float clampLeft = 0;
  float clampRight = 0;

  void started() override;
  void tick() override;

  static void bind(eng::ClassBinder<CamerController>& b);

 private:
  float cameraX = 0;
};
