#pragma once
// Contacts between a capsule and a box without GJK: the commonest pair of the
// fighting scenes (every unit standing on its floor), where Bullet's general
// convex test cost more than the rest of a unit's step.
//
// The capsule is its core segment grown by its radius, the box its core box
// grown by its margin, as Bullet's convex test sees them: the closest points
// are those of the segment and the core box, found exactly (the distance
// along the segment is one quadratic between crossings of the box's slab
// planes). While the segment stays outside the core box this is the contact
// GJK gives; once it enters, the pair goes to Bullet's GJK and EPA as before.
// The Bullet side is internal/capsule_box_algorithm.h.

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/math/vec3.h"

namespace eng::detail {

namespace capsule_box {
inline float clampTo(float v, float h) { return v > h ? h : v < -h ? -h : v; }

inline float distance2ToBox(const float p[3], const float half[3]) {
  float s = 0;
#pragma GCC unroll 3
  for (int i = 0; i < 3; ++i) {
    const float d = p[i] - clampTo(p[i], half[i]);
    s += d * d;
  }
  return s;
}

// Whether t = x / d lies strictly inside (0, 1), and that t. The quotient
// can only do so when x and d have the same sign and |x| < |d| (one of at
// least 1 in size rounds to at least 1): the division is left to those.
inline bool cutInside(float x, float d, float& t) {
  if (!((x > 0 && d > 0 && x < d) || (x < 0 && d < 0 && x > d))) return false;
  t = x / d;
  return t > 0 && t < 1;
}

// std::clamp(num / den, t0, t1) for den > 0, t0 < t1 in [0, 1]. A ratio
// known to be below the first span's 0 (and too large to round to -0) or at
// least the last span's 1 is the bound without the division.
inline float clampedRatio(float num, float den, float t0, float t1) {
  if (t0 == 0 && num < -0x1p-100f && den < 0x1p40f) return t0;
  if (t1 == 1 && num >= den && den <= 0x1.fffffep127f) return t1;
  return std::clamp(num / den, t0, t1);
}

// The best t of the span [t0, t1] of a segment from a along d whose slab
// crossings are the span's ends (a round of closestT's loop).
inline float spanBest(const float a[3], const float d[3], const float half[3], float t0, float t1) {
  const float mid = (t0 + t1) / 2;
  float num = 0, den = 0;
#pragma GCC unroll 3
  for (int i = 0; i < 3; ++i) {
    const float p = a[i] + mid * d[i];
    const float bound = clampTo(p, half[i]);
    if (bound == p) continue;
    num += d[i] * (bound - a[i]);
    den += d[i] * d[i];
  }
  return den > 0 ? clampedRatio(num, den, t0, t1) : t0;
}

// The squared distance to the box at a + t d.
inline float distance2At(const float a[3], const float d[3], const float half[3], float t) {
  const float p[3] = {a[0] + d[0] * t, a[1] + d[1] * t, a[2] + d[2] * t};
  return distance2ToBox(p, half);
}

inline float closestT(const float a[3], const float b[3], const float half[3]) {
  const float d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  // Between two crossings of the slab planes the same coordinates are
  // clamped, so the squared distance is one quadratic there.
  float cuts[8];
  int n = 0;
  cuts[n++] = 0;
  cuts[n++] = 1;
#pragma GCC unroll 3
  for (int i = 0; i < 3; ++i) {
    if (d[i] == 0) continue;
    float t;
    if (cutInside(-half[i] - a[i], d[i], t)) cuts[n++] = t;
    if (cutInside(half[i] - a[i], d[i], t)) cuts[n++] = t;
  }
  if (n == 2) {
    // One span (a unit standing on its floor): its best, or 0 should the
    // distance there not be below the loop's start (so +0 needs none).
    const float t = spanBest(a, d, half, 0, 1);
    if (t == 0 && !std::signbit(t)) return 0;
    return distance2At(a, d, half, t) < 1e30f ? t : 0;
  }
  // At most eight: sorted in place.
  for (int i = 1; i < n; ++i)
    for (int j = i; j > 0 && cuts[j] < cuts[j - 1]; --j) std::swap(cuts[j], cuts[j - 1]);
  float bestT = 0, best = 1e30f;
  for (int k = 0; k + 1 < n; ++k) {
    const float t = spanBest(a, d, half, cuts[k], cuts[k + 1]);
    const float f = distance2At(a, d, half, t);
    if (f < best) {
      best = f;
      bestT = t;
    }
  }
  return bestT;
}

}  // namespace capsule_box

// Where the segment a + t (b - a), t in [0, 1], comes closest to the box of
// half extents `half` centred at the origin: that t.
inline float closestOnSegmentToBox(Vec3 a, Vec3 b, Vec3 half) {
  const float pa[3] = {a.x, a.y, a.z}, pb[3] = {b.x, b.y, b.z}, h[3] = {half.x, half.y, half.z};
  return capsule_box::closestT(pa, pb, h);
}

}  // namespace eng::detail
