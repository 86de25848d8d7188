#pragma once
#include "engine/core/module.h"

namespace app {
// The app's own classes: the start scene's menu.
const eng::Module& appModule();
}  // namespace app
