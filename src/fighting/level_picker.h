#pragma once
// The fighting mode's level choice: `level_selection` on the picker screen
// unlocks as many level buttons as levels have been completed and hides the
// continue button until a level is chosen; `levelstext` shows the number of
// the level about to be played (hidden in the fighter selection);
// `objectives` shows the selected level's objective. They keep no state:
// each reads the store when its hook runs.
//
// "On" and "off" for an image or a label are the widget component's own
// flag; its object stays active.

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

class level_selection : public eng::ScriptComponent {
 public:
  // One image per level button, in level order; the button is on its object.
  std::vector<eng::Ref<eng::Image>> levelselection;
  int32_t levell = 0;
  eng::Ref<eng::Image> continue_button;

  void enabled() override;

  void show_continue_button();

  static void bind(eng::ClassBinder<level_selection>& b);
};

class levelstext : public eng::ScriptComponent {
 public:
  eng::Ref<eng::Text> levels;
  int32_t levell = 0;

  void started() override;

  static void bind(eng::ClassBinder<levelstext>& b);
};

class objectives : public eng::ScriptComponent {
 public:
  // Objective text per 0-based level index.
  std::vector<std::string> objective;
  eng::Ref<eng::Text> objtext;

  void enabled() override;

  static void bind(eng::ClassBinder<objectives>& b);
};
