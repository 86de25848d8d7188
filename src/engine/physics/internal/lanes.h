#pragma once
// Engine-internal: four float lanes for the physics' own copies of Bullet's
// vector arithmetic (x, y, z in the first three lanes). Each lane does one of
// btVector3's scalar operations, so a copy written on lanes rounds as
// Bullet's scalar build does, operation for operation; the fourth lane is
// left out of every result that goes back into a btVector3.
#ifndef GAME_ENGINE_INTERNAL
#error "engine-internal header: game code includes the public headers of this folder"
#endif

#include <LinearMath/btVector3.h>

#include <cstring>

namespace eng::detail::lanes {

using Lanes = float __attribute__((vector_size(16)));

inline Lanes load(const btVector3& v) {
  Lanes r;
  std::memcpy(&r, v.m_floats, sizeof r);
  return r;
}
inline Lanes splat(float x) { return Lanes{x, x, x, x}; }
// Stored as btVector3's own operations leave it: the fourth lane 0.
inline void store(btVector3& to, Lanes v) { to.setValue(v[0], v[1], v[2]); }
inline btVector3 vector3(Lanes v) { return btVector3(v[0], v[1], v[2]); }

// Lanes picked from a (0-3) and b (4-7).
template <int I0, int I1, int I2, int I3>
inline Lanes pick(Lanes a, Lanes b) {
#if defined(__clang__)
  return __builtin_shufflevector(a, b, I0, I1, I2, I3);
#else
  using Index = int __attribute__((vector_size(16)));
  return __builtin_shuffle(a, b, Index{I0, I1, I2, I3});
#endif
}

// btVector3::setMin / setMax: each lane takes b where b < a (or a < b).
inline Lanes lesser(Lanes a, Lanes b) { return b < a ? b : a; }
inline Lanes greater(Lanes a, Lanes b) { return a < b ? b : a; }

// btVector3::length2 / dot: x, then y, then z summed.
inline float dot(Lanes a, Lanes b) {
  const Lanes p = a * b;
  return p[0] + p[1] + p[2];
}

}  // namespace eng::detail::lanes
