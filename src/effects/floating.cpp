#include "effects/floating.h"

#include <cmath>

namespace {
// 2 pi as the single-precision constant the phase wraps at.
constexpr float kTwoPi = 6.2831855f;
}  // namespace

void Floating::created() {
  startPos = object().position();
  direction = direction.normalized();
}

void Floating::tick() {
  currentAngle += eng::gameTime().deltaTime() * speed;
  // One subtraction only: a huge frame leaves the phase above 2 pi, which the
  // sine does not mind.
  if (currentAngle >= kTwoPi) currentAngle -= kTwoPi;
  object().setPosition(startPos + direction * (std::sin(currentAngle) * Length));
}

void Floating::bind(eng::ClassBinder<Floating>& b) {
  b.privateField("Length", &Floating::Length)
      .privateField("speed", &Floating::speed)
      .privateField("direction", &Floating::direction)
      .privateField("currentAngle", &Floating::currentAngle)
      .privateField("startPos", &Floating::startPos);
}
