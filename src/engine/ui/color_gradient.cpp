#include "engine/ui/color_gradient.h"

#include <algorithm>
#include <cmath>

namespace eng {

void ColorGradient::setKeys(std::vector<GradientKey> k) {
  keys = std::move(k);
  std::stable_sort(keys.begin(), keys.end(),
                   [](const GradientKey& a, const GradientKey& b) { return a.time < b.time; });
}

void ColorGradient::addKey(Rgba color, float time) {
  auto at = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const GradientKey& k) { return t < k.time; });
  keys.insert(at, GradientKey{color, time});
}

Rgba ColorGradient::evaluate(float t) const {
  t = std::isnan(t) ? 0.0f : std::clamp(t, 0.0f, 1.0f);
  // One pass for the nearest key at or below t and at or above it, so keys
  // written by scene data in any order still evaluate right.
  const GradientKey* below = nullptr;
  const GradientKey* above = nullptr;
  const GradientKey* first = nullptr;
  const GradientKey* last = nullptr;
  for (const GradientKey& k : keys) {
    if (std::isnan(k.time)) continue;
    if (!first || k.time < first->time) first = &k;
    if (!last || k.time > last->time) last = &k;
    if (k.time <= t && (!below || k.time > below->time)) below = &k;
    if (k.time >= t && (!above || k.time < above->time)) above = &k;
  }
  if (!first) return Rgba::white();
  if (!below) return first->color;
  if (!above) return last->color;
  if (above->time == below->time) return below->color;
  return Rgba::lerp(below->color, above->color, (t - below->time) / (above->time - below->time));
}

}  // namespace eng
