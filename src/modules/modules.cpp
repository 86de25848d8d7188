/*
 * Builds the ordered module list once, checks it, and walks it to register classes and install
 * services. Both walks fetch the list through modules(), so the order check comes before any use
 * of it.
 */
#include "modules/modules.h"

#include <set>
#include <string>

#include "ads/module.h"
#include "ambient/module.h"
#include "app/module.h"
#include "cameras/module.h"
#include "driving/module.h"
#include "effects/module.h"
#include "engine/core/assert.h"
#include "engine/module.h"
#include "exploration/module.h"
#include "fighting/module.h"
#include "packages/adnet/module.h"
#include "packages/brawler/module.h"
#include "packages/tween/module.h"
#include "packages/vehicles/module.h"
#include "progress/module.h"

namespace game {

const std::vector<const eng::Module*>& modules() {
  static const std::vector<const eng::Module*> list = [] {
    std::vector<const eng::Module*> l = {
        &eng::engineModule(),      &tween::tweenModule(), &vehicles::vehiclesModule(),
        &brawler::brawlerModule(), &adnet::adnetModule(), &progressModule(),
        &effectsModule(),          &camerasModule(),      &adsModule(),
        &drivingModule(),          &fightingModule(),     &explorationModule(),
        &ambientModule(),          &app::appModule(),
    };
    // Holds the names of the modules already passed. A module's own name goes in only after its
    // needs are checked, so a module that needs itself is reported just like one that needs a
    // later entry.
    std::set<std::string> seen;
    for (const eng::Module* m : l) {
      for (const std::string& n : m->needs) {
        std::string msg = "module \"" + m->name + "\" needs \"" + n + "\" listed before it";
        if (!seen.count(n)) eng::contractFailed("module order", __FILE__, __LINE__, msg.c_str());
      }
      std::string dup = "module \"" + m->name + "\" listed twice";
      // insert gives false in second when the name is already present, which is how a repeated
      // module is noticed.
      if (!seen.insert(m->name).second) eng::contractFailed("unique module", __FILE__, __LINE__, dup.c_str());
    }
    return l;
  }();
  return list;
}

void registerModules() {
  for (const eng::Module* m : modules()) eng::registerModule(*m);
}

void installModules(eng::Engine& e) {
  // A module without services leaves installServices empty, and calling an empty function would
  // fail, hence the test.
  for (const eng::Module* m : modules())
    if (m->installServices) m->installServices(e);
}

}  // namespace game
