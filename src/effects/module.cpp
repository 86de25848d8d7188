#include "effects/module.h"

#include "engine/reflect/class_info.h"

const eng::Module& effectsModule() {
  static const eng::Module m{"effects", {"engine"}, [](eng::ClassRegistry& r) { (void)r; }};
  return m;
}
