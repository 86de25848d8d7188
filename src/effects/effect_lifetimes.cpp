/*
 * Ends or trims spawned effects. Two components poll their object on each tick and request its
 * removal when the effect is over; the other two act once at start.
 */
#include "effects/effect_lifetimes.h"

#include "engine/render/render.h"

void DestroyParticleSystem::tick() {
  auto* ps = object().getComponent<eng::ParticleSystem>();
  // The pending test keeps later ticks from requesting the removal again.
  if (ps && ps->isStopped() && !object().removalPending()) eng::remove(object());
}

void DestroyParticleSystem::bind(eng::ClassBinder<DestroyParticleSystem>&) {}

void LightDecay::tick() {
  auto* light = object().getComponent<eng::Light>();
  if (!light) return;
  const float dt = eng::gameTime().deltaTime();
  if (static_cast<double>(light->intensity) > kThreshold) {
    if (lightTime > 0) {
      // A share of what is left, not of the starting value: with a light time of 2 and frames of
      // 0.5, an intensity of 1 falls to 0.75, then 0.5625. A frame longer than the light time
      // makes it negative, which the test below treats as faded.
      lightDecay = light->intensity * (dt / lightTime);
    } else if (dt > 0) {
      // No fade time: the whole light goes at once. (Dividing would give
      // 0 / 0 in a paused frame and keep a NaN light for good.)
      lightDecay = light->intensity;
    } else {
      lightDecay = 0;
    }
    light->intensity -= lightDecay;
  }
  // Stands outside the fade, so a light that starts below the threshold is removed too.
  if (static_cast<double>(light->intensity) < kThreshold && !object().removalPending()) eng::remove(object());
}

void LightDecay::bind(eng::ClassBinder<LightDecay>& b) {
  b.field("lightTime", &LightDecay::lightTime).privateField("lightDecay", &LightDecay::lightDecay);
}

void GenerateParticles::started() {
  if (particleChance < 0) {
    eng::logWarning("ParticleChance is an invalid number. Clamping the value to make it valid");
    particleChance = 1;
  } else if (particleChance == 0) {
    eng::logWarning("ParticleChance is zero. Consider disabling the script since no particles will be generated");
    return;
  }
  // Draws 1 to 99; a chance of 50 lets 1 to 49 through.
  if (eng::random().range(1, 100) >= particleChance) return;
  if (!particles) return;
  if (eng::SceneObject* o = eng::spawn(*particles, object().position(), object().rotation())) o->setParent(&object());
}

void GenerateParticles::bind(eng::ClassBinder<GenerateParticles>& b) {
  b.field("particles", &GenerateParticles::particles).field("particleChance", &GenerateParticles::particleChance);
}

void DisableRenderer::started() {
  if (auto* r = object().getComponent<eng::Renderer>()) r->setEnabled(false);
}

void DisableRenderer::bind(eng::ClassBinder<DisableRenderer>&) {}
