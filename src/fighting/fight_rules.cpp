#include "fighting/fight_rules.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/store/save_store.h"
#include "fighting/ui_manager.h"
#include "packages/brawler/events.h"
#include "packages/brawler/screen_fader.h"
#include "packages/brawler/slow_motion.h"

namespace fighting {

namespace {

struct WeaponKind {
  const char* handName;
  const char* key;
  const char* line;
};
constexpr WeaponKind kKinds[] = {
    {"BaseballBat_HandWeapon", "rodhit", "rodddddddddd"},
    {"KnifeHandWeapon", "knifehit", "knifeeeeeeeeeeee"},
    {"GunHandWeapon", "gunhit", "gunnnnnnnnnnnn"},
};

void addClamped(eng::SaveStore& s, const char* key, int32_t n) {
  // A counter already at the top stays there rather than wrapping round.
  s.setInt(key, static_cast<int32_t>(std::min<int64_t>(INT32_MAX, int64_t{s.getInt(key)} + n)));
}

// Fades the manager's screen fader out, its object shown first (a fader's
// routine does not start on an inactive object).
void fadeOut(UIManager& ui, float seconds) {
  brawler::ScreenFader* f = ui.UI_fader.get();
  if (!f) return;
  if (!f->object().activeSelf()) f->object().setActive(true);
  f->Fade(brawler::FadeDirection::FadeOut, seconds, 0);
}

}  // namespace

void equipBonus(brawler::Weapon& weapon) {
  if (!weapon.playerHandPrefab) return;
  const std::string name = weapon.playerHandPrefab->rootName();
  for (const WeaponKind& k : kKinds) {
    if (name != k.handName) continue;
    eng::logInfo(k.line);
    weapon.timesToUse = static_cast<int32_t>(
        std::clamp<int64_t>(int64_t{weapon.timesToUse} + eng::store().getInt(k.key), INT32_MIN, INT32_MAX));
    return;
  }
}

bool clanmemberStep(brawler::EnemyAI& ai) {
  // Every enemy asks every frame: compared in place, no string made.
  if (std::string_view(ai.object().tag()) != "clanmember") return false;
  ai.LookAtTarget();
  if (ai.targetInAttackRange()) {
    ai.Idle();
    return true;
  }
  using T = brawler::ENEMYTACTIC;
  switch (ai.tactic) {
    case T::ENGAGE:
      ai.WalkTo(ai.attackRange, 0);
      break;
    case T::KEEPCLOSEDISTANCE:
      ai.WalkTo(ai.closeRangeDistance, ai.rangeMarging);
      break;
    case T::KEEPMEDIUMDISTANCE:
      ai.WalkTo(ai.midRangeDistance, ai.rangeMarging);
      break;
    case T::KEEPFARDISTANCE:
      ai.WalkTo(ai.farRangeDistance, ai.rangeMarging);
      break;
    case T::STANDSTILL:
      ai.Idle();
      break;
  }
  return true;
}

eng::TimedRoutine levelComplete(brawler::EnemyWaves* waves) {
  if (waves->activateSlowMotionOnLastHit)
    if (brawler::SlowMotion* s = brawler::mainCameraSlowMotion()) {
      s->StartSlowMotionEffect(waves->effectDuration);
      co_await eng::waitSeconds(waves->effectDuration);
    }
  eng::SaveStore& st = eng::store();
  addClamped(st, "currentlevel", 1);
  st.setInt("selectedlevel", st.getInt("currentlevel"));
  st.setInt("levelfailed", 0);
  addClamped(st, "score", 10);
  addClamped(st, "coins", 100);
  addClamped(st, "gunhit", 1);
  addClamped(st, "rodhit", 1);
  addClamped(st, "knifehit", 1);
  co_await eng::waitSeconds(1.0f);
  eng::Ref<UIManager> ui = UIManager::instance();
  if (ui) {
    fadeOut(*ui, 2.0f);
    co_await eng::waitSeconds(2.0f);
  }
  for (eng::SceneObject* p : eng::engine().findAllWithTag("Player")) eng::engine().remove(*p);
  if (waves->loadNewLevel) {
    if (!waves->levelName.empty()) eng::engine().loadScene(waves->levelName);
    co_return;
  }
  if (UIManager* m = ui.get()) {
    m->DisableAllScreens();
    m->ShowMenu("LevelComplete");
  }
}

eng::TimedRoutine gameOver() {
  co_await eng::waitSeconds(2.0f);
  eng::Ref<UIManager> ui = UIManager::instance();
  if (!ui) co_return;
  fadeOut(*ui, 1.3f);
  co_await eng::waitSeconds(1.3f);
  if (UIManager* m = ui.get()) {
    m->DisableAllScreens();
    m->ShowMenu("GameOver");
  }
}

void installFightRules() {
  brawler::GameRules& r = brawler::gameRules();
  r.playerDied = [](brawler::PlayerMovement&) { eng::store().setInt("levelfailed", 1); };
  r.weaponEquipped = [](brawler::PlayerCombat&, brawler::Weapon& w) { equipBonus(w); };
  r.gameOver = [](brawler::PlayerCombat&) { return gameOver(); };
  r.levelComplete = [](brawler::EnemyWaves& w) { return levelComplete(&w); };
  r.decide = &clanmemberStep;
}

}  // namespace fighting
