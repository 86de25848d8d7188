#pragma once
// The level screen of the driving mode (scene "LevelSelection"): hides the
// lock of every unlocked level, lets only unlocked level buttons respond, and
// on a press stores "Levels" and loads "GamePlay" half a second later. Its
// back button returns to the garage.
//
// Locks and buttons are set once at start. "UnlockedLevels" may be 15 after
// the last level is won; the lock step then stops at the last lock. Missing
// entries of `LevelButtons` or `Locks` are skipped.

#include <vector>

#include "engine/engine.h"

class LevelSelection : public eng::ScriptComponent {
 public:
  // The level buttons in level order; at least StaticVariables::MaxLevels.
  std::vector<eng::Ref<eng::SceneObject>> LevelButtons;
  // The lock pictures in level order, one per level.
  std::vector<eng::Ref<eng::SceneObject>> Locks;
  eng::Ref<eng::SceneObject> loadingIMG;

  void started() override;

  // Buttons.
  void LevelFun(int LevelNo);
  void backbtnfun();

  static void bind(eng::ClassBinder<LevelSelection>& b);

 private:
  eng::TimedRoutine Loading();

  int unlockedLevels = 0;
};
