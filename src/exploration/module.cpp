#include "exploration/module.h"

#include "engine/reflect/class_info.h"

const eng::Module& explorationModule() {
  static const eng::Module m{"exploration", {"engine", "effects", "cameras"}, [](eng::ClassRegistry& r) { (void)r; }};
  return m;
}
