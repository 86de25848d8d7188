#pragma once
// What the player's combat and the enemies' AI share: taking hits (defence,
// damage, the hit and knock-down reactions), facing, and attacks that test
// a box in front of the unit on the physics and hit what they find.
//
// A unit is an object with a Rigidbody, a collider, UnitState, Health and
// one UnitCombat subclass (PlayerCombat or EnemyAI). Its position is its
// feet. It faces world +x (DIRECTION Left) or -x (Right) by turning about y.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/class_info.h"
#include "engine/scene/component.h"
#include "engine/time/routine.h"
#include "packages/brawler/health.h"
#include "packages/brawler/instances.h"
#include "packages/brawler/types.h"
#include "packages/brawler/unit_state.h"

namespace brawler {

// Physics layers of the fighting scenes.
inline constexpr int kDestroyableLayer = 9;
inline constexpr int kGroundLayer = 10;
inline constexpr int kPlayerLayer = 11;
inline constexpr int kEnemyLayer = 12;

// The arena's walkable rectangle on x and z; units stay inside it.
class ArenaBounds : public eng::ScriptComponent {
 public:
  float minX = -50, maxX = 50, minZ = -3, maxZ = 3;
  eng::Vec3 clamp(eng::Vec3 p) const {
    p.x = std::clamp(p.x, std::min(minX, maxX), std::max(minX, maxX));
    p.z = std::clamp(p.z, std::min(minZ, maxZ), std::max(minZ, maxZ));
    return p;
  }
  void created() override;
  static void bind(eng::ClassBinder<ArenaBounds>& b) {
    b.field("minX", &ArenaBounds::minX)
        .field("maxX", &ArenaBounds::maxX)
        .field("minZ", &ArenaBounds::minZ)
        .field("maxZ", &ArenaBounds::maxZ);
  }
};
// The active arena bounds of the loaded scenes, if any (every walk asks).
inline ArenaBounds* arenaBounds() { return instances().first<ArenaBounds>(); }

// +1 when the object faces world +x, -1 when it faces -x.
float facingX(const eng::SceneObject& o);
void faceX(eng::SceneObject& o, float dirX);
inline DIRECTION directionOf(float dirX) { return dirX < 0 ? DIRECTION::Right : DIRECTION::Left; }

// The attack's hit test: the box of edge `CollSize` centred `collDistance`
// in front of `attacker` (facing dirX) at `collHeight`, against `layerMask`.
// Calls Hit on every damageable found (each once, never the attacker); a
// grounded unit is reached only by ground attacks and ground attacks reach
// only grounded units. Plays the hit sound at the attacker and starts slow
// motion when asked. Returns how many were hit.
int dealHit(eng::SceneObject& attacker, float dirX, const DamageObject& attack, int layerMask);

class UnitCombat : public eng::ScriptComponent, public Damageable {
 public:
  // Seconds of each reaction.
  float hitRecoveryTime = 0.4f;
  float knockDownTime = 0.6f;
  float groundedTime = 1.0f;
  float standUpTime = 0.5f;
  // Speed at which a knock-down throws the unit back and up.
  float knockBackSpeed = 3;
  std::string defendSFX = "Defend";
  std::string deathSFX = "Death";

  void Hit(DamageObject DO) override;
  // Read by every unit of a crowd every frame.
  bool isDead() const { return parts().dead(); }
  UNITSTATE state() const { return parts().current(); }
  void setState(UNITSTATE s) {
    if (UnitState* st = parts().state) st->SetState(s);
  }
  // States in which the unit may start an attack, a jump or a walk.
  bool isFree() const;
  // Lying on the ground after a knock-down (only ground attacks reach it).
  bool isGrounded() const;

  void created() override;

 protected:
  template <class T>
  static void bindUnit(eng::ClassBinder<T>& b) {
    b.field("hitRecoveryTime", static_cast<float T::*>(&UnitCombat::hitRecoveryTime))
        .field("knockDownTime", static_cast<float T::*>(&UnitCombat::knockDownTime))
        .field("groundedTime", static_cast<float T::*>(&UnitCombat::groundedTime))
        .field("standUpTime", static_cast<float T::*>(&UnitCombat::standUpTime))
        .field("knockBackSpeed", static_cast<float T::*>(&UnitCombat::knockBackSpeed))
        .field("defendSFX", static_cast<std::string T::*>(&UnitCombat::defendSFX))
        .field("deathSFX", static_cast<std::string T::*>(&UnitCombat::deathSFX));
  }
  // Plays one attack: its state, the hit test at its moment, back to IDLE
  // at its end. `onStrike` runs at the moment instead of the box test when
  // set (a shot); the number hit is passed to `afterStrike`.
  eng::TimedRoutine attackRoutine(UNITSTATE s, DamageObject attack, int layerMask);
  virtual void strike(const DamageObject& attack, int layerMask, int& hits);
  // Called when a hit interrupts what the unit was doing.
  virtual void interrupted() {}
  // Sets the state and, on a present Animator, its trigger.
  void play(UNITSTATE s, const std::string& trigger);
  void stopMoving() { stopMoving(parts().body); }
  // The same for the unit's body as already looked up (null: none).
  static void stopMoving(eng::Rigidbody* body) {
    if (body) body->setVelocity({0, body->velocity().y, 0});
  }

  // The unit's own parts, as its handles name them. Units read them every
  // frame, so the answers are kept as bare pointers until the engine's
  // structure version moves (objects or components added or removed): the
  // engine bumps it before it frees anything. Outside an engine every read
  // asks the handles.
  struct Parts {
    UnitState* state = nullptr;
    Health* health = nullptr;
    eng::Rigidbody* body = nullptr;
    eng::Collider* collider = nullptr;
    // Without a Health the unit counts as dead; without a UnitState, idle.
    bool dead() const { return !health || health->isDead; }
    UNITSTATE current() const { return state ? state->currentState : UNITSTATE::IDLE; }
  };
  const Parts& parts() const {
    const uint64_t v = eng::Engine::exists() ? eng::Engine::current().structureVersion() : 0;
    if (v == 0 || partsVersion_ != v) [[unlikely]]
      resolveParts(v);
    return parts_;
  }

  eng::Ref<UnitState> state_;
  eng::Ref<Health> health_;
  eng::Ref<eng::Rigidbody> body_;
  eng::Ref<eng::Collider> collider_;

 private:
  void resolveParts(uint64_t version) const;
  mutable Parts parts_;
  mutable uint64_t partsVersion_ = 0;
  eng::TimedRoutine hitReaction();
  eng::TimedRoutine knockDown(float awayX);
};

}  // namespace brawler
