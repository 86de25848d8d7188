/*
 * Lowers the global time scale for a stretch of real time and restores it from the settings.
 * Overlapping effects share generation_, whose latest number marks the one routine allowed to
 * restore.
 */
#include "packages/brawler/slow_motion.h"

#include <algorithm>

#include "engine/engine.h"
#include "packages/brawler/game_settings.h"

namespace brawler {

void SlowMotion::bind(eng::ClassBinder<SlowMotion>& b) {
  b.field("slowMotionTimeScale", &SlowMotion::slowMotionTimeScale)
      .field("duration", &SlowMotion::duration)
      .op("StartSlowMotionEffect", &SlowMotion::StartSlowMotionEffect)
      .op("StartSlowMotion", &SlowMotion::StartSlowMotion);
}

void SlowMotion::StartSlowMotionEffect(float seconds) { startRoutine(run(seconds)); }

eng::TimedRoutine SlowMotion::run(float seconds) {
  // A new effect while one runs extends it: only the last one restores.
  const uint64_t mine = ++generation_;
  eng::gameTime().setTimeScale(std::max(slowMotionTimeScale, 0.f));
  // Scaled time would stretch the wait itself: 0.6 seconds at scale 0.2 would last 3 real seconds.
  co_await eng::waitRealSeconds(std::max(seconds, 0.f));
  // If a second 0.6-second effect starts at 0.4, the first wakes at 0.6, sees a newer number and
  // leaves; the second restores at 1.0.
  if (mine != generation_) co_return;
  const auto settings = GameSettings::load();
  eng::gameTime().setTimeScale(settings ? settings->timeScale : 1.f);
}

SlowMotion* mainCameraSlowMotion() {
  eng::SceneObject* cam = eng::engine().findWithTag("MainCamera");
  return cam ? cam->getComponent<SlowMotion>() : nullptr;
}

void startSlowMotion() {
  if (SlowMotion* s = mainCameraSlowMotion()) s->StartSlowMotion();
}

}  // namespace brawler
