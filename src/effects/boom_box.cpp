/*
 * Runs an explosion in a single pass when the object is pressed; only the removal of shrapnel with
 * a life span is put off to later. Explode copies the position and rotation first, then each
 * switched-on stage pushes, spawns or plays from them. The spawning stages go through spawnUnder,
 * whose null result means there is nothing to work on. The wreck and the shrapnel share pushPiece,
 * which reads three random force members that throwShrapnel redraws for each piece. The containers
 * and the default origin those stages use are found in started.
 */
#include "effects/boom_box.h"

#include "effects/camera_shaker.h"
#include "engine/audio/audio.h"
#include "engine/physics/physics.h"

void ExplosiveForce::reflect(eng::RecordBinder<ExplosiveForce>& b) {
  b.field("addExplosiveForce", &ExplosiveForce::addExplosiveForce)
      .field("explosionRadius", &ExplosiveForce::explosionRadius)
      .field("explosionPower", &ExplosiveForce::explosionPower)
      .field("shakeTheCamera", &ExplosiveForce::shakeTheCamera)
      .field("shakePower", &ExplosiveForce::shakePower);
}
void AudioComponents::reflect(eng::RecordBinder<AudioComponents>& b) {
  b.field("playExplosionAudio", &AudioComponents::playExplosionAudio)
      .field("explosionSound", &AudioComponents::explosionSound);
}
void ExplosionParticles::reflect(eng::RecordBinder<ExplosionParticles>& b) {
  b.field("generateParticles", &ExplosionParticles::generateParticles)
      .field("explosionEffect", &ExplosionParticles::explosionEffect);
}
void EmitLight::reflect(eng::RecordBinder<EmitLight>& b) {
  b.field("emitLight", &EmitLight::emitLight).field("lightPrefab", &EmitLight::lightPrefab);
}
void Shrapnel::reflect(eng::RecordBinder<Shrapnel>& b) {
  b.field("generateShrapnel", &Shrapnel::generateShrapnel)
      .field("shrapnelMin", &Shrapnel::shrapnelMin)
      .field("shrapnelMax", &Shrapnel::shrapnelMax)
      .field("randomizeScale", &Shrapnel::randomizeScale)
      .field("scaleVariation", &Shrapnel::scaleVariation)
      .field("lifeSpan", &Shrapnel::lifeSpan)
      .field("shrapnelFragments", &Shrapnel::shrapnelFragments)
      .field("shrapnelOrigin", &Shrapnel::shrapnelOrigin);
}
void ForceDirection::reflect(eng::RecordBinder<ForceDirection>& b) {
  b.field("useForceDirection", &ForceDirection::useForceDirection)
      .field("directionTransform", &ForceDirection::directionTransform)
      .field("directionStrength", &ForceDirection::directionStrength);
}
void Force::reflect(eng::RecordBinder<Force>& b) {
  b.field("minForce", &Force::minForce).field("maxForce", &Force::maxForce);
}
void Wreckage::reflect(eng::RecordBinder<Wreckage>& b) {
  b.field("generateWreckage", &Wreckage::generateWreckage).field("wreckedObject", &Wreckage::wreckedObject);
}
void SmokeParticles::reflect(eng::RecordBinder<SmokeParticles>& b) {
  b.field("generateSmoke", &SmokeParticles::generateSmoke).field("smokeSystem", &SmokeParticles::smokeSystem);
}

