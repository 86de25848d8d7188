/*
 * Describes the ambient module once, on the first call: its name, the modules it goes with and the
 * callback that registers its six scripts.
 */
#include "ambient/module.h"

#include "ambient/bomb.h"
#include "ambient/followers.h"
#include "ambient/walkers.h"
#include "engine/reflect/class_info.h"

const eng::Module& ambientModule() {
  static const eng::Module m{"ambient", {"engine", "brawler", "cameras", "effects"}, [](eng::ClassRegistry& r) {
                               r.add<clanmememberai, cheringpeople, childscript>();
                               r.add<randommove, HeroControl, bomb>();
                             }};
  return m;
}
