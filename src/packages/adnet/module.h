#pragma once
#include "engine/core/module.h"

namespace adnet {
// The ad network clients (test networks in this build).
const eng::Module& adnetModule();
}  // namespace adnet
