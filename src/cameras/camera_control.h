#pragma once
// An orbit camera: after everything has moved (`lateTick`) it sits
// `startDistance` from a point `targetHeight` above its target, `camXAngle`
// degrees above it, its heading easing towards the target's, looking at that
// point. The wheel zooms (forward brings it closer), vertical mouse movement
// with "Fire3" held tilts it. With `fadeObjects`, the first object between it
// and the target is made see-through when it lies on one of
// `layersToTransparent`, and opaque white again when it no longer blocks.
//
// Without a target it warns once at start and does nothing; a target set
// later is picked up in the next frame.

#include <vector>

#include "engine/engine.h"

class CameraControl : public eng::ScriptComponent {
 public:
  eng::Ref<eng::SceneObject> target;
  float startDistance = 10;
  float maxDistance = 20;
  float minDistance = 3;
  float zoomSpeed = 20;
  float targetHeight = 2;
  float camRotationSpeed = 70;
  float rotationDamping = 3;
  float camXAngle = 15;
  bool fadeObjects = false;
  std::vector<int32_t> layersToTransparent;
  float alpha = 0.3f;

  void started() override;
  void lateTick() override;

  static void bind(eng::ClassBinder<CameraControl>& b);

 private:
  bool listed(int layer) const;
  void fade(eng::Vec3 from, eng::Vec3 to);

  eng::Ref<eng::SceneObject> myTransform;
  eng::Ref<eng::SceneObject> prevHit;
  float minCameraAngle = 0;
  float maxCameraAngle = 90;
};
