#pragma once
#include "engine/core/module.h"

// The ad manager.
const eng::Module& adsModule();
