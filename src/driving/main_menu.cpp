#include "driving/main_menu.h"

#include <cstdlib>
#include <fstream>

#include "driving/scene_helpers.h"
#include "engine/platform/url_opener.h"

using driving::buttonSound;
using driving::setActive;

namespace {

constexpr const char* kStorePageKey = "storePageUrl";
constexpr const char* kStorePageOverride = "GAME_STORE_PAGE_URL";

std::string trimmed(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

}  // namespace

std::string MainMenu::storePageAddress(const std::string& file) {
  if (const char* v = std::getenv(kStorePageOverride); v && *v) return v;
  std::ifstream in(file);
  if (!in) {
    eng::logError("MainMenu: cannot read the settings file " + file + " for \"" + kStorePageKey + "\"");
    return "";
  }
  std::string line, found;
  for (int n = 1; std::getline(in, line); ++n) {
    const std::string t = trimmed(line);
    if (t.empty() || t[0] == '#') continue;
    const size_t eq = t.find('=');
    if (eq == std::string::npos) {
      eng::logWarning(file + ":" + std::to_string(n) + ": expected \"key = value\"; line skipped");
      continue;
    }
    if (trimmed(t.substr(0, eq)) == kStorePageKey) found = trimmed(t.substr(eq + 1));
  }
  if (found.empty()) eng::logError("MainMenu: " + file + " has no \"" + kStorePageKey + "\" value");
  return found;
}

void MainMenu::openStorePage() {
  // The opener refuses (and logs) anything but a plain http or https address.
  const std::string address = storePageAddress(settingsFile);
  if (!address.empty()) eng::openUrl(address);
}

void MainMenu::started() {
  // By existence, not by value: a stored 0 stays 0.
  if (!eng::store().hasKey("UnlockedLevels")) eng::store().setInt("UnlockedLevels", 1);
}

void MainMenu::OnClickPlay() {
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
  eng::engine().loadScene("VehicleSelection");
}

void MainMenu::SteeringControl() {
  buttonSound();
  eng::engine().loadScene("VehicleSelection");
}

void MainMenu::TiltControl() { buttonSound(); }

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
      .op("TiltControl", &MainMenu::TiltControl)
      .op("CrossBtn", &MainMenu::CrossBtn);
}
