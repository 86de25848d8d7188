#include "ambient/module.h"

#include "engine/reflect/class_info.h"

const eng::Module& ambientModule() {
  static const eng::Module m{
      "ambient", {"engine", "brawler", "cameras", "effects"}, [](eng::ClassRegistry& r) { (void)r; }};
  return m;
}
