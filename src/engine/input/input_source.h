#pragma once
// Where input comes from. The input service polls its source once at the
// start of every frame; what the source reports then is the frame's input.
// Sources: `ScriptedInput` (scenario runner, terminal front end, tests), and
// later a window.

#include <array>
#include <bitset>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/input_names.h"
#include "engine/math/vec2.h"
#include "engine/math/vec3.h"

namespace eng {

// What is held at one instant.
struct InputState {
  std::bitset<kKeyCount> keys;
  std::bitset<kMouseButtonCount> mouseButtons;
  // Named buttons held in their own right (a gamepad, a script); the keys and
  // mouse buttons they follow are added by the service.
  std::bitset<kInputButtonCount> buttons;
  // Axis values the source holds. An empty "Horizontal"/"Vertical" follows
  // the arrow keys and A/D/W/S; an empty mouse axis follows the mouse.
  std::array<std::optional<float>, kAxisCount> axes;
  Vec3 mousePosition;  // screen pixels from the bottom left, z = 0
  Vec3 acceleration;   // device acceleration in g
  // A game's named actions pressed in this frame ("PUNCH"), each once, in the
  // order they were pressed. Names are the game's; the engine gives them no
  // meaning.
  std::vector<std::string> actions;
  // A held 2D direction in screen axes (x right, y up / away from the
  // camera), when the source holds one.
  std::optional<Vec2> direction;
};

class InputSource {
 public:
  virtual ~InputSource() = default;
  // Reports what is held now. `state` arrives cleared. Called on the main
  // thread at the start of each frame.
  virtual void poll(InputState& state) = 0;
};

}  // namespace eng
