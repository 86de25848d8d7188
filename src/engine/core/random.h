#pragma once
// The engine's one random source. Seedable so that runs and tests repeat.

#include <cstdint>
#include <random>

#include "engine/math/vec3.h"

namespace eng {

class Random {
 public:
  void seed(uint32_t s) { gen_.seed(s); }
  // [min, max) — max excluded; returns min when the range is empty.
  int range(int min, int max);
  // [min, max] — both ends included.
  float range(float min, float max);
  float value() { return range(0.0f, 1.0f); }
  // Uniform point inside the unit sphere.
  Vec3 insideUnitSphere();

 private:
  std::mt19937 gen_{1};
};

// The current runtime's random source (engine/runtime.h).
Random& random();

}  // namespace eng
