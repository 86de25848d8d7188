#pragma once
#include "engine/core/module.h"

// The exploration world: doors, house spawns, lever, traps.
const eng::Module& explorationModule();
