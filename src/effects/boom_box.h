#pragma once
// An object that explodes when the player presses on it. One explosion runs
// up to nine stages in a fixed order, each behind its own switch in a
// settings group: remove the object, push the bodies around it, shake the
// camera, particles, a light flash, a sound, a wreck, shrapnel, smoke.
//
// Particles and lights gather under "_EffectsContainer", shrapnel under
// "_ShrapnelContainer"; every box of a scene shares the two (the first to
// start creates them). With `destroyObject` off a box explodes at every press.
//
// The scene data is trusted as it is: a switched-on stage whose template,
// clips or direction are missing does nothing for the part it lacks rather
// than failing.

#include <memory>
#include <vector>

#include "engine/engine.h"
#include "engine/resources/resources.h"

using TemplateRef = std::shared_ptr<const eng::ObjectTemplate>;
using ClipRef = std::shared_ptr<const eng::AudioClip>;

struct ExplosiveForce {
  bool addExplosiveForce = false;
  float explosionRadius = 5;
  float explosionPower = 10;
  bool shakeTheCamera = false;
  float shakePower = 0;
  static void reflect(eng::RecordBinder<ExplosiveForce>& b);
};

struct AudioComponents {
  bool playExplosionAudio = false;
  std::vector<ClipRef> explosionSound;
  static void reflect(eng::RecordBinder<AudioComponents>& b);
};

struct ExplosionParticles {
  bool generateParticles = false;
  TemplateRef explosionEffect;
  static void reflect(eng::RecordBinder<ExplosionParticles>& b);
};

struct EmitLight {
  bool emitLight = false;
  TemplateRef lightPrefab;
  static void reflect(eng::RecordBinder<EmitLight>& b);
};

struct Shrapnel {
  bool generateShrapnel = false;
  int32_t shrapnelMin = 0;
  int32_t shrapnelMax = 0;
  bool randomizeScale = false;
  float scaleVariation = 0.25f;
  float lifeSpan = 0;  // seconds; 0 or less: the pieces stay
  std::vector<TemplateRef> shrapnelFragments;
  eng::Ref<eng::SceneObject> shrapnelOrigin;
  static void reflect(eng::RecordBinder<Shrapnel>& b);
};

struct ForceDirection {
  bool useForceDirection = false;
  eng::Ref<eng::SceneObject> directionTransform;
  float directionStrength = 0;
  static void reflect(eng::RecordBinder<ForceDirection>& b);
};

struct Force {
  eng::Vec3 minForce{-200, 200, -200};
  eng::Vec3 maxForce{200, 400, 200};
  static void reflect(eng::RecordBinder<Force>& b);
};

struct Wreckage {
  bool generateWreckage = false;
  TemplateRef wreckedObject;
  static void reflect(eng::RecordBinder<Wreckage>& b);
};

struct SmokeParticles {
  bool generateSmoke = false;
  TemplateRef smokeSystem;
  static void reflect(eng::RecordBinder<SmokeParticles>& b);
};

class BoomBox : public eng::ScriptComponent {
 public:
  bool destroyObject = false;
  ExplosiveForce explosiveForce;
  AudioComponents explosionAudio;
  ExplosionParticles explosionParticles;
  EmitLight lights;
  Shrapnel shrapnel;
  ForceDirection forceDirection;
  Force shrapnelForce;
  Wreckage wreckage;
  SmokeParticles smokeParticles;

  static constexpr const char* kEffectsContainer = "_EffectsContainer";
  static constexpr const char* kShrapnelContainer = "_ShrapnelContainer";

  void started() override;
  void pointerPressed() override { Explode(); }

  static void bind(eng::ClassBinder<BoomBox>& b);

 private:
  void Explode();
  void pushBodiesAround(eng::Vec3 centre);
  // The stored random force, then the direction push, on a body of `o`.
  void pushPiece(eng::SceneObject& o);
  void throwShrapnel(eng::Vec3 origin);
  // Spawns `t` (when set) and puts it under `parent` (when set).
  static eng::SceneObject* spawnUnder(const TemplateRef& t, eng::Vec3 p, eng::Quat r, eng::SceneObject* parent);

  eng::Ref<eng::SceneObject> effectsContainer;
  eng::Ref<eng::SceneObject> shrapnelContainer;
  float randomForceX = 0;
  float randomForceY = 0;
  float randomForceZ = 0;
};
