#pragma once
// A half line in world space: picking rays from the camera, physics queries.

#include "engine/math/vec3.h"

namespace eng {

struct Ray {
  Vec3 origin;
  Vec3 direction;  // unit length when made by the engine

  Vec3 point(float distance) const { return origin + direction * distance; }
};

}  // namespace eng
