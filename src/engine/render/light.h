#pragma once
// A light's settings; the game reads and fades them.

#include "engine/math/rgba.h"
#include "engine/reflect/class_info.h"

namespace eng {

class Light : public Component {
 public:
  float intensity = 1;
  Rgba color = Rgba::white();
  float range = 10;  // world units, for point and spot lights

  static void bind(ClassBinder<Light>& b) {
    b.field("intensity", &Light::intensity).field("color", &Light::color).field("range", &Light::range);
  }
};

}  // namespace eng
