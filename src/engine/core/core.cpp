/*
 * Keeps the process-wide contract handler and implements the log and the random draws. A broken
 * contract goes to whichever handler is installed at that moment. ContractTrap puts a throwing one
 * in place and restores the one before it on destruction, so nested traps must end in reverse
 * order.
 */
#include <cstdio>
#include <cstdlib>

#include "engine/core/assert.h"
#include "engine/core/log.h"
#include "engine/core/random.h"

namespace eng {

namespace {
ContractHandler contractHandler = nullptr;

[[noreturn]] void throwViolation(const ContractFailure& f) { throw ContractViolation(f.message); }
}  // namespace

ContractHandler setContractHandler(ContractHandler h) {
  ContractHandler old = contractHandler;
  contractHandler = h;
  return old;
}

void contractFailed(const char* expr, const char* file, int line, const char* msg) {
  if (contractHandler) contractHandler(ContractFailure{expr, file, line, msg});
  std::fprintf(stderr, "%s:%d: contract broken: %s (%s)\n", file, line, msg, expr);
  std::abort();
}

ContractTrap::ContractTrap() : previous_(setContractHandler(throwViolation)) {}
ContractTrap::~ContractTrap() { setContractHandler(previous_); }

void Log::write(LogLevel level, std::string text) {
  lines_.push_back({level, std::move(text)});
  if (echo_) echo_(lines_.back());
}

int Log::count(const std::string& text) const {
  int n = 0;
  for (const auto& l : lines_) n += l.text == text ? 1 : 0;
  return n;
}


int Random::range(int min, int max) {
  // An empty range draws nothing, so the generator's sequence does not move on.
  if (max <= min) return min;
  // Width computed in 64 bits: max - min may not fit in an int.
  std::uniform_int_distribution<int64_t> d(min, static_cast<int64_t>(max) - 1);
  return static_cast<int>(d(gen_));
}

float Random::range(float min, float max) {
  if (max <= min) return min;
  // Inclusive of max: draw on a grid of 2^24 steps so both ends occur.
  std::uniform_int_distribution<uint32_t> d(0, 1u << 24);
  float t = static_cast<float>(d(gen_)) / static_cast<float>(1u << 24);
  float v = min + (max - min) * t;
  // Rounding in the sum above can land just past max; the cut keeps the promised range.
  return v > max ? max : v;
}

Vec3 Random::insideUnitSphere() {
  // Draws from the enclosing cube until a point falls inside the sphere, which keeps the density
  // even; about 52% of draws pass (pi/6).
  std::uniform_real_distribution<float> d(-1.0f, 1.0f);
  for (;;) {
    Vec3 p{d(gen_), d(gen_), d(gen_)};
    if (p.sqrLength() <= 1.0f) return p;
  }
}


}  // namespace eng
