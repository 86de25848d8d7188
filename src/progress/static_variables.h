#pragma once
// Process-wide values of the driving mode. They live for one run of the app:
// loading a scene leaves them alone, a restart puts them back to the values
// below. Main thread only.

#include <string>

#include "engine/engine.h"

class StaticVariables : public eng::ScriptComponent {
 public:
  static inline float Speed = 0;
  static inline int ScoreCount = 0;
  static inline int Selectid = 0;
  static inline int levelId = 1;
  // Number of driving levels; the level screen walks this many buttons.
  static inline int MaxLevels = 14;
  static inline bool onetime = false;
  static inline bool GameOver = false;
  // Name of the current-level key.
  static inline std::string LevelPrefs = "Levels";
  // Pauses of driving runs in this process.
  static inline int Alter = 0;

  // Time scale back to 1 and the per-run counters cleared; the level
  // bookkeeping (Selectid, levelId, MaxLevels, LevelPrefs) stays.
  static void reset();

  static void bind(eng::ClassBinder<StaticVariables>& b);
};
