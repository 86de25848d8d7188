#include "fighting/module.h"

#include "engine/reflect/class_info.h"
#include "fighting/breakable_object.h"
#include "fighting/char_selection.h"
#include "fighting/fight_rules.h"
#include "fighting/game_over_scrn.h"
#include "fighting/level_init.h"
#include "fighting/level_picker.h"
#include "fighting/menu_cinematic.h"
#include "fighting/pickups.h"
#include "fighting/shop.h"
#include "fighting/ui_manager.h"
#include "packages/brawler/events.h"

const eng::Module& fightingModule() {
  static const eng::Module m{"fighting",
                             {"engine", "brawler", "progress", "ads"},
                             [](eng::ClassRegistry& r) {
                               r.add<UIManager, level_selection, levelstext, objectives, shop>();
                               r.add<mainmenu, timeline, clrscript, mainmenucamera>();
                               r.add<UICharSelectionPortrait, CharSelection, LevelInit>();
                               r.add<BreakableObject, GameOverScrn, randomenemieskilled, daimondpickup>();
                               r.add<HUDPlayerPortrait, PlayerHealthBar>();
                             },
                             [](eng::Engine&) {
                               brawler::gameRules().touchControls = &UIManager::touchControls;
                               fighting::installFightRules();
                             }};
  return m;
}
