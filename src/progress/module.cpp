/*
 * Builds the progress module on the first call and returns that same object afterwards.
 */
#include "progress/module.h"

#include "engine/reflect/class_info.h"
#include "progress/static_variables.h"

const eng::Module& progressModule() {
  static const eng::Module m{"progress", {"engine"}, [](eng::ClassRegistry& r) { r.add<StaticVariables>(); }};
  return m;
}
