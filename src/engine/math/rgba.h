/*
 * Constructors store channels as given, without clamping; only the blend factor of `lerp` is
 * limited.
 */
#pragma once

namespace eng {

// A colour, 0..1 per channel.
struct Rgba {
  // Alpha starts at 1, so a default colour is opaque black, while `clear()` is black with alpha 0.
  float r = 0, g = 0, b = 0, a = 1;

  constexpr Rgba() = default;
  constexpr Rgba(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}

  static constexpr Rgba white() { return {1, 1, 1, 1}; }
  static constexpr Rgba black() { return {0, 0, 0, 1}; }
  static constexpr Rgba red() { return {1, 0, 0, 1}; }
  static constexpr Rgba green() { return {0, 1, 0, 1}; }
  static constexpr Rgba blue() { return {0, 0, 1, 1}; }
  static constexpr Rgba clear() { return {0, 0, 0, 0}; }

  // t clamped to [0, 1].
  static Rgba lerp(Rgba a, Rgba b, float t);
  constexpr bool operator==(const Rgba&) const = default;
};

}  // namespace eng
