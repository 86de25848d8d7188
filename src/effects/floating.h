#pragma once
// Bobs its object along `direction` about the world position it had when it
// was created: startPos + direction * sin(phase) * Length, the phase advancing
// `speed` radians per scaled second. Moving the object by other means is
// undone the next frame.

#include "engine/engine.h"

class Floating : public eng::ScriptComponent {
 public:
  void created() override;
  void tick() override;

  static void bind(eng::ClassBinder<Floating>& b);

 private:
  float Length = 0.05f;
  float speed = 1;
  eng::Vec3 direction{0, 1, 0};
  float currentAngle = 0;
  eng::Vec3 startPos;
};
