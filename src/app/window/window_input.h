#pragma once
// Real keyboard and mouse for the engine's input service.
//
// The window's source is a scripted source too, so scenario commands run in
// the window (`key down`, `mouse at`, ...) keep working; what the player
// holds is added on top. The mouse position is whichever moved last, the
// pointer or a script. Keys keep the engine's names; the accelerometer
// follows a key pair (comma and period tilt left and right) for tilt
// steering; the wheel reads 0.1 per notch on "Mouse ScrollWheel".

#include <memory>
#include <optional>

#include "engine/input/scripted_input.h"

union SDL_Event;

namespace app::window {

// What the player holds, written from the window's events between frames.
struct RealInput {
  eng::InputState held;
  // Went down since the last poll: a press and release between two frames
  // still shows for one frame.
  std::bitset<eng::kKeyCount> keysDown;
  std::bitset<eng::kMouseButtonCount> mouseDown;
  bool mouseMoved = false;  // since the last poll
  float wheel = 0;          // notches since the last poll
  bool tiltLeft = false, tiltRight = false;
};

class WindowInput : public eng::ScriptedInput {
 public:
  explicit WindowInput(std::shared_ptr<RealInput> real) : real_(std::move(real)) {}
  void poll(eng::InputState& state) override;

 private:
  std::shared_ptr<RealInput> real_;
  eng::Vec3 lastScripted_;
  bool realOwnsMouse_ = false;
};

// The engine key of an SDL key event, if it has one.
std::optional<eng::Key> keyOf(const SDL_Event& e);

// Feeds one SDL event into `real`; `screenH` turns window rows (top down)
// into engine pixels (bottom up). True when the event was input.
bool feedEvent(RealInput& real, const SDL_Event& e, float scale, int screenH);

}  // namespace app::window
