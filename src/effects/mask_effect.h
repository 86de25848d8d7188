#pragma once
// A full-screen effect on a camera: every rendered frame is drawn through a
// mask material whose "_Rate" rises from 0 to 1 over `TotalChangeTime` scaled
// seconds after the effect is switched on. Switching it off (or deactivating
// its camera) resets the ramp.
//
// The material resource is shared and read-only; the effect draws through its
// own copy, taken at start, so "_Color", "_Range" and "_Power" are handed over
// once and later field changes do not reach it.

#include <memory>

#include "engine/engine.h"
#include "engine/math/rgba.h"
#include "engine/resources/resources.h"

class MaskEffect : public eng::ScriptComponent {
 public:
  // Seconds over which "_Rate" rises; process-wide. Zero or less shows the
  // full mask at once.
  static inline float TotalChangeTime = 1;
  eng::Rgba JustColor = eng::Rgba::white();
  float Range = 1;
  float Power = 1;
  std::shared_ptr<const eng::Material> UseMaterial;

  void started() override;
  void postProcess(eng::RenderTexture& source, eng::RenderTexture& destination) override;
  void disabled() override;

  // The copy drawn through (empty until start).
  const eng::Material& material() const { return material_; }

  static void bind(eng::ClassBinder<MaskEffect>& b);

 private:
  float CurTime = 0;
  eng::Material material_;
};
