/*
 * Polls the input service once per tick and turns what it finds into direction and combat events.
 * The direction is built in layers, where a later source may replace an earlier one: keys or
 * joypad, then the service's held direction, then the touch stick. Touch buttons bypass the tick
 * and raise their combat event at once, while the stick only stores a vector for the next tick to
 * read.
 */
#include "packages/brawler/input_manager.h"

#include <cmath>

#include "engine/input/input.h"
#include "packages/brawler/events.h"

namespace brawler {

namespace {

struct KeyAction {
  eng::Key key;
  eng::InputButton button;
  INPUTACTION action;
};
// One row per action, scanned in this order each tick; a new action needs a row here to be
// reachable from keyboard and joypad.
constexpr KeyAction kActions[] = {
    {eng::Key::J, eng::InputButton::Fire1, INPUTACTION::PUNCH},
    {eng::Key::K, eng::InputButton::Fire2, INPUTACTION::KICK},
    {eng::Key::Space, eng::InputButton::Jump, INPUTACTION::JUMP},
    {eng::Key::L, eng::InputButton::Fire3, INPUTACTION::DEFEND},
    {eng::Key::U, eng::InputButton::Submit, INPUTACTION::WEAPONATTACK},
};

}  // namespace

void InputManager::bind(eng::ClassBinder<InputManager>& b) {
  b.field("inputType", &InputManager::inputType)
      .op("TouchCombatInput", &InputManager::TouchCombatInput)
      .op("TouchDirection", &InputManager::TouchDirection);
}

void InputManager::enabled() { showTouchControls(); }

void InputManager::disabled() {
  if (inputType == INPUTTYPE::TOUCHSCREEN && gameRules().touchControls) gameRules().touchControls(false);
}

void InputManager::started() { showTouchControls(); }

void InputManager::showTouchControls() {
  // Remembers the type last passed to the hook, so tick calls it again only after inputType has
  // changed.
  shownType_ = inputType;
  if (gameRules().touchControls) gameRules().touchControls(inputType == INPUTTYPE::TOUCHSCREEN);
}

void InputManager::TouchCombatInput(INPUTACTION action) {
  if (action != INPUTACTION::NONE) inputEvents().combat.raise(action);
}

void InputManager::TouchDirection(eng::Vec2 dir) { touchDir_ = dir; }

void InputManager::tick() {
  if (inputType != shownType_) showTouchControls();
  eng::InputService* in = eng::engine().service<eng::InputService>();
  eng::Vec2 dir;
  if (in) {
    if (inputType == INPUTTYPE::KEYBOARD) {
      using eng::Key;
      // Each side counts 0 or 1, so holding left and right together gives 1 - 1 = 0.
      dir.x = (in->getKey(Key::RightArrow) || in->getKey(Key::D) ? 1.f : 0.f) -
              (in->getKey(Key::LeftArrow) || in->getKey(Key::A) ? 1.f : 0.f);
      dir.y = (in->getKey(Key::UpArrow) || in->getKey(Key::W) ? 1.f : 0.f) -
              (in->getKey(Key::DownArrow) || in->getKey(Key::S) ? 1.f : 0.f);
    } else if (inputType == INPUTTYPE::JOYPAD) {
      dir = {in->getAxisRaw(eng::Axis::Horizontal), in->getAxisRaw(eng::Axis::Vertical)};
    }
    // A zero held direction must not cancel the keys: with keys at (1, 0), a held (0, 0) leaves
    // (1, 0), while a held (0, 1) replaces it.
    if (auto held = in->direction(); held && (held->x != 0 || held->y != 0 || (dir.x == 0 && dir.y == 0))) dir = *held;
  }
  if (inputType == INPUTTYPE::TOUCHSCREEN && (touchDir_.x != 0 || touchDir_.y != 0)) dir = touchDir_;
  dir_ = dir;
  // Raised even when zero, so listeners learn that the player let go, and before this tick's
  // combat actions.
  inputEvents().direction.raise(dir);

  if (!in) return;
  for (const KeyAction& k : kActions) {
    bool pressed = (inputType == INPUTTYPE::KEYBOARD && in->getKeyDown(k.key)) ||
                   (inputType == INPUTTYPE::JOYPAD && in->getButtonDown(k.button));
    if (pressed) inputEvents().combat.raise(k.action);
  }
  for (const std::string& name : in->actionsPressed())
    if (INPUTACTION a = actionFromName(name); a != INPUTACTION::NONE) inputEvents().combat.raise(a);
}

}  // namespace brawler
