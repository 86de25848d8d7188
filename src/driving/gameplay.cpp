#include "driving/gameplay.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include "driving/scene_helpers.h"
#include "engine/audio/audio.h"
#include "engine/render/camera.h"
#include "progress/static_variables.h"

namespace {

// Countdown length in seconds by level index; 22 rows although the game has
// fourteen levels, so Next after the last level still finds a length.
constexpr std::array<float, 22> kCountdown = {90,  200, 240, 250, 250, 280, 280, 300, 300, 350, 300,
                                              310, 220, 230, 240, 240, 200, 200, 200, 200, 200, 230};

// Float to int toward zero without the undefined cases: NaN reads 0, values
// beyond the int range stop at its ends.
int truncateToInt(float v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0f) return std::numeric_limits<int>::max();
  if (v <= -2147483648.0f) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

void setListenerVolume(float v) {
  if (auto* a = eng::engine().service<eng::AudioService>()) a->setVolume(v);
}

void setCameraEnabled(const eng::Ref<eng::SceneObject>& o, bool on) {
  if (!o) return;
  if (eng::Camera* c = o->getComponent<eng::Camera>()) c->setEnabled(on);
}

}  // namespace

using driving::activeInHierarchy;
using driving::buttonSound;
using driving::setActive;
using driving::setText;

void GamePlay::started() {
  // A run ended from the pause menu leaves the listener muted; every run
  // starts with sound, as the level screen does.
  setListenerVolume(1);
  setText(objText, "Avoid collision with wall, enemy dogs & sea animals to safely reach at finish point");
  // Looked up before any vehicle is switched: the object tagged "Player" is
  // the common parent that carries the chosen vehicle to the spawn point.
  Player = eng::engine().findWithTag("Player");

  eng::SaveStore& s = eng::store();
  if (s.getInt("v") == 0) activateVehicle(0);
  if (s.getInt("v") == 1) {
    eng::logInfo(std::to_string(s.getInt("Vehicle2")));
    activateVehicle(1);
  }
  if (s.getInt("v") == 2) activateVehicle(2);
  if (s.getInt("v") == 3) activateVehicle(3);
  if (s.getInt("Vehicle") == 5) activateVehicle(4);
  // The garage sells seven vehicles; the last three are driven as chosen.
  for (int k = 4; k <= 6; ++k)
    if (s.getInt("v") == k) activateVehicle(k);

  tractorCam = eng::engine().findWithTag("OtherCamera");

  const int L = s.getInt("Levels");
  for (size_t i = 0; i < Levels.size(); ++i)
    if (static_cast<int64_t>(i) == L) setActive(Levels[i], true);
  for (size_t i = 0; i < Positions.size(); ++i)
    if (static_cast<int64_t>(i) == L && Player && Positions[i]) {
      Player->setPosition(Positions[i]->position());
      Player->setRotation(Positions[i]->rotation());
    }
  if (L == 1) setActive(ObjectiveScreen, true);
  earning = 500;
  setText(TotalEarnig, " $ " + std::to_string(s.getInt("TotalEarning")));
  eng::gameTime().setTimeScale(1);
  setLevelValues();
}

// Entry `index` on, the other vehicles of the first five off, walked in entry
// order so their enabled/disabled hooks run in the order the run has always
// switched them. The first five are the ones the run always switched; a
// later one also switches the others off so that exactly the chosen vehicle
// drives.
void GamePlay::activateVehicle(int index) {
  const size_t n = index < 5 ? 5 : vehicles.size();
  for (size_t k = 0; k < n && k < vehicles.size(); ++k) {
    if (static_cast<int>(k) != index) {
      setActive(vehicles[k], false);
    } else {
      setActive(vehicles[k], true);
      Vehicle = vehicles[k];
    }
  }
}

void GamePlay::setLevelValues() {
  const int L = eng::store().getInt("Levels");
  if (L >= 0 && static_cast<size_t>(L) < kCountdown.size()) targetTime = kCountdown[L];
}

void GamePlay::tick() {
  Player = eng::engine().findWithTag("Player");
  tractorCam = eng::engine().findWithTag("OtherCamera");
  eng::Time& time = eng::gameTime();
  if (!(activeInHierarchy(pauseMenu) && activeInHierarchy(ObjectiveScreen))) {
    targetTime -= time.deltaTime();
    setActive(Controls, true);
    time.setTimeScale(1);
  }
  if (activeInHierarchy(pauseMenu) || activeInHierarchy(ObjectiveScreen)) {
    setActive(Controls, false);
    time.setTimeScale(0);
  }
  setText(TimeText, ToHourseMinutesSeconds(targetTime));
  if (targetTime <= 0) targetTime = 0;
  if (targetTime <= 0) FuelNoButton();
}

std::string GamePlay::ToDualDigit(int value) {
  return value <= 9 ? "0" + std::to_string(value) : std::to_string(value);
}

std::string GamePlay::ToHourseMinutesSeconds(float seconds) {
  // The label is drawn before the countdown is clamped; a long last frame
  // must not show negative digits.
  if (!(seconds > 0)) seconds = 0;
  const int minutes = truncateToInt(seconds) / 60;
  const int rest = truncateToInt(std::fmod(seconds, 60.0f));
  // The label is written every frame: one string, as ToDualDigit of each
  // part joined (both parts are at least 0 here).
  char buf[32];
  char* p = buf;
  for (const int v : {minutes, rest}) {
    if (p != buf) *p++ = ':';
    if (v <= 9) *p++ = '0';
    p = std::to_chars(p, buf + sizeof buf, v).ptr;
  }
  return std::string(buf, p);
}

