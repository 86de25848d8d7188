#pragma once
#include "engine/core/module.h"

namespace tween {
// The tween service, added to every engine.
const eng::Module& tweenModule();
}  // namespace tween
