#pragma once
// The enemy waves of a fight. When a wave starts its enemies are activated
// and woken, and the follow camera's `CurrentAreaCollider` is set to the
// wave's area volume. A wave is cleared when each of its enemies is dead or
// gone; then the next one starts, and after the last the level-complete
// routine runs, once: the game's (see GameRules), else the framework's own
// (slow motion for `effectDuration` when `activateSlowMotionOnLastHit`,
// then the scene `levelName` when `loadNewLevel`).
//
// While a wave has living enemies the player cannot pass the far side
// (smaller x) of its area volume.

#include <vector>

#include "engine/physics/collider.h"
#include "engine/reflect/class_info.h"
#include "engine/scene/component.h"
#include "engine/time/routine.h"

namespace brawler {

struct EnemyWave {
  std::vector<eng::Ref<eng::SceneObject>> enemies;
  eng::Ref<eng::BoxCollider> areaCollider;
  static void reflect(eng::RecordBinder<EnemyWave>& b) {
    b.field("enemies", &EnemyWave::enemies).field("areaCollider", &EnemyWave::areaCollider);
  }
};

class EnemyWaves : public eng::ScriptComponent {
 public:
  std::vector<EnemyWave> waves;
  int32_t currentWave = 0;
  bool activateSlowMotionOnLastHit = true;
  float effectDuration = 1.5f;
  bool loadNewLevel = false;
  std::string levelName;
  bool allWavesCompleted = false;

  // Living enemies in the current wave.
  int32_t EnemiesLeft() const;
  // Whether the current wave holds the player back, and where (world x).
  bool blocksBeyond(float& farSideX) const;

  void created() override;
  void started() override;
  void tick() override;

  static void bind(eng::ClassBinder<EnemyWaves>& b);

 private:
  void startWave(int32_t i);
  eng::TimedRoutine defaultLevelComplete();
  bool started_ = false;
};

// The active wave system of the loaded scenes, if any.
EnemyWaves* enemyWaves();

}  // namespace brawler
