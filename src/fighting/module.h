#pragma once
#include "engine/core/module.h"


// The fighting mode: screens, level picker, shop, level life, fighter selection, cinematic.
const eng::Module& fightingModule();

