#pragma once
// The driving mode's splash: holds its scene for one second of scaled time,
// then loads "MainMenu". No fields, no buttons; writes nothing.

#include "engine/engine.h"

class Splash : public eng::ScriptComponent {
 public:
  void started() override;

  static void bind(eng::ClassBinder<Splash>& b);

 private:
  eng::TimedRoutine LoadMainManu();
};
