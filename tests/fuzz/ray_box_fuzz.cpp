// The engine's point-against-box ray cast against Bullet's own subsimplex
// cast on the same box and ray: hit or miss, fraction and normal must agree
// to the bit. The box is built as the engine builds box colliders (positive
// finite half sizes, the margin inside, thinner for thin boxes); the pose and
// the ray are whatever the input says, NaN and infinities included.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include <BulletCollision/NarrowPhaseCollision/btSubSimplexConvexCast.h>

#include "engine/physics/internal/ray_box.h"
#include "fuzz_support.h"

namespace {

// Reads the input as a stream of values; past its end every value is 0. The
// first byte picks how floats are read: raw bits (every float there is) or
// a 16-bit fixed-point number (the sizes and places a level has).
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) { raw_ = byte() & 1; }

  float value() {
    if (raw_) {
      uint32_t u = 0;
      for (int i = 0; i < 4; ++i) u |= uint32_t(byte()) << (8 * i);
      return std::bit_cast<float>(u);
    }
    const auto v = int16_t(uint16_t(byte()) | uint16_t(byte()) << 8);
    return float(v) / 256;
  }

 private:
  uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }

  const uint8_t* data_;
  size_t size_, pos_ = 0;
  bool raw_;
};

std::string describe(const btVector3& v) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "(%a, %a, %a)", v.x(), v.y(), v.z());
  return buf;
}

bool sameBits(btScalar a, btScalar b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in(data, size);
  // Half sizes as the engine makes them: absolute, finite, at least half the
  // smallest extent.
  auto half = [&] {
    const float v = std::fabs(in.value());
    return std::isfinite(v) ? std::max(v, 0.0005f) : 0.0005f;
  };
  const btVector3 halves(half(), half(), half());
  btBoxShape box(halves);
  box.setMargin(std::min(0.04f, halves[halves.minAxis()] / 2));

  btTransform pose;
  pose.setIdentity();
  pose.setOrigin(btVector3(in.value(), in.value(), in.value()));
  btQuaternion turn(in.value(), in.value(), in.value(), in.value());
  // Bullet's own bodies carry unit rotations; a zero or non-finite one stays
  // the identity, as the engine never hands Bullet one.
  const btScalar len2 = turn.length2();
  if (std::isfinite(len2) && len2 > btScalar(1e-12)) pose.setRotation(turn.normalized());

  btTransform from, to;
  from.setIdentity();
  to.setIdentity();
  from.setOrigin(btVector3(in.value(), in.value(), in.value()));
  to.setOrigin(btVector3(in.value(), in.value(), in.value()));

  btSphereShape point(0);
  point.setMargin(0);
  btVoronoiSimplexSolver solver;
  btSubsimplexConvexCast bullet(&point, &box, &solver);
  btConvexCast::CastResult expected, got;
  const bool hit = bullet.calcTimeOfImpact(from, to, pose, pose, expected);
  const bool ours = eng::detail::castPointAgainstBox(from, to, box, pose, got);
  const std::string what = "ray " + describe(from.getOrigin()) + " -> " + describe(to.getOrigin()) + ", box " +
                           describe(halves) + " at " + describe(pose.getOrigin());
  fuzz::check(hit == ours, what + ": Bullet says " + (hit ? "hit" : "miss"));
  if (!hit) return 0;
  fuzz::check(sameBits(got.m_fraction, expected.m_fraction), what + ": fraction differs");
  for (int i = 0; i < 3; ++i) fuzz::check(sameBits(got.m_normal[i], expected.m_normal[i]), what + ": normal differs");
  return 0;
}
