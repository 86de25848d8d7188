#pragma once
// A module is one area of the build (an engine service family, a package, a
// game subsystem, the app): it names the modules it needs, registers its
// classes and installs its services on each new engine. The app keeps one
// ordered list of modules (src/app/modules.cpp) that the executable and every
// test fixture use, so each class is registered in exactly one place.
//
// Example, in src/fighting/module.cpp:
//
//   const eng::Module& fightingModule() {
//     static const eng::Module m{"fighting", {"brawler", "progress"},
//                                [](eng::ClassRegistry& r) { r.add<UIManager, level_selection, shop>(); }};
//     return m;
//   }

#include <functional>
#include <string>
#include <vector>

namespace eng {

class ClassRegistry;
class Engine;

struct Module {
  std::string name;
  // Modules that must come earlier in the list (their classes are bases or
  // field types of this module's classes, or their services are used).
  std::vector<std::string> needs;
  // Registers the module's classes; runs once per registry.
  std::function<void(ClassRegistry&)> registerClasses;
  // Adds the module's services to a new engine; may be empty.
  std::function<void(Engine&)> installServices = nullptr;
};

// Registers the classes of one module (engine tests use this with the
// engine's own module alone).
void registerModule(const Module& m);

}  // namespace eng
