/*
 * Moves its object sideways from the arrow keys' held state, read once per tick.
 */
#include "cameras/camer_controller.h"

#include "engine/input/input.h"

void CamerController::started() { cameraX = object().position().x; }

void CamerController::tick() {
  eng::InputService& in = eng::input();
  const float step = speed * eng::gameTime().deltaTime();
  // With clampRight 10 and a step of 2 along world x, an object at 9 still moves, to 11, and then
  // goes no further right.
  if (in.getKey(eng::Key::RightArrow) && object().position().x < clampRight) object().translate({step, 0, 0});
  if (in.getKey(eng::Key::LeftArrow) && object().position().x > clampLeft) object().translate({-step, 0, 0});
  if (in.getKey(eng::Key::Space)) eng::logInfo(eng::Value(cameraX).toString());
}

void CamerController::bind(eng::ClassBinder<CamerController>& b) {
  b.field("speed", &CamerController::speed)
      .field("clampLeft", &CamerController::clampLeft)
      .field("clampRight", &CamerController::clampRight)
      .privateField("cameraX", &CamerController::cameraX);
}
