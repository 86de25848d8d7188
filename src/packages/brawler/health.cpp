/*
 * Applies damage and healing to a unit, redraws its bar after each change and, when a hit empties
 * the health, calls "Death" on the object's components. Once isDead is set, both operations return
 * at once, so healing does not revive.
 */
#include "packages/brawler/health.h"

#include <algorithm>

#include "engine/scene/scene_object.h"

namespace brawler {

void Health::bind(eng::ClassBinder<Health>& b) {
  b.field("maxHealth", &Health::maxHealth)
      .field("currentHealth", &Health::currentHealth)
      .field("healthBar", &Health::healthBar)
      .field("isDead", &Health::isDead)
      .op("SubtractHealth", &Health::SubtractHealth)
      .op("AddHealth", &Health::AddHealth);
}

void Health::SubtractHealth(int32_t n) {
  if (isDead) return;
  // Widened so that a huge hit cannot overflow.
  currentHealth = static_cast<int32_t>(std::max<int64_t>(0, int64_t{currentHealth} - std::max(n, 0)));
  updateBar();
  if (currentHealth > 0) return;
  // Set before the handlers run: a Death handler that subtracts health again returns at the first
  // check instead of sending the message twice.
  isDead = true;
  eng::SceneObject& o = object();
  // The message goes to each component present now; one removed meanwhile
  // is skipped.
  std::vector<eng::Ref<eng::Component>> targets;
  for (size_t i = 0; i < o.componentCount(); ++i) targets.emplace_back(o.componentAt(i));
  for (auto& t : targets) {
    eng::Component* c = t.get();
    if (!c) continue;
    if (const eng::OperationInfo* op = c->classInfo().operation("Death", 0)) {
      std::string err;
      eng::invoke(*op, c, {}, nullptr, err);
    }
  }
}

void Health::AddHealth(int32_t n) {
  if (isDead) return;
  // With maxHealth 100 and currentHealth 90, adding 30 gives min(100, 120) = 100.
  currentHealth = static_cast<int32_t>(std::min<int64_t>(maxHealth, int64_t{currentHealth} + std::max(n, 0)));
  updateBar();
}

void Health::updateBar() {
  // A maximum of 0 or less shows an empty bar instead of dividing by zero.
  if (eng::Image* bar = healthBar.get()) bar->setFill(maxHealth > 0 ? float(currentHealth) / float(maxHealth) : 0.f);
}

}  // namespace brawler
