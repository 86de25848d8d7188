/*
 * Builds the app module on first call and returns that same instance afterwards.
 */
#include "app/module.h"

#include "app/start_menu.h"
#include "engine/reflect/class_info.h"

namespace app {

const eng::Module& appModule() {
  static const eng::Module m{"app", {"engine"}, [](eng::ClassRegistry& r) { r.add<StartMenu>(); }};
  return m;
}

}  // namespace app
