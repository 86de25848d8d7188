#pragma once
// The one ordered list of the build's modules. The executable and every test
// fixture register classes and install services through it, so each class
// is registered in exactly one place: its area's module.cpp.
//
// Adding a module: write `src/<area>/module.{h,cpp}` and add one line to the
// list in modules.cpp, after every module it needs.

#include <vector>

#include "engine/core/module.h"

namespace game {

// In dependency order; each module's `needs` come before it (checked).
const std::vector<const eng::Module*>& modules();
// Registers the classes of every module (idempotent).
void registerModules();
// Adds every module's services to a new engine, in list order.
void installModules(eng::Engine& e);

}  // namespace game
