#pragma once
#include "engine/core/module.h"

// Saved progress: `StaticVariables` and the process-wide values.
const eng::Module& progressModule();
