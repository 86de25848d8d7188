#pragma once
// The fighting levels' side-scrolling camera: follows its target (by
// default the active object tagged "Player") along x, eases towards it on x
// and y (and on z with FollowZAxis), stays between MaxRight (smaller x) and
// MinLeft (larger x) - or, with UseWaveAreaCollider, at or beyond the
// current wave's area volume - and looks back along -z with a slight tilt.
// The framework's wave system sets CurrentAreaCollider by its name as the
// waves advance.
//
// It lives with the camera rigs rather than in the fighting framework: the
// framework reaches it only by name, so neither layer includes the other.

#include "engine/math/vec3.h"
#include "engine/physics/collider.h"
#include "engine/reflect/class_info.h"
#include "engine/scene/component.h"

class CameraFollow : public eng::ScriptComponent {
 public:
  eng::Ref<eng::SceneObject> target;
  float distanceToTarget = 5;
  float heightOffset = 5;
  float viewAngle = 10;
  eng::Vec3 AdditionalOffset;
  bool FollowZAxis = false;
  float DampX = 3;
  float DampY = 3;
  float DampZ = 3;
  float MinLeft = 0;
  float MaxRight = 0;
  bool UseWaveAreaCollider = false;
  eng::Ref<eng::BoxCollider> CurrentAreaCollider;
  float AreaColliderViewOffset = 0;

  void started() override;
  void tick() override;

  static void bind(eng::ClassBinder<CameraFollow>& b);

 private:
  void SetPlayerAsTarget();
};
