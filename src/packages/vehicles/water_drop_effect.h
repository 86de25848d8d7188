#pragma once
// Water running down the lens: a full-screen effect on the driving camera,
// drawn through `material` with its drop pattern scrolled down over time.
// Switched by the component's enabled flag (a cave's exit switches it off).

#include <memory>

#include "engine/engine.h"
#include "engine/resources/resources.h"

namespace vehicles {

class WaterDropEffect : public eng::ScriptComponent {
 public:
  // The drop shader's material; without one the image passes through.
  std::shared_ptr<const eng::Material> material;
  // Screen heights per scaled second the drops run down.
  float speed = 0.25f;
  float distortion = 0.5f;

  void postProcess(eng::RenderTexture& source, eng::RenderTexture& destination) override;

  static void bind(eng::ClassBinder<WaterDropEffect>& b);

 private:
  eng::Material drawn_;  // the material copy with this frame's scroll
  // What drawn_ was copied from: a material asset never changes, so the copy
  // is made again only when the field names another one.
  std::shared_ptr<const eng::Material> drawnFrom_;
};

}  // namespace vehicles
