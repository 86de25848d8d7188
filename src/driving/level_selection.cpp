/*
 * Turns the stored unlock count into a screen that accepts presses only for levels already
 * reached. The count is read once at start and drives both the locks and the buttons, so level
 * index k is open when k is below it. A press stores the level number, and a routine then changes
 * the scene.
 */
#include "driving/level_selection.h"

#include <algorithm>
#include <string>

#include "driving/scene_helpers.h"
#include "engine/audio/audio_service.h"
#include "engine/core/report.h"
#include "engine/ui/button.h"
#include "progress/static_variables.h"

using driving::buttonSound;
using driving::setActive;

void LevelSelection::started() {
  eng::audio().setVolume(1);
  // The wait in Loading runs on scaled time, so a clock left stopped would keep the run from
  // loading.
  eng::gameTime().setTimeScale(1);

  unlockedLevels = eng::store().getInt("UnlockedLevels");
  // After the last level is won "UnlockedLevels" is one more than there are
  // locks: the step stops at the last lock.
  const int locks = static_cast<int>(std::min<size_t>(Locks.size(), static_cast<size_t>(INT32_MAX)));
  // With 3 levels unlocked, locks 0, 1 and 2 are hidden and the others keep the state the scene
  // gave them.
  for (int k = 0; k < unlockedLevels && k < locks; ++k) setActive(Locks[static_cast<size_t>(k)], false);

  if (LevelButtons.size() < static_cast<size_t>(std::max(StaticVariables::MaxLevels, 0)))
    eng::report({.level = eng::LogLevel::Warning,
                 .module = "LevelSelection",
                 .message = "LevelButtons has " + std::to_string(LevelButtons.size()) + " entries for " +
                            std::to_string(StaticVariables::MaxLevels) +
                            " levels; the missing levels cannot be chosen"});
  // Bounded by the level count and by the list size, so a short list is not read past its end.
  for (int k = 0; k < StaticVariables::MaxLevels && static_cast<size_t>(k) < LevelButtons.size(); ++k) {
    const eng::Ref<eng::SceneObject>& b = LevelButtons[static_cast<size_t>(k)];
    if (!b) continue;
    // A disabled button ignores presses and stays visible.
    if (eng::Button* button = b->getComponent<eng::Button>()) button->setEnabled(k < unlockedLevels);
  }
}

void LevelSelection::LevelFun(int LevelNo) {
  buttonSound();
  setActive(loadingIMG, true);
  // Stored before the routine starts, because the choice leaves this screen through the store
  // alone.
  eng::store().setInt("Levels", LevelNo);
  startRoutine(Loading());
}

eng::TimedRoutine LevelSelection::Loading() {
  co_await eng::waitSeconds(0.5f);
  eng::engine().loadScene("GamePlay");
}

void LevelSelection::backbtnfun() {
  buttonSound();
  eng::engine().loadScene("VehicleSelection");
}

void LevelSelection::bind(eng::ClassBinder<LevelSelection>& b) {
  b.field("LevelButtons", &LevelSelection::LevelButtons)
      .field("Locks", &LevelSelection::Locks)
      .privateField("unlockedLevels", &LevelSelection::unlockedLevels)
      .field("loadingIMG", &LevelSelection::loadingIMG)
      .op("LevelFun", &LevelSelection::LevelFun)
      .op("backbtnfun", &LevelSelection::backbtnfun);
}
