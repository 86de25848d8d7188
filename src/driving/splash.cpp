/*
 * Starts one routine that waits and then opens the main menu.
 */
#include "driving/splash.h"

void Splash::started() { startRoutine(LoadMainManu()); }

eng::TimedRoutine Splash::LoadMainManu() {
  co_await eng::waitSeconds(1);
  eng::engine().loadScene("MainMenu");
}

void Splash::bind(eng::ClassBinder<Splash>&) {}
