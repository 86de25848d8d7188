#include "effects/module.h"

#include "effects/floating.h"
#include "effects/mask_effect.h"
#include "effects/spinners.h"
#include "effects/waterfall.h"
#include "engine/reflect/class_info.h"

const eng::Module& effectsModule() {
  static const eng::Module m{"effects", {"engine"}, [](eng::ClassRegistry& r) {
                               r.add<MaskEffect, waterfall, Floating, RotationScrpt, KunaiRotation>();
                             }};
  return m;
}
