// Attacks on the real physics: reach, combos, defence, knock-downs, ground
// attacks, death, and weapons.

#include <string>
#include <vector>

#include "brawler_fixture.h"
#include "engine/audio/audio.h"
#include "packages/brawler/projectile.h"
#include "packages/brawler/weapon.h"

using namespace brawler;
using brawler_test::BrawlerTest;

namespace {

TEST_F(BrawlerTest, APunchHitsWhatIsInReachInFrontAndNothingElse) {
  // The first punch reaches 0.7 in front with a box of 0.9: about 0.25..1.15
  // plus the enemy's capsule radius of 0.35.
  struct Case {
    float enemyX;
    bool hit;
  } cases[] = {{-1.0f, true}, {-1.4f, true}, {-1.7f, false}, {-3.0f, false}, {+1.0f, false} /* behind */};
  for (const Case& c : cases) {
    e.clearWorld();
    SetUp();
    PlayerCombat& p = player();
    EnemyAI& t = thug({c.enemyX, 0, 0});
    const int before = hp(t);
    e.runFrames(2);
    press("PUNCH");
    seconds(0.5f);
    EXPECT_EQ(hp(t) < before, c.hit) << "enemy at x " << c.enemyX;
    EXPECT_EQ(st(p), UNITSTATE::IDLE);
  }
}

TEST_F(BrawlerTest, PunchesChainIntoACombowhichStartsAgainAfterItsResetTime) {
  PlayerCombat& p = player();
  EnemyAI& t = thug({-1.1f, 0, 0});
  t.knockBackSpeed = 0;
  t.object().getComponent<Health>()->currentHealth = 1000;
  e.runFrames(2);
  std::vector<int> damage;
  auto punch = [&](float wait) {
    const int before = hp(t);
    press("PUNCH");
    seconds(wait);
    damage.push_back(before - hp(t));
  };
  punch(0.4f);    // first of the chain: 14
  punch(0.4f);    // second: 14
  punch(1.2f);    // third, a knock-down: 20
  seconds(2.5f);  // up again, and the chain has timed out
  punch(0.4f);
  EXPECT_EQ(damage, (std::vector<int>{14, 14, 20, 14}));
  EXPECT_EQ(p.comboIndex, 1);
}

TEST_F(BrawlerTest, DefendingBlocksHitsUnlessTheyOverrideTheDefence) {
  PlayerCombat& p = player();
  EnemyAI& t = thug({-1.1f, 0, 0});
  e.runFrames(2);
  DamageObject hit(10, &t.object());
  press("DEFEND");
  e.runFrames(2);
  ASSERT_EQ(st(p), UNITSTATE::DEFEND);
  p.Hit(hit);
  EXPECT_EQ(hp(p), 200);
  EXPECT_EQ(eng::audio().playCount("Defend"), 1);
  hit.DefenceOverride = true;
  p.Hit(hit);
  EXPECT_EQ(hp(p), 190);
  EXPECT_EQ(st(p), UNITSTATE::HIT);
  seconds(0.5f);
  EXPECT_EQ(st(p), UNITSTATE::IDLE);
}

TEST_F(BrawlerTest, AKnockDownGroundsTheTargetWhichOnlyGroundAttacksReachThenItStandsUp) {
  PlayerCombat& p = player();
  EnemyAI& t = thug({-1.0f, 0, 0});
  t.knockBackSpeed = 0;  // stay in reach
  t.object().getComponent<Health>()->currentHealth = 1000;
  e.runFrames(2);
  std::string trace;
  auto note = [&] {
    trace += *eng::typeOf<UNITSTATE>().get(&t.object().getComponent<UnitState>()->currentState).as<std::string>() + " ";
  };
  DamageObject kd(5, &p.object());
  kd.knockDown = true;
  t.Hit(kd);
  note();
  seconds(0.7f);
  note();
  // Lying there: a punch misses, a ground punch lands.
  const int lying = hp(t);
  p.PunchCombo[0].CollSize = 0.9f;
  press("PUNCH");  // with a grounded enemy ahead this is a ground punch
  seconds(0.5f);
  EXPECT_LT(hp(t), lying);
  EXPECT_EQ(st(p), UNITSTATE::IDLE);
  const int afterGround = hp(t);
  ASSERT_EQ(dealHit(p.object(), facingX(p.object()), p.PunchCombo[0], p.hitLayers), 0) << "standing attacks miss";
  EXPECT_EQ(hp(t), afterGround);
  note();
  seconds(0.6f);
  note();
  seconds(0.6f);
  note();
  EXPECT_EQ(trace, "KNOCKDOWN KNOCKDOWNGROUNDED KNOCKDOWNGROUNDED STANDUP IDLE ");
}

TEST_F(BrawlerTest, HealthAtZeroSendsTheDeathHandlingOnceAndADeadEnemyIsRemovedSoon) {
  std::string deaths;
  gameRules().playerDied = [&](PlayerMovement&) { deaths += "player "; };
  gameRules().gameOver = [&](PlayerCombat&) -> eng::TimedRoutine {
    deaths += "gameover ";
    co_return;
  };
  PlayerCombat& p = player();
  EnemyAI& t = thug({-1.1f, 0, 0}, true);
  e.runFrames(2);
  DamageObject big(500, &t.object());
  p.Hit(big);
  p.Hit(big);
  p.object().getComponent<Health>()->SubtractHealth(5);
  EXPECT_EQ(deaths, "player gameover ");
  EXPECT_TRUE(p.object().getComponent<PlayerMovement>()->isDead);
  EXPECT_EQ(st(p), UNITSTATE::DEATH);
  EXPECT_EQ(eng::audio().playCount("Death"), 1);
  EXPECT_FALSE(t.target) << "the enemies were told";

  eng::Ref<eng::SceneObject> enemy(&t.object());
  t.Hit(DamageObject(100, &p.object()));
  EXPECT_EQ(st(*enemy->getComponent<EnemyAI>()), UNITSTATE::DEATH);
  seconds(1.9f);
  EXPECT_TRUE(enemy);
  seconds(1.0f);
  EXPECT_FALSE(enemy) << "removed within 3 s";
}

TEST_F(BrawlerTest, WeaponsArePickedUpByPunchingNearThemWearOutAndTheGunShoots) {
  int equipped = 0;
  gameRules().weaponEquipped = [&](PlayerCombat&, Weapon& w) {
    ++equipped;
    w.timesToUse += 1;  // the game's bonus
  };
  PlayerCombat& p = player();
  make("Fighting/Weapons/BatItem", {0.5f, 0, 0.3f});
  EnemyAI& t = thug({-1.3f, 0, 0});
  t.knockBackSpeed = 0;
  t.object().getComponent<Health>()->currentHealth = 1000;
  e.runFrames(2);
  press("PUNCH");
  seconds(0.5f);
  ASSERT_TRUE(p.hasWeapon);
  EXPECT_EQ(equipped, 1);
  EXPECT_EQ(p.currentWeapon.timesToUse, 4);
  ASSERT_TRUE(p.currentWeapon.playerHandObject);
  EXPECT_EQ(p.currentWeapon.playerHandObject->name(), "BaseballBat_HandWeapon");
  EXPECT_EQ(p.currentWeapon.playerHandObject->parent(), p.weaponBone.get());
  EXPECT_EQ(p.currentWeapon.damageObject.inflictor.get(), &p.object());
  EXPECT_EQ(e.findComponents<WeaponPickup>().size(), 0u);

  // The bat wears out per hit: a swing at nothing costs nothing.
  for (int i = 0; i < 4; ++i) {
    press("WEAPONATTACK");
    seconds(2.5f);  // the bat knocks down: wait until the thug is up
  }
  EXPECT_FALSE(p.hasWeapon);
  EXPECT_FALSE(p.currentWeapon.playerHandObject);
  EXPECT_EQ(eng::audio().playCount("WeaponBreak"), 1);

  // A gun fires a projectile the way the player faces.
  t.object().setPosition({-5, 0, 0});
  make("Fighting/Weapons/GunItem", {0, 0, 0});
  e.runFrames(1);
  press("PUNCH");
  seconds(0.5f);
  ASSERT_TRUE(p.hasWeapon);
  press("WEAPONATTACK");
  seconds(0.3f);
  auto shots = e.findComponents<Projectile>();
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(shots[0]->direction, DIRECTION::Right);
  EXPECT_EQ(shots[0]->damage.damage, p.currentWeapon.damageObject.damage);
  const int before = hp(t);
  seconds(0.5f);
  EXPECT_LT(hp(t), before);
  EXPECT_EQ(e.findComponents<Projectile>().size(), 0u) << "removed on its hit";
  EXPECT_GE(eng::log().count("plaaaaaaaaaaaa"), 1);
}

}  // namespace

