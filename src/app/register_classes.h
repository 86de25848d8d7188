#pragma once
// Registers every component class of the build with the class registry:
// the engine's kinds, the game's areas and the app's own. Call once at
// start-up, before any engine exists (statics keep the values they have at
// registration as their start values). Safe to call again.

namespace app {

void registerAllClasses();
// The app's own classes only (the start menu); tests use it alone.
void registerAppClasses();

}  // namespace app
