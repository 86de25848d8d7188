#pragma once
// Turns the garage's showroom platform: 0.1 degree about its local z axis
// every frame. The step is per frame, not scaled by the frame's duration.

#include "engine/engine.h"

class VehicleSelectionRotation : public eng::ScriptComponent {
 public:
  void tick() override;

  static void bind(eng::ClassBinder<VehicleSelectionRotation>& b);
};
