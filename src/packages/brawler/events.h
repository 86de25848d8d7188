#pragma once
// The framework's events and the hooks where a game puts its own rules.
//
// Both live in services of the current engine (installed on first use), so
// a handler added before the input manager exists still hears it, and a new
// engine (a restart of the app) starts with none. Main thread only.

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/engine.h"
#include "engine/math/vec2.h"
#include "engine/scene/component.h"
#include "engine/time/routine.h"
#include "packages/brawler/types.h"

namespace brawler {

class PlayerMovement;
class PlayerCombat;
class EnemyAI;
class EnemyWaves;
struct Weapon;

// Handlers keyed by the component that listens: one per owner (adding again
// replaces it), dropped when the owner is removed.
template <class... A>
class HandlerList {
 public:
  void add(eng::Component& owner, std::function<void(A...)> f) {
    remove(owner);
    list_.push_back({eng::Ref<eng::Component>(owner), std::move(f), ++seq_});
  }
  void remove(eng::Component& owner) {
    std::erase_if(list_, [&](const Entry& e) { return e.owner.get() == &owner; });
  }
  bool has(const eng::Component& owner) const {
    for (const Entry& e : list_)
      if (e.owner.get() == &owner) return true;
    return false;
  }
  size_t size() const { return list_.size(); }
  // Calls the handlers in the order they were added. One added during the
  // call waits for the next; one removed during it is not called.
  void raise(A... a) {
    std::erase_if(list_, [](const Entry& e) { return !e.owner; });
    // The list stays in the order of its numbers and a handler added during
    // the call gets a number above `last`: each step calls the next entry
    // after the one called before (raised every frame: no list is copied).
    const uint64_t last = seq_;
    for (uint64_t done = 0;;) {
      const Entry* next = nullptr;
      for (const Entry& e : list_)
        if (e.seq > done) {
          next = &e;
          break;
        }
      if (!next || next->seq > last) return;
      done = next->seq;
      if (!next->owner) continue;
      // A copy: the handler may remove itself.
      std::function<void(A...)> f = next->f;
      if (f) f(a...);
    }
  }

 private:
  struct Entry {
    eng::Ref<eng::Component> owner;
    std::function<void(A...)> f;
    uint64_t seq;
  };
  std::vector<Entry> list_;
  uint64_t seq_ = 0;
};

class InputEvents : public eng::EngineService {
 public:
  ~InputEvents() override;
  // A combat action pressed this frame.
  HandlerList<INPUTACTION> combat;
  // The held direction, every frame (zero when nothing is held): x right on
  // screen, y up / away from the camera.
  HandlerList<eng::Vec2> direction;
};

// What a game adds to the framework. Each hook is empty until the game
// fills it; the framework then does its own part alone.
class GameRules : public eng::EngineService {
 public:
  ~GameRules() override;
  // The player's health reached 0: runs before the framework marks it dead.
  std::function<void(PlayerMovement&)> playerDied;
  // A weapon was made the player's current one (inflictor set), before its
  // hand model is created; the rule may change the weapon's uses.
  std::function<void(PlayerCombat&, Weapon&)> weaponEquipped;
  // Started on the player's combat after its death sound and animation.
  std::function<eng::TimedRoutine(PlayerCombat&)> gameOver;
  // Started on the wave system when the last unit of the last wave is gone;
  // empty: the framework's own routine (slow motion, then the next scene).
  std::function<eng::TimedRoutine(EnemyWaves&)> levelComplete;
  // An enemy's decision step; true when the game decided for it this frame.
  std::function<bool(EnemyAI&)> decide;
  // Shows (true) or hides the on-screen touch controls.
  std::function<void(bool)> touchControls;
};

namespace detail {
// One engine at a time: each service is looked up once (every unit asks every
// frame) and forgotten when it goes with its engine.
inline InputEvents* currentEvents = nullptr;
inline GameRules* currentRules = nullptr;
InputEvents& installInputEvents();
GameRules& installGameRules();
}  // namespace detail

// The current engine's services, installed on first use.
inline InputEvents& inputEvents() {
  return detail::currentEvents ? *detail::currentEvents : detail::installInputEvents();
}
inline GameRules& gameRules() { return detail::currentRules ? *detail::currentRules : detail::installGameRules(); }

}  // namespace brawler
