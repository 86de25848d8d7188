#pragma once
// Turns the player's input into the framework's two events (see
// InputEvents): a combat action when one is pressed, and the held
// direction every frame.
//
// Sources, by `inputType`:
//   KEYBOARD    arrows or WASD move; J punch, K kick, Space jump, L defend,
//               U weapon attack;
//   JOYPAD      the "Horizontal"/"Vertical" axes; Fire1 punch, Fire2 kick,
//               Jump jump, Fire3 defend, Submit weapon attack;
//   TOUCHSCREEN the on-screen controls (TouchDirection, TouchCombatInput),
//               shown through the game's touch-controls hook while this
//               type is chosen.
// Whatever the type, the input service's named actions ("PUNCH"...) and its
// held direction count too (the scenario runner's `input` and `move`); a
// held direction wins over the keys.

#include "engine/math/vec2.h"
#include "engine/reflect/class_info.h"
#include "engine/scene/component.h"
#include "packages/brawler/types.h"

namespace brawler {

class InputManager : public eng::ScriptComponent {
 public:
  INPUTTYPE inputType = INPUTTYPE::KEYBOARD;

  // On-screen controls: a combat button, and the stick (held until changed).
  void TouchCombatInput(INPUTACTION action);
  void TouchDirection(eng::Vec2 dir);
  // The direction sent this frame.
  eng::Vec2 currentDirection() const { return dir_; }

  void enabled() override;
  void disabled() override;
  void started() override;
  void tick() override;

  static void bind(eng::ClassBinder<InputManager>& b);

 private:
  void showTouchControls();
  INPUTTYPE shownType_ = INPUTTYPE::KEYBOARD;
  eng::Vec2 touchDir_;
  eng::Vec2 dir_;
};

}  // namespace brawler
