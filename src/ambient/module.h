#pragma once
#include "engine/core/module.h"

// Ambient characters: followers, spectators, wanderers, the click-to-move hero, the kill zone.
const eng::Module& ambientModule();
