#include "fighting/module.h"

#include "engine/reflect/class_info.h"
#include "fighting/level_picker.h"
#include "fighting/menu_cinematic.h"
#include "fighting/shop.h"
#include "fighting/ui_manager.h"

const eng::Module& fightingModule() {
  static const eng::Module m{"fighting",
                             {"engine", "brawler", "progress", "ads"},
                             [](eng::ClassRegistry& r) {
                               r.add<UIManager, level_selection, levelstext, objectives, shop>();
                               r.add<mainmenu, timeline, clrscript, mainmenucamera>();
                             },
                             {}};
  return m;
}
