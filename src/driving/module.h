#pragma once
#include "engine/core/module.h"

// The driving mode: splash, menu, garage, level selection, level run,
// results, sound board and showroom list.
const eng::Module& drivingModule();
