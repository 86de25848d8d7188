#pragma once
// The level run of the driving mode, on the main camera of the scene
// "GamePlay": activates the chosen vehicle and level, places the player,
// runs the countdown (the vehicle's fuel), owns the pause menu, the more-time
// offer, the objective screen and the camera switch, and ends the run by
// writing "Earning", "Time" and "GameOver" before loading "GameOver".
//
// The player's vehicle reaches it as a component of the main camera and
// calls `SuccessFun` and `FuelNoButton`. Scene references may be unset; what
// is missing is skipped.

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/ui/text.h"

class GamePlay : public eng::ScriptComponent {
 public:
  eng::Ref<eng::SceneObject> pauseMenu;
  // Entry k is the vehicle for garage index k.
  std::vector<eng::Ref<eng::SceneObject>> vehicles;
  // One level object per level index.
  std::vector<eng::Ref<eng::SceneObject>> Levels;
  eng::Ref<eng::Text> TimeText;
  // Seconds left on the countdown. Process-wide: a run that does not set it
  // starts from what the last run left.
  static inline float targetTime = 180;
  // One spawn point per level index.
  std::vector<eng::Ref<eng::SceneObject>> Positions;
  eng::Ref<eng::SceneObject> insufficientCash;
  eng::Ref<eng::Text> TotalEarnig;
  eng::Ref<eng::Text> score;
  eng::Ref<eng::SceneObject> Player;
  eng::Ref<eng::SceneObject> Controls;
  eng::Ref<eng::SceneObject> ObjectiveScreen;
  eng::Ref<eng::SceneObject> tractorCam;
  eng::Ref<eng::SceneObject> TractorCameraBtn;
  eng::Ref<eng::SceneObject> mainCameraBtn;
  eng::Ref<eng::SceneObject> mainCamera;
  eng::Ref<eng::SceneObject> Vehicle;
  int earning = 0;
  eng::Ref<eng::Text> objText;

  void started() override;
  void tick() override;

  // Buttons.
  void pauseFunction();
  void resumeFunction();
  void Resume();
  void MenuMenu();
  void RestartFunction();
  void FuelYesButton();
  void FuelNoButton();
  void OkButton();
  void SuccessFun();
  void Ok();
  void TractorCamera();
  void BasicCamera();

  static void bind(eng::ClassBinder<GamePlay>& b);

 private:
  void setLevelValues();
  std::string ToHourseMinutesSeconds(float seconds);
  std::string ToMinutesSeconds(float seconds);
  std::string ToDualDigit(int value);

  void activateVehicle(int index);
  void endRun(int earned, int timeLeft, const std::string& outcome);

  // Set by the first ending: a later ending in the same frame (the countdown
  // and the finish both due) must not overwrite the result already written.
  bool ended_ = false;
};
