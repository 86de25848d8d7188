/*
 * Builds one module description named "effects", listing "engine" beside it and carrying a
 * callback that adds the component classes to a class registry. The function-local static is
 * constructed on the first call; later calls return the same object.
 */
#include "effects/module.h"

#include "effects/boom_box.h"
#include "effects/box_props.h"
#include "effects/button_behaviour.h"
#include "effects/camera_shaker.h"
#include "effects/effect_lifetimes.h"
#include "effects/floating.h"
#include "effects/mask_effect.h"
#include "effects/spinners.h"
#include "effects/text_typer.h"
#include "effects/waterfall.h"
#include "engine/reflect/class_info.h"

const eng::Module& effectsModule() {
  static const eng::Module m{
      "effects", {"engine"}, [](eng::ClassRegistry& r) {
        r.add<MaskEffect, waterfall, Floating, RotationScrpt, KunaiRotation>();
        r.add<BoomBox, CameraShaker, BoxEmitter, ClearScene, ButtonBehaviour>();
        r.add<DestroyParticleSystem, LightDecay, GenerateParticles, DisableRenderer, TextTyper>();
      }};
  return m;
}
