#pragma once
// Engine-internal: four float lanes for the physics' own copies of Bullet's
// vector arithmetic (x, y, z in the first three lanes), and the tests on
// floats' bits that go with them. Each lane does one of btVector3's scalar
// operations, so a copy written on lanes rounds as Bullet's scalar build
// does, operation for operation; the fourth lane is left out of every result
// that goes back into a btVector3.
#ifndef GAME_ENGINE_INTERNAL
#error "engine-internal header: game code includes the public headers of this folder"
#endif

#include <LinearMath/btVector3.h>

#include <bit>
#include <cstdint>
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

// Lanes picked from a (0-3) and b (4-7), of floats or of their bits.
template <int I0, int I1, int I2, int I3, class V>
inline V pick(V a, V b) {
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

// The bits of four floats, for tests made on every lane at once (a compare's
// true lanes are -1).
using Bits = int32_t __attribute__((vector_size(16)));
inline Bits bits(const btVector3& v) {
  Bits b;
  std::memcpy(&b, v.m_floats, sizeof b);
  return b;
}
// Whether any lane is not zero.
inline bool any(Bits b) {
  const Bits half = b | pick<2, 3, 0, 1>(b, b);
  return (half[0] | half[1]) != 0;
}

// A float, or btVector3's x, y and z, to the bit.
inline bool sameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }
inline bool sameBits(const btVector3& a, const btVector3& b) {
  return std::memcmp(a.m_floats, b.m_floats, 3 * sizeof(float)) == 0;
}

}  // namespace eng::detail::lanes
