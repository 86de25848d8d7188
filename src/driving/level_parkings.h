#pragma once
// Colours a level's parking markers red at start, and counts the checkpoints
// passed in this process (written by the player's vehicle).

#include <vector>

#include "engine/engine.h"

class LevelParkings : public eng::ScriptComponent {
 public:
  // Markers, each with a renderer.
  std::vector<eng::Ref<eng::SceneObject>> Points;
  // Checkpoints passed since the app started; never reset.
  static inline int NextPoint = 0;

  void started() override;

  static void bind(eng::ClassBinder<LevelParkings>& b);
};
