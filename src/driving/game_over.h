#pragma once
// The results screen of the driving mode (scene "GameOver"): shows the
// outcome the run stored, unlocks the next level after a win of the highest
// unlocked one, credits the run's earning to the bank, and offers next,
// restart, menu and a rating request.

#include "engine/engine.h"
#include "engine/ui/text.h"

class GameOver : public eng::ScriptComponent {
 public:
  eng::Ref<eng::SceneObject> crash;
  eng::Ref<eng::SceneObject> timeUp;
  eng::Ref<eng::SceneObject> levelComplete;
  eng::Ref<eng::Text> earningTxt;
  eng::Ref<eng::Text> timeTxt;
  eng::Ref<eng::SceneObject> dialog;
  // The bank after this screen's credit; 0 until the start has run.
  int totalEarning = 0;

  void started() override;

  // Buttons.
  void NextButton();
  void RestartButton();
  void MenuButton();
  void RateusYesBtn();
  void RateusNoBtn();

  static void bind(eng::ClassBinder<GameOver>& b);

 private:
  void loadLevel();
  // After the last level, loads the level screen instead and says so.
  bool afterLastLevel();
};
