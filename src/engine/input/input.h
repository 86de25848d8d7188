#pragma once
// The input service: one frozen input state per frame.
//
// At the start of every frame (before `started`) the service polls its
// source; every query during that frame, from any hook or phase, answers from
// that one state. "Down" and "up" compare it with the previous frame's state,
// so a key held for three frames is down in the first only, and up in the
// first frame after its release. Before the first frame nothing is held.
//
// Axes: a value the source holds wins ("Horizontal"/"Vertical" clamped to
// -1..1). Without one, "Horizontal" follows RightArrow/D (+1) and
// LeftArrow/A (-1), "Vertical" UpArrow/W (+1) and DownArrow/S (-1), opposite
// keys cancelling; "Mouse X"/"Mouse Y" are the mouse's movement since the
// previous frame times 0.1; "Mouse ScrollWheel" is 0. `getAxis` applies no
// smoothing: it equals `getAxisRaw`.
//
// Named buttons are held when the source holds them or their key or mouse
// button is held (see `buttonBinding`).
//
// Unknown key, axis and button names and mouse buttons other than 0..2 read
// as not pressed / 0; each is logged once, naming it.

#include <memory>
#include <string>
#include <string_view>

#include "engine/engine.h"
#include "engine/input/input_names.h"
#include "engine/input/input_source.h"
#include "engine/input/scripted_input.h"

namespace eng {

class InputService : public EngineService {
 public:
  // Starts with a `ScriptedInput` source.
  InputService();

  // Replaces the source (not null); takes effect at the next frame's poll.
  void setSource(std::unique_ptr<InputSource> source);
  InputSource& source() { return *source_; }
  // The source as a scripted one; calling it while another source is set is
  // a programmer bug.
  ScriptedInput& scripted();

  bool getKey(Key k) const;
  bool getKeyDown(Key k) const;
  bool getKeyUp(Key k) const;
  bool getKey(std::string_view name) const;
  bool getKeyDown(std::string_view name) const;
  bool getKeyUp(std::string_view name) const;
  // Any key or mouse button held / gone down this frame.
  bool anyKey() const;
  bool anyKeyDown() const;

  bool getMouseButton(int button) const;
  bool getMouseButtonDown(int button) const;
  bool getMouseButtonUp(int button) const;
  // Screen pixels from the bottom left; z is 0.
  Vec3 mousePosition() const { return cur_.mousePosition; }

  float getAxis(Axis a) const;
  float getAxisRaw(Axis a) const;
  float getAxis(std::string_view name) const;
  float getAxisRaw(std::string_view name) const;

  bool getButton(InputButton b) const;
  bool getButtonDown(InputButton b) const;
  bool getButtonUp(InputButton b) const;
  bool getButton(std::string_view name) const;
  bool getButtonDown(std::string_view name) const;
  bool getButtonUp(std::string_view name) const;

  // A game's named actions pressed in this frame (see InputState::actions).
  bool actionPressed(std::string_view name) const;
  const std::vector<std::string>& actionsPressed() const { return cur_.actions; }
  // The 2D direction the source holds (screen axes), if any; values outside
  // -1..1 are clamped and a non-finite one reads as (0, 0).
  std::optional<Vec2> direction() const { return direction_; }

  // Device acceleration in g (0 without a device).
  Vec3 acceleration() const { return cur_.acceleration; }

  void beginFrame() override;
  // Forgets the frame states (the source keeps what it holds).
  void reset() override;

 private:
  std::optional<Key> key(std::string_view name) const;
  std::optional<InputButton> button(std::string_view name) const;
  bool mouseIndex(int button) const;
  // Each bad name or value is reported once in the runtime.
  void reportOnce(std::string what) const;

  std::unique_ptr<InputSource> source_;
  InputState prev_, cur_;
  bool havePrevMouse_ = false;
  std::bitset<kInputButtonCount> buttonsBefore_, buttonsNow_;
  std::array<float, kAxisCount> axes_{};
  std::optional<Vec2> direction_;
};

// Adds the input service to `e` (once) and returns it.
InputService& installInput(Engine& e);
// The current engine's input service; it must have been installed.
InputService& input();
// The installed input service, or null where a scene runs without one.
InputService* findInput();

}  // namespace eng
