#pragma once
// The driving mode's main menu (scene "MainMenu"): seeds the first level
// unlock on a fresh store, starts the mode by loading the garage, opens the
// app store's page for More and Rate, and opens and closes the settings
// dialog. Its steering buttons change no steering mode (WheelSettings does).
//
// The store page address is a setting of the build: "storePageUrl" in the
// settings file (data/settings.cfg), overridden by the environment variable
// GAME_STORE_PAGE_URL. It is opened through the platform's web opener, which
// takes http and https addresses only and starts no shell.

#include <string>

#include "engine/engine.h"
#include "engine/platform/build_settings.h"

class MainMenu : public eng::ScriptComponent {
 public:
  eng::Ref<eng::SceneObject> SettingDialogue;

  void started() override;

  // Buttons.
  void OnClickPlay();
  void More();
  void Rate();
  void SettingBtn();
  void BtnControl();
  void SteeringControl();
  void TiltControl();
  void CrossBtn();
  // Ways out of the menu that the mode's own screens lack: back to the
  // app's start scene, and on to the vehicle showroom.
  void StartSceneButton();
  void ShowroomButton();

  static void bind(eng::ClassBinder<MainMenu>& b);

  // The build's settings file: "key = value" lines, "#" lines are comments,
  // keys other than the ones the game reads are left alone.
  static inline std::string settingsFile = eng::defaultSettingsFile();
  // The store page address: the override when it is set and not empty, else
  // "storePageUrl" from `file`. Empty, with a log line naming the file and
  // the key or line, when neither gives one.
  static std::string storePageAddress(const std::string& file);

 private:
  void openStorePage();
};
