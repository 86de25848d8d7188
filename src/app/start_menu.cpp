/*
 * Loads a scene when one of the menu's Open operations runs, or logs a line when that scene is
 * absent. Each operation hands its scene name to open, which asks sceneAvailable before loading.
 * bind publishes fields and operations to the class registry by name.
 */
#include "app/start_menu.h"

#include <filesystem>

namespace app {

std::string StartMenu::missingSceneLine(const std::string& name) {
  return "Scene \"" + name + "\" is not in this build yet";
}

// Both conditions must hold: a negative build index means the scene is not listed, and a listed
// scene still needs its JSON file in the scene folder.
bool StartMenu::sceneAvailable(const std::string& name) {
  eng::Engine& e = eng::engine();
  if (e.buildIndexOf(name) < 0) return false;
  // With an error code, a file system error counts as a missing scene instead of throwing.
  std::error_code ec;
  return std::filesystem::is_regular_file(e.sceneFolder() + "/" + name + ".json", ec);
}

void StartMenu::open(const std::string& name) {
  // Checked here rather than left to the load: a failed load would only log
  // an engine error after the frame, and the player would see nothing.
  if (!sceneAvailable(name)) {
    eng::logInfo(missingSceneLine(name));
    return;
  }
  eng::engine().loadScene(name);
}

void StartMenu::OpenDriving() { open(drivingScene); }
void StartMenu::OpenFighting() { open(fightingScene); }
void StartMenu::OpenExplosionDemo() { open(explosionDemoScene); }
void StartMenu::OpenExploration() { open(explorationScene); }
void StartMenu::OpenCameraRigs() { open(cameraRigsScene); }
void StartMenu::OpenVillage() { open(villageScene); }

// The strings are the registered names, so renaming a C++ member does not change them.
void StartMenu::bind(eng::ClassBinder<StartMenu>& b) {
  b.field("drivingScene", &StartMenu::drivingScene)
      .field("fightingScene", &StartMenu::fightingScene)
      .field("explorationScene", &StartMenu::explorationScene)
      .field("explosionDemoScene", &StartMenu::explosionDemoScene)
      .field("cameraRigsScene", &StartMenu::cameraRigsScene)
      .op("OpenDriving", &StartMenu::OpenDriving)
      .op("OpenFighting", &StartMenu::OpenFighting)
      .op("OpenExploration", &StartMenu::OpenExploration)
      .op("OpenExplosionDemo", &StartMenu::OpenExplosionDemo)
      .op("OpenCameraRigs", &StartMenu::OpenCameraRigs)
      .op("OpenVillage", &StartMenu::OpenVillage);
}

}  // namespace app
