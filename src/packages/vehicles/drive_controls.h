#pragma once
// The on-screen driving controls of the buttons and wheel modes.
//
// `VehicleButton`: a pedal or steer button, held while the pointer presses
// it (or while `Hold` is in force, for scripts and the terminal). What is
// held is counted process-wide per kind, so the vehicle reads it without
// walking the scene; a button switched off or removed lets go.
//
// `SteeringWheel`: an on-screen wheel turned by dragging the pointer
// sideways; it springs back to the centre when let go.

#include <array>
#include <utility>
#include <vector>

#include "engine/engine.h"

namespace vehicles {

enum class PedalKind { Gas, Brake, Left, Right };
inline auto enumValues(PedalKind) {
  return std::vector<std::pair<const char*, PedalKind>>{
      {"Gas", PedalKind::Gas}, {"Brake", PedalKind::Brake}, {"Left", PedalKind::Left}, {"Right", PedalKind::Right}};
}

class VehicleButton : public eng::ScriptComponent {
 public:
  PedalKind kind = PedalKind::Gas;

  void pointerPressed() override { Hold(); }
  void pointerReleased() override { Release(); }
  void disabled() override { Release(); }

  void Hold();
  void Release();
  bool held() const { return held_; }

  // Whether any button of that kind is held now.
  static bool isHeld(PedalKind k) { return heldCount_[static_cast<size_t>(k)] > 0; }

  static void bind(eng::ClassBinder<VehicleButton>& b);

 private:
  bool held_ = false;
  static inline std::array<int, 4> heldCount_{};
};

class SteeringWheel : public eng::ScriptComponent {
 public:
  // Degrees the wheel turns each way at full lock.
  float maxAngle = 450;
  // Degrees per pixel of sideways drag.
  float degreesPerPixel = 1.5f;
  // Degrees per second back to the centre once let go.
  float returnSpeed = 900;
  // Current angle, -maxAngle..maxAngle (right positive).
  float angle = 0;

  void pointerPressed() override;
  void pointerReleased() override { held_ = false; }
  void disabled() override { held_ = false; }
  void tick() override;

  // -1..1 for the vehicle.
  float steer() const;

  static void bind(eng::ClassBinder<SteeringWheel>& b);

 private:
  bool held_ = false;
  float pressX_ = 0, pressAngle_ = 0;
};

}  // namespace vehicles
