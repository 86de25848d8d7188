#include "packages/adnet/module.h"

#include "engine/reflect/class_info.h"

namespace adnet {
const eng::Module& adnetModule() {
  static const eng::Module m{"adnet", {"engine"}, [](eng::ClassRegistry& r) { (void)r; }};
  return m;
}
}  // namespace adnet
