/*
 * Restores the per-run values and binds the statics by name for the engine.
 */
#include "progress/static_variables.h"

void StaticVariables::reset() {
  // The time scale belongs to the engine's clock, so a scale of 0 would otherwise carry over into
  // the next run.
  eng::gameTime().setTimeScale(1);
  Alter = 0;
  ScoreCount = 0;
  Speed = 0;
  GameOver = false;
  onetime = false;
}

void StaticVariables::bind(eng::ClassBinder<StaticVariables>& b) {
  b.staticField("Speed", &Speed)
      .staticField("ScoreCount", &ScoreCount)
      .staticField("Selectid", &Selectid)
      .staticField("levelId", &levelId)
      .staticField("MaxLevels", &MaxLevels)
      .staticField("onetime", &onetime)
      .staticField("GameOver", &GameOver)
      .staticField("LevelPrefs", &LevelPrefs)
      .staticField("Alter", &Alter)
      .staticOp("reset", &StaticVariables::reset);
}
