#pragma once
#include "engine/core/module.h"

namespace vehicles {
// Vehicle physics, steering settings, traffic, the follow camera and the
// water-drop effect.
const eng::Module& vehiclesModule();
}  // namespace vehicles
