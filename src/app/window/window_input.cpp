/*
 * Lays the player's keyboard and mouse over scripted input. Between polls, feedEvent records SDL
 * events in a shared RealInput; poll then merges that record into the state the scripted source
 * filled in and clears its per-poll parts, while held keys and buttons last until their release
 * event.
 */
#include "app/window/window_input.h"

#include <SDL.h>

namespace app::window {

using eng::Key;

void WindowInput::poll(eng::InputState& state) {
  eng::ScriptedInput::poll(state);
  RealInput& r = *real_;
  // Or-ing means neither source can release a key the other one holds down.
  state.keys |= r.held.keys | r.keysDown;
  state.mouseButtons |= r.held.mouseButtons | r.mouseDown;
  r.keysDown.reset();
  r.mouseDown.reset();
  // A script takes the pointer only by changing its position; repeating the old one leaves the
  // player in control. Real movement is tested afterwards, so it wins when both moved.
  if (state.mousePosition.x != lastScripted_.x || state.mousePosition.y != lastScripted_.y) {
    lastScripted_ = state.mousePosition;
    realOwnsMouse_ = false;
  }
  if (r.mouseMoved) realOwnsMouse_ = true;
  r.mouseMoved = false;
  if (realOwnsMouse_) state.mousePosition = r.held.mousePosition;
  // A scripted wheel value wins, and the player's notches are then dropped, not saved for the next
  // poll.
  if (r.wheel != 0 && !state.axes[static_cast<size_t>(eng::Axis::MouseScrollWheel)])
    state.axes[static_cast<size_t>(eng::Axis::MouseScrollWheel)] = r.wheel * 0.1f;
  r.wheel = 0;
  // Both tilt keys together give 0.5 - 0.5 = 0, which leaves the scripted acceleration as it was.
  float tilt = (r.tiltRight ? 0.5f : 0.0f) - (r.tiltLeft ? 0.5f : 0.0f);
  if (tilt != 0) state.acceleration.x = tilt;
}

std::optional<Key> keyOf(const SDL_Event& e) {
  SDL_Keycode k = e.key.keysym.sym;
  // Relies on the engine's letters being consecutive, as SDL's are: SDLK_c becomes Key::A + 2.
  if (k >= SDLK_a && k <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Alpha0) + (k - SDLK_0));
  switch (k) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return Key::Return;
    case SDLK_SPACE:
      return Key::Space;
    case SDLK_ESCAPE:
      return Key::Escape;
    case SDLK_TAB:
      return Key::Tab;
    case SDLK_BACKSPACE:
      return Key::Backspace;
    case SDLK_LEFT:
      return Key::LeftArrow;
    case SDLK_RIGHT:
      return Key::RightArrow;
    case SDLK_UP:
      return Key::UpArrow;
    case SDLK_DOWN:
      return Key::DownArrow;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      return Key::LeftShift;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
      return Key::LeftControl;
    case SDLK_LALT:
    case SDLK_RALT:
      return Key::LeftAlt;
    default:
      return std::nullopt;
  }
}

bool feedEvent(RealInput& r, const SDL_Event& e, float scale, int screenH) {
  // The row is scaled before it is flipped, so screenH must be in scaled pixels: scale 2, height
  // 1440 and row 100 give 1440 - 200 = 1240.
  auto toEngine = [&](int x, int y) {
    return eng::Vec3{static_cast<float>(x) * scale, static_cast<float>(screenH) - static_cast<float>(y) * scale, 0};
  };
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      bool down = e.type == SDL_KEYDOWN;
      if (e.key.keysym.sym == SDLK_COMMA) r.tiltLeft = down;
      if (e.key.keysym.sym == SDLK_PERIOD) r.tiltRight = down;
      if (auto k = keyOf(e)) {
        r.held.keys[eng::indexOf(*k)] = down;
        if (down) r.keysDown[eng::indexOf(*k)] = true;
      }
      return true;
    }
    case SDL_MOUSEMOTION:
      r.held.mousePosition = toEngine(e.motion.x, e.motion.y);
      r.mouseMoved = true;
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      int b = e.button.button == SDL_BUTTON_LEFT     ? 0
              : e.button.button == SDL_BUTTON_RIGHT  ? 1
              : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                     : -1;
      // A click carries its own position, so it lands correctly even without a motion event before
      // it.
      r.held.mousePosition = toEngine(e.button.x, e.button.y);
      r.mouseMoved = true;
      if (b >= 0) {
        r.held.mouseButtons[static_cast<size_t>(b)] = e.type == SDL_MOUSEBUTTONDOWN;
        if (e.type == SDL_MOUSEBUTTONDOWN) r.mouseDown[static_cast<size_t>(b)] = true;
      }
      return true;
    }
    case SDL_MOUSEWHEEL:
      r.wheel += static_cast<float>(e.wheel.y);
      return true;
    default:
      return false;
  }
}

}  // namespace app::window
