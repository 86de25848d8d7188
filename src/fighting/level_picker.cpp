#include "fighting/level_picker.h"

#include "engine/store/save_store.h"
#include "engine/ui/button.h"

void level_selection::enabled() {
  if (continue_button) continue_button->setEnabled(false);
  for (size_t i = 0; i < levelselection.size(); ++i) {
    const int32_t completed = eng::store().getInt("currentlevel");
    const eng::Ref<eng::Image>& img = levelselection[i];
    if (!img) continue;
    if (eng::Button* b = img->object().getComponent<eng::Button>())
      b->interactable = static_cast<int64_t>(i) < static_cast<int64_t>(completed);
  }
}

void level_selection::show_continue_button() {
  if (continue_button) continue_button->setEnabled(true);
}

void level_selection::bind(eng::ClassBinder<level_selection>& b) {
  b.field("levelselection", &level_selection::levelselection)
      .field("levell", &level_selection::levell)
      .field("continue_button", &level_selection::continue_button)
      .op("show_continue_button", &level_selection::show_continue_button);
}

void levelstext::started() {
  if (eng::engine().activeSceneName() == "CharacterSelection") {
    if (levels) levels->setEnabled(false);
    return;
  }
  if (levels) levels->setEnabled(true);
  levell = eng::saturatingAdd(eng::store().getInt("selectedlevel"), 1);
  if (levels) levels->text = std::to_string(levell);
}

void levelstext::bind(eng::ClassBinder<levelstext>& b) {
  b.field("levels", &levelstext::levels).field("levell", &levelstext::levell);
}

void objectives::enabled() {
  for (size_t i = 0; i < objective.size(); ++i) {
    if (static_cast<int64_t>(i) != eng::store().getInt("selectedlevel")) continue;
    eng::logInfo("gotit");
    if (objtext) objtext->text = objective[i];
  }
}

void objectives::bind(eng::ClassBinder<objectives>& b) {
  b.field("objective", &objectives::objective).field("objtext", &objectives::objtext);
}
