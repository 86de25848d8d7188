#pragma once
// Decorations that turn in place about their own axes.
//
// `RotationScrpt` turns 0.2 degrees about its own y axis every frame, however
// long the frame (12 degrees a second at 60 frames a second).
// `KunaiRotation` turns `xSpeed`, `ySpeed`, `zSpeed` degrees per scaled second
// about its own x, y and z axes.

#include "engine/engine.h"

class RotationScrpt : public eng::ScriptComponent {
 public:
  void tick() override;

  static void bind(eng::ClassBinder<RotationScrpt>& b);
};

class KunaiRotation : public eng::ScriptComponent {
 public:
  float xSpeed = 0;
  float ySpeed = 0;
  float zSpeed = 0;

  void tick() override;

  static void bind(eng::ClassBinder<KunaiRotation>& b);
};