namespace {

// The container of that name: the one an earlier box made, or a new one.
eng::SceneObject* sharedContainer(const char* name) {
  // The lookup is repeated after a creation, so a found container and a new one are returned the
  // same way.
  if (!eng::engine().find(name)) eng::engine().createObject(name);
  return eng::engine().find(name);
}

// Three whole degrees in [0, 360), drawn x, then y, then z.
eng::Quat randomTurn() {
  eng::Random& rnd = eng::random();
  // The draws go into named locals because C++ leaves the evaluation order of function arguments
  // open; drawing inside the call could swap the axes for the same random sequence.
  const int x = rnd.range(0, 360);
  const int y = rnd.range(0, 360);
  const int z = rnd.range(0, 360);
  return eng::Quat::euler(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
}

}  // namespace

void BoomBox::started() {
  // Both containers are looked up or made whatever the switches say, so a box with every stage off
  // still leaves them in the scene.
  effectsContainer = sharedContainer(kEffectsContainer);
  shrapnelContainer = sharedContainer(kShrapnelContainer);
  // An origin set in the scene is kept; only an empty one becomes this object.
  if (!shrapnel.shrapnelOrigin) shrapnel.shrapnelOrigin = &object();
}

// Gives null for an unset template or a spawn that yields nothing. The particle, light and smoke
// stages ignore the result; the wreck and shrapnel stages test it before pushing.
eng::SceneObject* BoomBox::spawnUnder(const TemplateRef& t, eng::Vec3 p, eng::Quat r, eng::SceneObject* parent) {
  if (!t) return nullptr;
  eng::SceneObject* o = eng::spawn(*t, p, r);
  if (o && parent) o->setParent(parent);
  return o;
}

void BoomBox::Explode() {
  // Copied before any stage runs, so the later stages need not ask an object that may already be
  // marked for removal.
  const eng::Vec3 P = object().position();
  const eng::Quat R = object().rotation();
  // The origin is read when used; it is this object unless the scene says
  // otherwise (and falls back to it if the origin has gone).
  auto origin = [&] { return shrapnel.shrapnelOrigin ? shrapnel.shrapnelOrigin->position() : P; };

  // The stages below still read this component's settings, so they rely on the removal not
  // destroying it within this call.
  if (destroyObject) eng::remove(object());
  if (explosiveForce.addExplosiveForce) pushBodiesAround(P);
  // The strength is assigned, not added: a weaker explosion replaces a stronger shake that is
  // still running, and a power of 0 ends it.
  if (explosiveForce.shakeTheCamera) CameraShaker::shake = explosiveForce.shakePower;
  if (explosionParticles.generateParticles)
    spawnUnder(explosionParticles.explosionEffect, origin(), R, effectsContainer.get());
  if (lights.emitLight) spawnUnder(lights.lightPrefab, origin(), R, effectsContainer.get());
  // The empty test must come before the draw, because an index into an empty list would be out of
  // bounds. With three clips k is 0, 1 or 2.
  if (explosionAudio.playExplosionAudio && !explosionAudio.explosionSound.empty()) {
    const auto& clips = explosionAudio.explosionSound;
    const int k = eng::random().range(0, static_cast<int>(clips.size()));
    // Played at a point in the world, so the box needs no audio source of its own.
    eng::AudioSource::playClipAtPoint(clips[static_cast<size_t>(k)], origin(), 1);
  }
  // The wreck takes the place of the box itself, at P and with its rotation, not at the shrapnel
  // origin, and gets no parent.
  if (wreckage.generateWreckage)
    if (eng::SceneObject* wreck = spawnUnder(wreckage.wreckedObject, P, R, nullptr)) pushPiece(*wreck);
  if (shrapnel.generateShrapnel) throwShrapnel(origin());
  if (smokeParticles.generateSmoke) spawnUnder(smokeParticles.smokeSystem, P, R, nullptr);
}

// Works in two passes: first the colliders in the sphere are collected as Refs, then their bodies
// are pushed. A Ref that has become empty by its turn is skipped.
void BoomBox::pushBodiesAround(eng::Vec3 centre) {
  auto* world = eng::engine().service<eng::PhysicsWorld>();
  if (!world) return;
  std::vector<eng::Ref<eng::Collider>> hits;
  for (eng::Collider* c : world->overlapSphere(centre, explosiveForce.explosionRadius)) hits.emplace_back(c);
  // One push per collider of the body's own object; a body on a parent
  // object is not this collider's.
  for (auto& h : hits) {
    eng::Collider* c = h.get();
    if (!c) continue;
    // A body whose object has two colliders inside the sphere is therefore pushed twice.
    if (auto* body = c->object().getComponent<eng::Rigidbody>())
      body->addExplosionForce(explosiveForce.explosionPower, centre, explosiveForce.explosionRadius, 3.0f,
                              eng::ForceMode::Force);
  }
}

// Does nothing for an object without a rigid body on itself; bodies on its children are not looked
// for.
void BoomBox::pushPiece(eng::SceneObject& o) {
  auto* body = o.getComponent<eng::Rigidbody>();
  if (!body) return;
  body->addForce({randomForceX, randomForceY, randomForceZ}, eng::ForceMode::Force);
  // The second push adds to the random one. It follows the up axis of the direction object: with
  // up at (0, 1, 0) and a strength of 50 it is (0, 50, 0).
  if (forceDirection.useForceDirection && forceDirection.directionTransform)
    body->addForce(forceDirection.directionTransform->up() * forceDirection.directionStrength, eng::ForceMode::Force);
}

void BoomBox::throwShrapnel(eng::Vec3 origin) {
  eng::Random& rnd = eng::random();
  // The upper bound is left out for whole numbers: a minimum of 3 and a maximum of 6 give 3, 4 or
  // 5 pieces.
  const int count = rnd.range(shrapnel.shrapnelMin, shrapnel.shrapnelMax);
  const auto& pieces = shrapnel.shrapnelFragments;
  // Also keeps the index draw in the loop from running on an empty list.
  if (count < 1 || pieces.empty()) return;
  for (int i = 0; i < count; ++i) {
    // Drawn anew for each piece, so the same fragment can come up several times.
    const TemplateRef& t = pieces[static_cast<size_t>(rnd.range(0, static_cast<int>(pieces.size())))];
    const eng::Quat turn = randomTurn();
    eng::SceneObject* piece = spawnUnder(t, origin, turn, shrapnelContainer.get());
    // Stored in the members because pushPiece reads them from there. They are drawn before the
    // null test, so an unset fragment still uses up its turn and force draws.
    randomForceX = rnd.range(shrapnelForce.minForce.x, shrapnelForce.maxForce.x);
    randomForceY = rnd.range(shrapnelForce.minForce.y, shrapnelForce.maxForce.y);
    randomForceZ = rnd.range(shrapnelForce.minForce.z, shrapnelForce.maxForce.z);
    if (!piece) continue;
    if (shrapnel.randomizeScale) {
      // A variation of 0.25 gives factors around 1 from 0.75 to 1.25. Above 1 the draw can reach 0
      // or less, and then the piece keeps the scale and mass of its template.
      const float s = rnd.range(1 - shrapnel.scaleVariation, 1 + shrapnel.scaleVariation);
      if (s > 0) {
        piece->setLocalScale({s, s, s});
        // The mass equals the scale factor and replaces the template's mass: a piece at 0.8 weighs
        // 0.8, so the same force speeds it up more than a larger one.
        if (auto* body = piece->getComponent<eng::Rigidbody>()) body->mass = s;
      }
    }
    // Only schedules the removal, so the piece can still be pushed below.
    if (shrapnel.lifeSpan > 0) eng::remove(*piece, shrapnel.lifeSpan);
    pushPiece(*piece);
  }
}

// The settings groups are bound as whole records; their members are listed in the reflect
// functions above.
void BoomBox::bind(eng::ClassBinder<BoomBox>& b) {
  b.field("destroyObject", &BoomBox::destroyObject)
      .field("explosiveForce", &BoomBox::explosiveForce)
      .field("explosionAudio", &BoomBox::explosionAudio)
      .field("explosionParticles", &BoomBox::explosionParticles)
      .privateField("effectsContainer", &BoomBox::effectsContainer)
      .field("lights", &BoomBox::lights)
      .field("shrapnel", &BoomBox::shrapnel)
      .privateField("shrapnelContainer", &BoomBox::shrapnelContainer)
      .field("forceDirection", &BoomBox::forceDirection)
      .field("shrapnelForce", &BoomBox::shrapnelForce)
      .privateField("randomForceX", &BoomBox::randomForceX)
      .privateField("randomForceY", &BoomBox::randomForceY)
      .privateField("randomForceZ", &BoomBox::randomForceZ)
      .field("wreckage", &BoomBox::wreckage)
      .field("smokeParticles", &BoomBox::smokeParticles);
}
