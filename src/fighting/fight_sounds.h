#pragma once
// The fighting mode's sound effects go through the framework's global
// sound-effect player; without one in the loaded scenes nothing is played.

#include <string>

namespace fighting {

// Plays the sound effect of that name (the player reports a name it lacks).
void playSfx(const std::string& name);

}  // namespace fighting
