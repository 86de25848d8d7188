#pragma once
#include "engine/core/module.h"

// The camera rigs of the scenes.
const eng::Module& camerasModule();