std::string GamePlay::ToMinutesSeconds(float seconds) {
  if (!(seconds > 0)) seconds = 0;
  const int minutes = truncateToInt(seconds) / 60;
  const int rest = truncateToInt(std::fmod(seconds, 60.0f));
  if (ToDualDigit(rest) == "00") return ToDualDigit(minutes) + "Minutes";
  return ToDualDigit(minutes) + "Min, " + ToDualDigit(rest) + "Sec";
}

void GamePlay::pauseFunction() {
  setListenerVolume(0);
  eng::gameTime().setTimeScale(0);
  StaticVariables::Alter = eng::saturatingAdd(StaticVariables::Alter, 1);
  setActive(pauseMenu, true);
  targetTime -= eng::gameTime().deltaTime();
  setText(score, " $ " + std::to_string(eng::store().getInt("score")));
}

void GamePlay::resumeFunction() {
  setListenerVolume(1);
  buttonSound();
  eng::gameTime().setTimeScale(1);
  setActive(pauseMenu, false);
}

void GamePlay::Resume() {
  setListenerVolume(1);
  buttonSound();
  setActive(pauseMenu, false);
}

void GamePlay::MenuMenu() {
  buttonSound();
  setListenerVolume(1);
  eng::engine().loadScene("MainMenu");
}

void GamePlay::RestartFunction() {
  setListenerVolume(1);
  buttonSound();
  eng::engine().loadScene("GamePlay");
}

void GamePlay::FuelYesButton() {
  eng::SaveStore& s = eng::store();
  if (s.getInt("TotalEarning") <= 50) {
    setActive(insufficientCash, true);
    return;
  }
  s.setInt("TotalEarning", s.getInt("TotalEarning") - 50);
  resumeFunction();
  setLevelValues();
  eng::gameTime().setTimeScale(1);
}

void GamePlay::endRun(int earned, int timeLeft, const std::string& outcome) {
  if (ended_) return;
  ended_ = true;
  eng::SaveStore& s = eng::store();
  s.setInt("Earning", earned);
  s.setInt("Time", timeLeft);
  s.setString("GameOver", outcome);
  eng::engine().loadScene("GameOver");
}

void GamePlay::FuelNoButton() { endRun(0, 0, "Crash"); }

void GamePlay::OkButton() { endRun(0, 0, "Crash"); }

void GamePlay::SuccessFun() { endRun(earning, truncateToInt(targetTime), "LevelComplete"); }

void GamePlay::Ok() {
  buttonSound();
  setActive(ObjectiveScreen, false);
  setActive(Controls, true);
}

void GamePlay::TractorCamera() {
  setCameraEnabled(mainCamera, false);
  setCameraEnabled(tractorCam, true);
  setActive(mainCameraBtn, true);
  setActive(TractorCameraBtn, false);
}

void GamePlay::BasicCamera() {
  setCameraEnabled(mainCamera, true);
  setCameraEnabled(tractorCam, false);
  setActive(mainCameraBtn, false);
  setActive(TractorCameraBtn, true);
}

void GamePlay::bind(eng::ClassBinder<GamePlay>& b) {
  b.field("pauseMenu", &GamePlay::pauseMenu)
      .field("vehicles", &GamePlay::vehicles)
      .field("Levels", &GamePlay::Levels)
      .field("TimeText", &GamePlay::TimeText)
      .staticField("targetTime", &GamePlay::targetTime)
      .field("Positions", &GamePlay::Positions)
      .field("insufficientCash", &GamePlay::insufficientCash)
      .field("TotalEarnig", &GamePlay::TotalEarnig)
      .field("score", &GamePlay::score)
      .field("Player", &GamePlay::Player)
      .field("Controls", &GamePlay::Controls)
      .field("ObjectiveScreen", &GamePlay::ObjectiveScreen)
      .field("tractorCam", &GamePlay::tractorCam)
      .field("TractorCameraBtn", &GamePlay::TractorCameraBtn)
      .field("mainCameraBtn", &GamePlay::mainCameraBtn)
      .field("mainCamera", &GamePlay::mainCamera)
      .field("Vehicle", &GamePlay::Vehicle)
      .field("earning", &GamePlay::earning)
      .field("objText", &GamePlay::objText)
      .op("pauseFunction", &GamePlay::pauseFunction)
      .op("resumeFunction", &GamePlay::resumeFunction)
      .op("Resume", &GamePlay::Resume)
      .op("MenuMenu", &GamePlay::MenuMenu)
      .op("RestartFunction", &GamePlay::RestartFunction)
      .op("FuelYesButton", &GamePlay::FuelYesButton)
      .op("FuelNoButton", &GamePlay::FuelNoButton)
      .op("OkButton", &GamePlay::OkButton)
      .op("SuccessFun", &GamePlay::SuccessFun)
      .op("Ok", &GamePlay::Ok)
      .op("TractorCamera", &GamePlay::TractorCamera)
      .op("BasicCamera", &GamePlay::BasicCamera)
      .op("setLevelValues", &GamePlay::setLevelValues)
      .op("ToHourseMinutesSeconds", &GamePlay::ToHourseMinutesSeconds)
      .op("ToMinutesSeconds", &GamePlay::ToMinutesSeconds)
      .op("ToDualDigit", &GamePlay::ToDualDigit);
}
