#pragma once
// Small components of spawned effect objects: a particle effect that removes
// itself once it has stopped, a light that fades out and removes itself, a
// chance of an extra particle effect at start, and a renderer switched off
// at start. Each works on what its own object carries.

#include "effects/boom_box.h"
#include "engine/engine.h"

class DestroyParticleSystem : public eng::ScriptComponent {
 public:
  void tick() override;
  static void bind(eng::ClassBinder<DestroyParticleSystem>& b);
};

class LightDecay : public eng::ScriptComponent {
 public:
  // Seconds over which the light keeps the fraction 1 - dt / lightTime of
  // its intensity per frame. 0 (or less) removes the light in the first
  // frame in which time runs.
  float lightTime = 0;

  static constexpr double kThreshold = 0.05;

  void tick() override;
  static void bind(eng::ClassBinder<LightDecay>& b);

 private:
  float lightDecay = 0;  // the amount taken off in the last frame
};

class GenerateParticles : public eng::ScriptComponent {
 public:
  TemplateRef particles;
  // 1..100: spawns with the chance (n - 1) / 99; 100 and above always, 0
  // never (with a warning); below 0 is warned about and taken as 1.
  int32_t particleChance = 0;

  void started() override;
  static void bind(eng::ClassBinder<GenerateParticles>& b);
};

class DisableRenderer : public eng::ScriptComponent {
 public:
  void started() override;
  static void bind(eng::ClassBinder<DisableRenderer>& b);
};
