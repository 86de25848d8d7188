/*
 * Runs a fight by polling: each tick counts the units still alive in the current wave and, at
 * zero, starts the next wave or the closing routine. The engine's started() call opens wave 0 and
 * sets `started_`; until then tick() and blocksBeyond() do nothing. `currentWave` is the shared
 * index, range-checked wherever it picks a wave.
 */
#include "packages/brawler/enemy_waves.h"

#include "engine/engine.h"
#include "packages/brawler/enemy_ai.h"
#include "packages/brawler/events.h"
#include "packages/brawler/instances.h"
#include "packages/brawler/slow_motion.h"

namespace brawler {

void EnemyWaves::bind(eng::ClassBinder<EnemyWaves>& b) {
  b.field("waves", &EnemyWaves::waves)
      .field("currentWave", &EnemyWaves::currentWave)
      .field("activateSlowMotionOnLastHit", &EnemyWaves::activateSlowMotionOnLastHit)
      .field("effectDuration", &EnemyWaves::effectDuration)
      .field("loadNewLevel", &EnemyWaves::loadNewLevel)
      .field("levelName", &EnemyWaves::levelName)
      .field("allWavesCompleted", &EnemyWaves::allWavesCompleted)
      .op("EnemiesLeft", &EnemyWaves::EnemiesLeft);
}

EnemyWaves* enemyWaves() { return instances().first<EnemyWaves>(); }

void EnemyWaves::created() { instances().add(*this); }

namespace {
// A unit already queued for removal counts as gone, and one without a Health component counts as
// living until it is removed.
bool alive(const eng::Ref<eng::SceneObject>& r) {
  eng::SceneObject* o = r.get();
  if (!o || o->removalPending()) return false;
  auto* h = o->getComponent<Health>();
  return !h || !h->isDead;
}
}  // namespace

int32_t EnemyWaves::EnemiesLeft() const {
  if (currentWave < 0 || currentWave >= static_cast<int32_t>(waves.size())) return 0;
  int32_t n = 0;
  for (const auto& e : waves[static_cast<size_t>(currentWave)].enemies) n += alive(e) ? 1 : 0;
  return n;
}

// `farSideX` is written only when the result is true, so callers must check that first.
bool EnemyWaves::blocksBeyond(float& farSideX) const {
  if (!started_ || allWavesCompleted || currentWave < 0 || currentWave >= static_cast<int32_t>(waves.size()))
    return false;
  const eng::BoxCollider* area = waves[static_cast<size_t>(currentWave)].areaCollider.get();
  if (!area || EnemiesLeft() == 0) return false;
  const eng::SceneObject& o = area->object();
  // World centre minus half the scaled width: centre x 10, size 8 and scale 1 give 6.
  farSideX = o.transformPoint(area->center).x - 0.5f * area->size.x * o.lossyScale().x;
  return true;
}

void EnemyWaves::started() {
  started_ = true;
  startWave(0);
}

void EnemyWaves::startWave(int32_t i) {
  // Set before the range check: with no waves the index stays 0 and nothing is activated.
  currentWave = i;
  if (i < 0 || i >= static_cast<int32_t>(waves.size())) return;
  EnemyWave& w = waves[static_cast<size_t>(i)];
  for (auto& r : w.enemies)
    if (eng::SceneObject* o = r.get()) {
      o->setActive(true);
      if (auto* ai = o->getComponent<EnemyAI>()) ai->Wake();
    }
  // The follow camera lives above the framework; it is reached by its
  // registered name so the framework needs nothing of the camera layer.
  const eng::ClassInfo* cls = eng::classes().find("CameraFollow");
  const eng::FieldInfo* f = cls ? cls->field("CurrentAreaCollider") : nullptr;
  // Without such a camera class or field the wave still runs, its enemies already awake.
  if (!f) return;
  for (eng::Component* cam : eng::engine().findComponents(*cls)) {
    std::string err;
    f->write(cam, eng::Value(eng::Ref<eng::Component>(w.areaCollider.get())), err);
  }
}

void EnemyWaves::tick() {
  if (!started_ || allWavesCompleted || waves.empty()) return;
  if (EnemiesLeft() > 0) return;
  // With three waves, index 2 fails this test (3 < 3) and falls through to completion.
  if (currentWave + 1 < static_cast<int32_t>(waves.size())) {
    startWave(currentWave + 1);
    return;
  }
  // Latched before the routine starts, so later ticks return early while it is still waiting.
  allWavesCompleted = true;
  if (gameRules().levelComplete)
    startRoutine(gameRules().levelComplete(*this));
  else
    startRoutine(defaultLevelComplete());
}

eng::TimedRoutine EnemyWaves::defaultLevelComplete() {
  if (activateSlowMotionOnLastHit)
    if (SlowMotion* s = mainCameraSlowMotion()) {
      s->StartSlowMotionEffect(effectDuration);
      // Holds the scene load back until the effect's duration has passed.
      co_await eng::waitSeconds(effectDuration);
    }
  if (loadNewLevel && !levelName.empty()) eng::engine().loadScene(levelName);
}

}  // namespace brawler
