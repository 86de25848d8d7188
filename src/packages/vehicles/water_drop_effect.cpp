/*
 * Redraws the camera image through a private copy of the material, whose texture offset moves on
 * with game time.
 */
#include "packages/vehicles/water_drop_effect.h"

#include <cmath>

#include "engine/render/render_service.h"

namespace vehicles {

void WaterDropEffect::postProcess(eng::RenderTexture& source, eng::RenderTexture& destination) {
  if (!material) {
    eng::blit(source, destination);
    return;
  }
  if (drawnFrom_ != material) {
    drawn_ = *material;
    drawnFrom_ = material;
  }
  // fmod keeps the offset below one texture repeat: at speed 0.25, time 10 gives 2.5 and a scroll
  // of 0.5.
  const float scroll = std::fmod(eng::gameTime().time() * speed, 1.0f);
  drawn_.textureOffsets["_DropTex"] = eng::Vec2(0, scroll);
  drawn_.floats["_Distortion"] = distortion;
  eng::blit(source, destination, drawn_);
}

void WaterDropEffect::bind(eng::ClassBinder<WaterDropEffect>& b) {
  b.field("material", &WaterDropEffect::material)
      .field("speed", &WaterDropEffect::speed)
      .field("distortion", &WaterDropEffect::distortion);
}

}  // namespace vehicles
