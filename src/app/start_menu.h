#pragma once
// The app's own start scene: one button per mode or scene. A button whose
// scene is not part of this build yet logs
//   Scene "NAME" is not in this build yet
// and the start scene stays. A scene counts as present when it is on the
// build list and its file exists in the scene folder.

#include <string>

#include "engine/engine.h"

namespace app {

class StartMenu : public eng::ScriptComponent {
 public:
  std::string drivingScene = "Splash";
  std::string fightingScene = "CharacterSelection";
  // The boot scene that sets up the exploration and goes on to its world.
  std::string explorationScene = "ExplorationBoot";
  std::string explosionDemoScene = "ExplosionDemo";
  std::string cameraRigsScene = "CameraRigs";
  std::string villageScene = "Village";

  void OpenDriving();
  void OpenFighting();
  void OpenExploration();
  void OpenExplosionDemo();
  void OpenCameraRigs();
  void OpenVillage();

  // The line logged for a scene that is not there.
  static std::string missingSceneLine(const std::string& name);
  static bool sceneAvailable(const std::string& name);

  static void bind(eng::ClassBinder<StartMenu>& b);

 private:
  void open(const std::string& name);
};

}  // namespace app
