#include "effects/mask_effect.h"

#include <algorithm>

#include "engine/render/render_service.h"

namespace {
bool imageEffectsSupported() {
  auto* r = eng::engine().service<eng::RenderService>();
  return r && r->imageEffectsSupported();
}
}  // namespace

void MaskEffect::started() {
  if (!imageEffectsSupported()) {
    setEnabled(false);
    return;
  }
  if (UseMaterial) material_ = *UseMaterial;
  material_.colors["_Color"] = JustColor;
  material_.floats["_Range"] = Range;
  material_.floats["_Power"] = Power;
}

void MaskEffect::postProcess(eng::RenderTexture& source, eng::RenderTexture& destination) {
  CurTime += eng::gameTime().deltaTime();
  // A change time of zero would divide 0 by 0 on the first frame and hand NaN
  // to the shader; no ramp means the full mask.
  const float rate = TotalChangeTime > 0 ? std::min(CurTime / TotalChangeTime, 1.0f) : 1.0f;
  material_.floats["_Rate"] = rate;
  eng::blit(source, destination, material_);
}

void MaskEffect::disabled() { CurTime = 0; }

void MaskEffect::bind(eng::ClassBinder<MaskEffect>& b) {
  b.staticField("TotalChangeTime", &MaskEffect::TotalChangeTime)
      .field("JustColor", &MaskEffect::JustColor)
      .field("Range", &MaskEffect::Range)
      .field("Power", &MaskEffect::Power)
      .privateField("CurTime", &MaskEffect::CurTime)
      .field("UseMaterial", &MaskEffect::UseMaterial);
}
