#pragma once
#include "engine/core/module.h"

namespace brawler {
// The beat-'em-up framework: units, combat, health, enemy waves, input, audio player, fader.
const eng::Module& brawlerModule();
}  // namespace brawler