TEST_F(BrawlerTest, AUnitsPartsFollowTheirRemovalAndReplacement) {
  // A unit keeps its parts between frames; taking one away or putting a new
  // one in must show at once, as its handles would.
  EnemyAI& foe = thug({3, 0, 0});
  eng::SceneObject& o = foe.object();
  seconds(0.1f);
  o.getComponent<UnitState>()->SetState(UNITSTATE::HIT);
  EXPECT_EQ(foe.state(), UNITSTATE::HIT);
  EXPECT_FALSE(foe.isDead());

  o.removeComponent(*o.getComponent<UnitState>());
  seconds(0.1f);
  EXPECT_EQ(o.getComponent<UnitState>(), nullptr);
  EXPECT_EQ(foe.state(), UNITSTATE::IDLE);  // no state: a unit stands
  foe.setState(UNITSTATE::WALK);            // and setting one is a no-op
  EXPECT_EQ(foe.state(), UNITSTATE::IDLE);

  o.removeComponent(*o.getComponent<Health>());
  seconds(0.1f);
  EXPECT_TRUE(foe.isDead());  // without health a unit counts as dead

  // A new state component is not the unit's own part (its handle named the
  // removed one), so the unit still reads none.
  o.addComponent<UnitState>().SetState(UNITSTATE::HIT);
  seconds(0.1f);
  EXPECT_EQ(foe.state(), UNITSTATE::IDLE);
}
