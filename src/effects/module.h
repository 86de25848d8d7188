#pragma once
#include "engine/core/module.h"

// Explosions, demo props, screen and surface effects, typewriter text.
const eng::Module& effectsModule();
