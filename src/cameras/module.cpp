#include "cameras/module.h"

#include "engine/reflect/class_info.h"

const eng::Module& camerasModule() {
  static const eng::Module m{"cameras", {"engine"}, [](eng::ClassRegistry& r) { (void)r; }};
  return m;
}
