/*
 * Handles the main menu's buttons: they play the click and then load a scene, show or hide the
 * settings dialog, or open the store page, while the tilt button stops at the click. More and Rate
 * share one path, which looks the address up again on each press. At start the component makes
 * sure the unlock count exists, which the level screen reads later.
 */
#include "driving/main_menu.h"

#include "driving/scene_helpers.h"
#include "engine/platform/build_settings.h"
#include "engine/platform/url_opener.h"

using driving::buttonSound;
using driving::setActive;

std::string MainMenu::storePageAddress(const std::string& file) {
  return eng::readBuildSetting(file, "storePageUrl", "GAME_STORE_PAGE_URL", "MainMenu");
}

void MainMenu::openStorePage() {
  // The opener refuses (and logs) anything but a plain http or https address.
  const std::string address = storePageAddress(settingsFile);
  // With no address configured, the press opens nothing.
  if (!address.empty()) eng::openUrl(address);
}

void MainMenu::started() {
  // By existence, not by value: a stored 0 stays 0.
  if (!eng::store().hasKey("UnlockedLevels")) eng::store().setInt("UnlockedLevels", 1);
}

void MainMenu::OnClickPlay() {
  // A clock still stopped would hold up the garage's timed unmute, which waits in scaled time.
  eng::gameTime().setTimeScale(1);
  buttonSound();
  eng::engine().loadScene("VehicleSelection");
}

void MainMenu::More() {
  buttonSound();
  openStorePage();
}

void MainMenu::Rate() {
  buttonSound();
  openStorePage();
}

void MainMenu::SettingBtn() {
  buttonSound();
  setActive(SettingDialogue, true);
}

void MainMenu::BtnControl() {
  buttonSound();
  // Reached from a paused run's menu the clock may still stand; the garage
  // needs it running, as the play button does.
  eng::gameTime().setTimeScale(1);
  eng::engine().loadScene("VehicleSelection");
}

// Takes the same steps as BtnControl; nothing records which of the two was pressed.
void MainMenu::SteeringControl() {
  buttonSound();
  eng::gameTime().setTimeScale(1);
  eng::engine().loadScene("VehicleSelection");
}

void MainMenu::TiltControl() { buttonSound(); }

// Leaves the time scale as it is, unlike the buttons that lead to the garage.
void MainMenu::StartSceneButton() {
  buttonSound();
  eng::engine().loadScene("Start");
}

void MainMenu::ShowroomButton() {
  buttonSound();
  eng::engine().loadScene("CarShowroom");
}

void MainMenu::CrossBtn() {
  buttonSound();
  setActive(SettingDialogue, false);
}

void MainMenu::bind(eng::ClassBinder<MainMenu>& b) {
  b.field("SettingDialogue", &MainMenu::SettingDialogue)
      .op("OnClickPlay", &MainMenu::OnClickPlay)
      .op("More", &MainMenu::More)
      .op("Rate", &MainMenu::Rate)
      .op("SettingBtn", &MainMenu::SettingBtn)
      .op("BtnControl", &MainMenu::BtnControl)
      .op("SteeringControl", &MainMenu::SteeringControl)
      .op("StartSceneButton", &MainMenu::StartSceneButton)
      .op("ShowroomButton", &MainMenu::ShowroomButton)
      .op("TiltControl", &MainMenu::TiltControl)
      .op("CrossBtn", &MainMenu::CrossBtn);
}
