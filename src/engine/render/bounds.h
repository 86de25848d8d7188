#pragma once
// An axis-aligned box: centre and full size.

#include "engine/math/vec3.h"
#include "engine/reflect/type_info.h"

namespace eng {

struct Bounds {
  Vec3 center;
  Vec3 size = Vec3::one();

  Vec3 extents() const { return size * 0.5f; }
  Vec3 min() const { return center - extents(); }
  Vec3 max() const { return center + extents(); }

  static void reflect(RecordBinder<Bounds>& b) { b.field("center", &Bounds::center).field("size", &Bounds::size); }
};

}  // namespace eng
