/*
 * Registers adsmanager in the module named ads, beside engine and adnet.
 */
#include "ads/module.h"

#include "ads/adsmanager.h"
#include "engine/reflect/class_info.h"

const eng::Module& adsModule() {
  static const eng::Module m{"ads", {"engine", "adnet"}, [](eng::ClassRegistry& r) { r.add<adsmanager>(); }};
  return m;
}
