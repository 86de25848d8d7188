/*
 * Describes the ad network module: it needs the engine module, registers the AdNetworks class and
 * installs the test networks into an engine.
 */
#include "packages/adnet/module.h"

#include "engine/reflect/class_info.h"
#include "packages/adnet/test_networks.h"

namespace adnet {
const eng::Module& adnetModule() {
  static const eng::Module m{"adnet",
                             {"engine"},
                             [](eng::ClassRegistry& r) { r.add<AdNetworks>(); },
                             [](eng::Engine& e) { installTestNetworks(e); }};
  return m;
}
}  // namespace adnet
