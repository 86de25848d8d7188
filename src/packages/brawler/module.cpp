#include "packages/brawler/module.h"

#include "engine/reflect/class_info.h"
#include "packages/brawler/flicker.h"
#include "packages/brawler/screen_fader.h"

namespace brawler {
const eng::Module& brawlerModule() {
  static const eng::Module m{"brawler", {"engine"}, [](eng::ClassRegistry& r) { r.add<ScreenFader, Flicker>(); }, {}};
  return m;
}
}  // namespace brawler
