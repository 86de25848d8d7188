#pragma once
// A colour that changes along 0..1: keys of colour and time, evaluated
// linearly between neighbours. Reflected as a record, so scene data writes
// {"keys": [{"color": [r,g,b,a], "time": 0.5}, ...]}.

#include <vector>

#include "engine/math/rgba.h"
#include "engine/reflect/type_info.h"

namespace eng {

struct GradientKey {
  Rgba color = Rgba::white();
  float time = 0;  // 0..1

  static void reflect(RecordBinder<GradientKey>& b) {
    b.field("color", &GradientKey::color).field("time", &GradientKey::time);
  }
};

struct ColorGradient {
  // Kept sorted by time by `setKeys`/`addKey`; scene data may list them in
  // any order, and `evaluate` does not depend on the order.
  std::vector<GradientKey> keys;

  ColorGradient() = default;
  explicit ColorGradient(std::vector<GradientKey> k) { setKeys(std::move(k)); }

  void setKeys(std::vector<GradientKey> k);
  void addKey(Rgba color, float time);
  // The colour at `t` (clamped to 0..1): the first key's colour before it,
  // the last key's after it, linear between neighbours. No keys: white. Keys
  // whose time is not a number are ignored; a `t` that is not one reads as 0.
  Rgba evaluate(float t) const;

  static void reflect(RecordBinder<ColorGradient>& b) { b.field("keys", &ColorGradient::keys); }
};

}  // namespace eng
