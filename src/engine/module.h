#pragma once
// The engine's own module: every engine kind (widgets, render data, audio
// sources, physics bodies and colliders, animators, navigation agents) and
// the engine services (input, ui, render, audio, physics, navigation).

#include "engine/core/module.h"

namespace eng {

const Module& engineModule();

}  // namespace eng
