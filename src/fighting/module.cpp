#include "fighting/module.h"

#include "engine/reflect/class_info.h"

const eng::Module& fightingModule() {
  static const eng::Module m{
      "fighting", {"engine", "brawler", "progress", "ads"}, [](eng::ClassRegistry& r) { (void)r; }};
  return m;
}
