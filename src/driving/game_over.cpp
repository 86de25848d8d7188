/*
 * Turns the result of a finished run into a screen and a bank balance. GamePlay::endRun writes
 * "Earning", "Time" and "GameOver" to the save store and loads this scene; started reads them
 * back, shows one panel and credits the earning. The buttons then set the time scale to 1 and load
 * the next scene, which finds its level through the stored "Levels".
 */
#include "driving/game_over.h"

#include "driving/scene_helpers.h"
#include "progress/static_variables.h"

using driving::buttonSound;
using driving::setActive;
using driving::setText;

namespace {
AudioScript* board() { return AudioScript::Instance(); }
}  // namespace

void GameOver::started() {
  // All panels go off first, so just the one chosen below is visible whatever the scene had
  // switched on.
  setActive(timeUp, false);
  setActive(crash, false);
  setActive(levelComplete, false);

  eng::SaveStore& s = eng::store();
  // A win unlocks a level only if the highest open one was played: with "Levels" at 2, an
  // "UnlockedLevels" of 3 becomes 4, while 5 stays 5.
  if (s.getString("GameOver") == "LevelComplete") {
    if (AudioScript* a = board()) a->LevelsuccessSound();
    setActive(levelComplete, true);
    // Widened: "Levels" + 1 must not overflow on a stored maximum.
    if (static_cast<int64_t>(s.getInt("UnlockedLevels")) == static_cast<int64_t>(s.getInt("Levels")) + 1)
      s.addInt("UnlockedLevels", 1);
  } else if (s.getString("GameOver") == "TimeUp") {
    if (AudioScript* a = board()) a->LevelFailSound();
    setActive(timeUp, true);
  } else {
    // Catches "Crash" and also any other or unset outcome.
    if (AudioScript* a = board()) a->LevelFailSound();
    setActive(crash, true);
  }

  // The sum stops at the end of the int range instead of wrapping. GamePlay::FuelNoButton stores
  // an earning of 0, which leaves the bank unchanged.
  totalEarning = eng::saturatingAdd(s.getInt("TotalEarning"), s.getInt("Earning"));
  s.setInt("TotalEarning", totalEarning);
  setText(timeTxt, " " + std::to_string(s.getInt("Time")) + " Sec");
  setText(earningTxt, " $ " + std::to_string(s.getInt("Earning")));
}

void GameOver::NextButton() {
  buttonSound();
  eng::gameTime().setTimeScale(1);
  // Checked before the increment, so this button does not move "Levels" past the last level.
  if (afterLastLevel()) return;
  eng::store().addInt("Levels", 1);
  eng::engine().loadScene("GamePlay");
}

// "Levels" counts from 0: if MaxLevels is 14, index 12 gives 13 and returns false, while 13 gives
// 14 and goes to the level screen. On true a scene load has already been requested, so the caller
// must return without starting another.
bool GameOver::afterLastLevel() {
  // There is no level after the last one: a run of it would drop the car
  // into nothing for the whole countdown. The level screen is the way on.
  if (static_cast<int64_t>(eng::store().getInt("Levels")) + 1 < StaticVariables::MaxLevels) return false;
  eng::engine().loadScene("LevelSelection");
  return true;
}

void GameOver::RestartButton() {
  buttonSound();
  eng::gameTime().setTimeScale(1);
  // "Levels" is left alone, so GamePlay starts the same level again.
  eng::engine().loadScene("GamePlay");
}

void GameOver::MenuButton() {
  buttonSound();
  eng::gameTime().setTimeScale(1);
  eng::engine().loadScene("MainMenu");
}

void GameOver::RateusYesBtn() {
  buttonSound();
  eng::store().setInt("RateUs", 1);
  setActive(dialog, false);
}

void GameOver::RateusNoBtn() {
  buttonSound();
  // Closes the dialog without storing an answer, unlike the yes button.
  setActive(dialog, false);
}

void GameOver::loadLevel() {
  eng::SaveStore& s = eng::store();
  if (s.getInt("UnlockedLevel") == s.getInt("Levels")) s.addInt("UnlockedLevel", 1);
  if (afterLastLevel()) return;
  s.addInt("Levels", 1);
  eng::engine().loadScene("GamePlay");
}

void GameOver::bind(eng::ClassBinder<GameOver>& b) {
  b.field("crash", &GameOver::crash)
      .field("timeUp", &GameOver::timeUp)
      .field("levelComplete", &GameOver::levelComplete)
      .field("earningTxt", &GameOver::earningTxt)
      .field("timeTxt", &GameOver::timeTxt)
      .field("dialog", &GameOver::dialog)
      .field("totalEarning", &GameOver::totalEarning)
      .op("NextButton", &GameOver::NextButton)
      .op("RestartButton", &GameOver::RestartButton)
      .op("MenuButton", &GameOver::MenuButton)
      .op("RateusYesBtn", &GameOver::RateusYesBtn)
      .op("RateusNoBtn", &GameOver::RateusNoBtn)
      .op("loadLevel", &GameOver::loadLevel);
}
