#pragma once
// The fighting units' shared vocabulary: unit states, combat actions, input
// kinds, attack kinds and facing directions (values are the stored
// integers), the attack record passed with every hit, and the interface of
// whatever can take a hit.

#include <string>
#include <utility>
#include <vector>

#include "engine/reflect/class_info.h"
#include "engine/scene/scene_object.h"

namespace brawler {

enum class UNITSTATE {
  IDLE = 0,
  WALK = 1,
  JUMPING = 2,
  LAND = 3,
  JUMPKICK = 4,
  PUNCH = 5,
  KICK = 6,
  ATTACK = 7,
  DEFEND = 8,
  HIT = 9,
  DEATH = 10,
  THROW = 11,
  PICKUPITEM = 12,
  KNOCKDOWN = 13,
  KNOCKDOWNGROUNDED = 14,
  GROUNDPUNCH = 15,
  GROUNDKICK = 16,
  GROUNDHIT = 17,
  STANDUP = 18,
  USEWEAPON = 19,
};

enum class INPUTACTION { NONE = 0, PUNCH = 1, KICK = 2, JUMP = 3, DEFEND = 4, WEAPONATTACK = 5 };

enum class INPUTTYPE { KEYBOARD = 0, JOYPAD = 5, TOUCHSCREEN = 10 };

enum class AttackType {
  Default = 0,
  SoftPunch = 10,
  MediumPunch = 20,
  KnockDown = 30,
  SoftKick = 40,
  HardKick = 50,
  SpecialMove = 60,
  DeathBlow = 70,
};

// The scenes are viewed along -z: Right points to world -x, Left to +x.
enum class DIRECTION { Right = -1, Left = 1, Up = 2, Down = -2 };

inline std::vector<std::pair<const char*, UNITSTATE>> enumValues(UNITSTATE) {
  using S = UNITSTATE;
  return {{"IDLE", S::IDLE},
          {"WALK", S::WALK},
          {"JUMPING", S::JUMPING},
          {"LAND", S::LAND},
          {"JUMPKICK", S::JUMPKICK},
          {"PUNCH", S::PUNCH},
          {"KICK", S::KICK},
          {"ATTACK", S::ATTACK},
          {"DEFEND", S::DEFEND},
          {"HIT", S::HIT},
          {"DEATH", S::DEATH},
          {"THROW", S::THROW},
          {"PICKUPITEM", S::PICKUPITEM},
          {"KNOCKDOWN", S::KNOCKDOWN},
          {"KNOCKDOWNGROUNDED", S::KNOCKDOWNGROUNDED},
          {"GROUNDPUNCH", S::GROUNDPUNCH},
          {"GROUNDKICK", S::GROUNDKICK},
          {"GROUNDHIT", S::GROUNDHIT},
          {"STANDUP", S::STANDUP},
          {"USEWEAPON", S::USEWEAPON}};
}

inline std::vector<std::pair<const char*, INPUTACTION>> enumValues(INPUTACTION) {
  using A = INPUTACTION;
  return {{"NONE", A::NONE}, {"PUNCH", A::PUNCH},   {"KICK", A::KICK},
          {"JUMP", A::JUMP}, {"DEFEND", A::DEFEND}, {"WEAPONATTACK", A::WEAPONATTACK}};
}

inline std::vector<std::pair<const char*, INPUTTYPE>> enumValues(INPUTTYPE) {
  return {{"KEYBOARD", INPUTTYPE::KEYBOARD}, {"JOYPAD", INPUTTYPE::JOYPAD}, {"TOUCHSCREEN", INPUTTYPE::TOUCHSCREEN}};
}

inline std::vector<std::pair<const char*, AttackType>> enumValues(AttackType) {
  using T = AttackType;
  return {{"Default", T::Default},         {"SoftPunch", T::SoftPunch}, {"MediumPunch", T::MediumPunch},
          {"KnockDown", T::KnockDown},     {"SoftKick", T::SoftKick},   {"HardKick", T::HardKick},
          {"SpecialMove", T::SpecialMove}, {"DeathBlow", T::DeathBlow}};
}

inline std::vector<std::pair<const char*, DIRECTION>> enumValues(DIRECTION) {
  using D = DIRECTION;
  return {{"Right", D::Right}, {"Left", D::Left}, {"Up", D::Up}, {"Down", D::Down}};
}

// The action named as the input service and the scenario runner name it
// ("PUNCH"); NONE for any other name.
INPUTACTION actionFromName(const std::string& name);

// One attack: its damage, timing, hit test and effects.
struct DamageObject {
  std::string animTrigger;
  int32_t damage = 0;
  // Seconds the attack lasts.
  float duration = 1;
  // Seconds after which a combo chain starts again from its first attack.
  float comboResetTime = 0.5f;
  std::string hitSFX;
  bool knockDown = false;
  bool slowMotionEffect = false;
  bool DefenceOverride = false;
  bool isGroundAttack = false;
  // The hit test: a box of edge CollSize, collDistance in front of the
  // attacker, collHeight above its feet.
  float CollSize = 0;
  float collDistance = 0;
  float collHeight = 0;
  eng::Ref<eng::SceneObject> inflictor;
  // When in the attack the hit test runs, as a fraction of `duration`.
  float hitMoment = 0.3f;
  AttackType attackType = AttackType::Default;

  DamageObject() = default;
  DamageObject(int32_t damage_, eng::SceneObject* inflictor_) : damage(damage_), inflictor(inflictor_) {}

  static void reflect(eng::RecordBinder<DamageObject>& b);
};

// Whatever can take a hit: players, enemies, breakable objects.
class Damageable {
 public:
  virtual ~Damageable() = default;
  virtual void Hit(DamageObject DO) = 0;
};

// The first component on `o` that can take hits; null when none.
Damageable* findDamageable(const eng::SceneObject& o);

}  // namespace brawler
