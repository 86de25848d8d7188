#pragma once
// A ray: an origin and a direction (world space, y up).

#include "engine/math/vec3.h"

namespace eng {

struct Ray {
  Vec3 origin;
  Vec3 direction;  // need not be normalised
};

}  // namespace eng
