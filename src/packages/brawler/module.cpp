#include "packages/brawler/module.h"

#include "engine/reflect/class_info.h"

namespace brawler {
const eng::Module& brawlerModule() {
  static const eng::Module m{"brawler", {"engine"}, [](eng::ClassRegistry& r) { (void)r; }};
  return m;
}
}  // namespace brawler
