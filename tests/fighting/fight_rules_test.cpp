// The game's rules inside the fighting framework: completion, failure,
// weapon bonus, clan members, breakables, the level-end screen, diamonds
// and projectiles.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "driving/recording_store.h"
#include "engine/audio/audio.h"
#include "engine/core/random.h"
#include "engine/data/internal/scene_builder.h"
#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "fighting/breakable_object.h"
#include "fighting/fight_rules.h"
#include "fighting/game_over_scrn.h"
#include "fighting/pickups.h"
#include "fighting/ui_manager.h"
#include "modules/modules.h"
#include "packages/brawler/input_manager.h"
#include "packages/brawler/projectile.h"

using namespace brawler;

namespace {

class FightRulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game::registerModules();
    // Static fields outlive a test's engine, so they are reset before and after each test to keep
    // one from seeing another's values.
    eng::classes().resetStatics();
    eng::log().clear();
    game::installModules(e);
    e.setStore(std::make_unique<driving_test::RecordingStore>(writes));
    e.spawn(*eng::resources().getTemplate("AudioPlayer"), {}, eng::Quat::identity());
  }
  void TearDown() override { eng::classes().resetStatics(); }
  eng::SaveStore& store() { return e.store(); }
  // Adding a half rounds to the nearest frame, so a product just under a whole number doesn't lose
  // one; 3.2 s gives 192 frames.
  void seconds(float s) { e.runFrames(static_cast<int>(s * 60 + 0.5f)); }
  UIManager& ui() {
    e.spawn(*eng::resources().getTemplate("UI"), {}, eng::Quat::identity());
    UIManager* m = UIManager::instance();
    // EXPECT and not ASSERT, because ASSERT returns without a value and this method has to return
    // a reference.
    EXPECT_NE(m, nullptr);
    return *m;
  }
  bool shown(const std::string& screen) { return e.find("UI/" + screen) != nullptr; }

  // Declared before the engine, so it is destroyed after it; the engine's store writes into this
  // list.
  std::vector<std::string> writes;
  eng::Engine e;
};

TEST_F(FightRulesTest, CompletionPaysInOrderBeforeAnyFadeThenShowsLevelComplete) {
  UIManager& m = ui();
  store().setInt("currentlevel", 2);
  store().setInt("coins", 40);
  writes.clear();
  auto& host = e.createObject("Waves").addComponent<EnemyWaves>();
  host.activateSlowMotionOnLastHit = false;
  e.createObject("Player").setTag("Player");
  // The routine runs up to its first wait inside this call. No frame passes before the writes are
  // compared, so the rewards can't depend on the fade.
  host.startRoutine(fighting::levelComplete(&host));
  // From level 2 and 40 coins come level 3 and 40 + 100 = 140 coins. The score and the three hit
  // counters were not set and count from 0.
  EXPECT_EQ(writes, (std::vector<std::string>{"currentlevel=3", "selectedlevel=3", "levelfailed=0", "score=10",
                                              "coins=140", "gunhit=1", "rodhit=1", "knifehit=1"}));
  EXPECT_FALSE(m.UI_fader->image->isEnabled() && m.UI_fader->image->color.a > 0.5f) << "no fade yet";
  seconds(1.5f);
  EXPECT_GT(m.UI_fader->image->color.a, 0.1f) << "fading out";
  EXPECT_FALSE(shown("LevelComplete"));
  // 3.1 s have passed since completion; by now the player object is removed and the HUD has given
  // way to the new screen.
  seconds(1.6f);
  EXPECT_EQ(e.findWithTag("Player"), nullptr);
  EXPECT_TRUE(shown("LevelComplete"));
  EXPECT_FALSE(shown("HUD"));
}

TEST_F(FightRulesTest, ThePlayersDeathRecordsTheDefeatAndGameOverFollows) {
  ui();
  auto& p = *e.spawn(*eng::resources().getTemplate("Fighting/Fighters/DefaultFighter"), {}, eng::Quat::identity());
  // One frame lets the fighter's components start before it is hit.
  e.runFrames(1);
  writes.clear();
  p.getComponent<Health>()->SubtractHealth(10000);
  // No frame has run since the hit, so the defeat is recorded within SubtractHealth itself.
  EXPECT_EQ(writes, (std::vector<std::string>{"levelfailed=1"}));
  EXPECT_EQ(eng::audio().playCount("Death"), 1);
  // The screen must come between 3.2 and 3.4 s after the death.
  seconds(3.2f);
  EXPECT_FALSE(shown("GameOver"));
  seconds(0.2f);
  EXPECT_TRUE(shown("GameOver"));
}

TEST_F(FightRulesTest, EquippingAddsTheStoredUsesOfExactlyNamedKindsOnly) {
  // Three different counts, so that a mixed-up key would show: 3 + 7 = 10 for the bat, 3 + 2 = 5
  // for the knife, 3 + 5 = 8 for the gun.
  store().setInt("rodhit", 7);
  store().setInt("knifehit", 2);
  store().setInt("gunhit", 5);
  struct Case {
    const char* hand;
    int uses;
    const char* line;
  } cases[] = {
      {"Fighting/Weapons/BaseballBat_HandWeapon", 10, "rodddddddddd"},
      {"Fighting/Weapons/KnifeHandWeapon", 5, "knifeeeeeeeeeeee"},
      {"Fighting/Weapons/GunHandWeapon", 8, "gunnnnnnnnnnnn"},
  };
  for (const Case& c : cases) {
    eng::log().clear();
    Weapon w;
    w.timesToUse = 3;
    w.playerHandPrefab = eng::resources().getTemplate(c.hand);
    fighting::equipBonus(w);
    EXPECT_EQ(w.timesToUse, c.uses) << c.hand;
    EXPECT_EQ(eng::log().count(c.line), 1) << c.hand;
  }
  // A near name gets nothing: the kind is told by the exact root name.
  for (const char* name : {"BaseballBat_HandWeapon1", "knifehandweapon", "GunHand"}) {
    // The near names are an added character, a different case and a shortened form. Each is
    // written as a small template file, because the rule reads the name of the template's root
    // object.
    const std::string file = ::testing::TempDir() + "/" + name + ".json";
    std::ofstream(file) << R"({"object": {"name": ")" << name << R"("}})";
    std::string err;
    Weapon w;
    w.timesToUse = 3;
    w.playerHandPrefab = eng::SceneBuilder::loadTemplate(name, file, err);
    ASSERT_TRUE(w.playerHandPrefab) << err;
    fighting::equipBonus(w);
    EXPECT_EQ(w.timesToUse, 3) << name;
  }
  EXPECT_EQ(store().getInt("rodhit"), 7) << "nothing is written";
}

TEST_F(FightRulesTest, BreakablesReleaseByLevelAndChanceAndTurnTheirDebris) {
  eng::installPhysics(e);
  auto& attacker = e.createObject("Attacker");
  attacker.setPosition({-3, 0, 0});
  // The clan member comes out when `value` equals the current level: 2 and 2 or 0 and 0 release
  // it, 2 and 3 or 0 and 1 don't. The bomb depends on the chance alone: 0 gives none, 100 gives
  // one.
  struct Case {
    int value, currentlevel;
    float chance;
    uint32_t seed;
    bool clan, bomb;
  } cases[] = {
      {2, 2, 0, 1, true, false},
      {2, 3, 0, 1, false, false},
      {0, 0, 100, 1, true, true},
      {0, 1, 100, 7, false, true},
  };
  for (const Case& c : cases) {
    store().setInt("currentlevel", c.currentlevel);
    auto& o = e.createObject("Box");
    o.setPosition({0, 0, 0});
    auto& b = o.addComponent<BreakableObject>();
    b.clan = eng::resources().getTemplate("Fighting/ClanMember");
    b.bomb = eng::resources().getTemplate("Fighting/Props/Bomb");
    b.destroyedGO = eng::resources().getTemplate("Fighting/Props/Debris");
    b.orientToImpactDir = true;
    b.spawnChance = c.chance;
    b.value = c.value;
    b.destroyOnHit = true;
    e.runFrames(1);
    // The test sets no layer; the component puts its object on layer 9 when it starts.
    EXPECT_EQ(o.layer(), 9);
    eng::audio().clearPlays();
    b.Hit(DamageObject(1, &attacker));
    EXPECT_EQ(e.findWithTag("clanmember") != nullptr, c.clan) << c.value << " " << c.currentlevel;
    EXPECT_EQ(e.find("Bomb") != nullptr, c.bomb);
    EXPECT_EQ(eng::audio().playCount("bomb"), c.bomb ? 1 : 0);
    eng::SceneObject* debris = e.find("Debris");
    // ASSERT ends the test here on a null, as the next line dereferences the pointer.
    ASSERT_NE(debris, nullptr);
    EXPECT_NEAR(debris->forward().z, -1, 1e-4f) << "the attacker stands on the -x side";
    if (eng::SceneObject* cm = e.findWithTag("clanmember")) {
      // Read before another frame runs, so gravity has not yet taken anything off the upward 8.
      EXPECT_NEAR(cm->getComponent<eng::Rigidbody>()->velocity().y, 8, 1e-3f);
    }
    e.runFrames(1);
    EXPECT_EQ(e.find("Box"), nullptr) << "removed on hit";
    // What is left of one case would be found by the next. A frame runs after each removal so that
    // find() doesn't return the same object again.
    for (const char* n : {"Debris", "Bomb", "ClanMember"})
      while (eng::SceneObject* x = e.find(n)) {
        e.remove(*x);
        e.runFrames(1);
      }
  }
  // A chance of 50 releases on a draw of 0..49: over many draws, about half.
  auto& o = e.createObject("Half");
  auto& b = o.addComponent<BreakableObject>();
  b.bomb = eng::resources().getTemplate("Fighting/Props/Bomb");
  b.spawnChance = 50;
  eng::audio().clearPlays();
  // No frame runs between the hits, so one box takes all 200.
  for (int i = 0; i < 200; ++i) b.Hit(DamageObject(1, nullptr));
  const int bombs = eng::audio().playCount("bomb");
  // 100 bombs are expected with a standard deviation of about 7 (the root of 200 * 0.5 * 0.5), so
  // a margin of 30 is more than four deviations.
  EXPECT_GT(bombs, 70);
  EXPECT_LT(bombs, 130);
}

TEST_F(FightRulesTest, TheEndScreenFillsItsLabelsAndRestartsOnceOnPunchOrKick) {
  const std::string dir = ::testing::TempDir() + "/fight_rules_scenes";
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/Game.json") << R"({"objects": [{"name": "Marker"}]})";
  e.setSceneFolder(dir);
  ASSERT_TRUE(e.loadSceneNow("Game").ok);
  // The reference goes empty when its object is destroyed. That tells a reload from no reload,
  // since the reloaded scene has a new object of the same name.
  eng::Ref<eng::SceneObject> marker(e.find("Marker"));
  // Loading the scene replaced the world that SetUp filled, so the audio player is spawned again.
  e.spawn(*eng::resources().getTemplate("AudioPlayer"), {}, eng::Quat::identity());
  e.createObject("InputManager").addComponent<InputManager>();
  UIManager& m = ui();
  store().setInt("coins", 250);
  store().setInt("gunhit", 3);
  store().setInt("currentlevel", 3);
  store().setInt("selectedlevel", 3);
  m.ShowMenu("GameOver");
  auto* s = e.find("UI/GameOver")->getComponent<GameOverScrn>();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->coins->text, "250");
  EXPECT_EQ(s->gun->text, "3");
  for (auto* l : {s->china.get(), s->brazil.get(), s->pak.get(), s->india.get(), s->german.get()})
    EXPECT_TRUE(l->text == "0" || l->text == "1");

  auto& in = eng::input().scripted();
  // None of these three actions may restart the level.
  for (const char* a : {"DEFEND", "JUMP", "WEAPONATTACK"}) in.pressAction(a);
  e.runFrames(3);
  EXPECT_EQ(eng::audio().playCount("ButtonStart"), 0);
  in.pressAction("PUNCH");
  e.runFrames(10);
  in.pressAction("KICK");
  e.runFrames(10);
  s->RestartcurrentLevel();
  EXPECT_EQ(eng::audio().playCount("ButtonStart"), 1) << "one restart";
  EXPECT_EQ(store().getInt("selectedlevel"), 3) << "the replay was refused";
  EXPECT_FALSE(e.loadPending());
  // The reload comes a second after the punch, not before.
  e.runFrames(38);
  // 10 + 10 + 38 = 58 frames have run since the punch, two short of a second; the 3 more below
  // make 61.
  EXPECT_TRUE(marker);
  e.runFrames(3);
  EXPECT_FALSE(marker) << "the fighting scene reloaded";
  EXPECT_NE(e.find("Marker"), nullptr);
}

TEST_F(FightRulesTest, ADiamondIsCollectedOnlyStrictlyInsideItsRange) {
  // The range is 1 and the comparison is strict: a player at exactly 1.0 doesn't collect the
  // diamond, one at 0.999 does.
  struct Case {
    float distance;
    bool taken;
  } cases[] = {{1.0f, false}, {0.999f, true}, {0.2f, true}, {3, false}};
  for (const Case& c : cases) {
    auto& p = e.createObject("P");
    p.setTag("Player");
    p.setPosition({c.distance, 0, 0});
    auto& d = e.createObject("Diamond").addComponent<daimondpickup>();
    d.pickupSFX = "Diamond";
    eng::Ref<eng::SceneObject> gem(&d.object());
    // The count stays in the store from case to case, so the difference is checked and not the
    // total.
    const int before = store().getInt("diamond");
    e.runFrames(2);
    EXPECT_EQ(store().getInt("diamond") - before, c.taken ? 1 : 0) << c.distance;
    EXPECT_EQ(!gem, c.taken);
    e.remove(p);
    if (gem) e.remove(*gem);
    e.runFrames(1);
  }
  // A player gone since the diamond started is skipped.
  auto& p = e.createObject("P");
  p.setTag("Player");
  e.createObject("Diamond").addComponent<daimondpickup>().object().setPosition({5, 0, 0});
  e.runFrames(1);
  // The diamond had a frame to find this player; the frames after the removal must cope with it
  // being gone.
  e.remove(p);
  e.runFrames(2);
  EXPECT_NE(e.find("Diamond"), nullptr);
}

TEST_F(FightRulesTest, ProjectilesFlyByTheirDirectionAndHitOnlyPlayersAndEnemies) {
  eng::installPhysics(e);
  // The four directions all move the shot along x: Left is +10, Right is -10, and Up and Down go
  // twice as fast. The value 0 is none of them and leaves it at rest.
  struct Case {
    DIRECTION dir;
    float vx;
  } cases[] = {{DIRECTION::Left, 10},
               {DIRECTION::Right, -10},
               {DIRECTION::Up, 20},
               {DIRECTION::Down, -20},
               {static_cast<DIRECTION>(0), 0}};
  for (const Case& c : cases) {
    auto& o = e.createObject("Shot");
    auto& rb = o.addComponent<eng::Rigidbody>();
    // Without this, gravity would give the shot a y speed, and the check for exactly 0 would fail.
    rb.useGravity = false;
    o.addComponent<eng::SphereCollider>();
    auto& p = o.addComponent<Projectile>();
    p.direction = c.dir;
    e.runFrames(1);
    EXPECT_NEAR(rb.velocity().x, c.vx, 1e-4f);
    EXPECT_EQ(rb.velocity().y, 0);
    EXPECT_TRUE(o.getComponent<eng::SphereCollider>()->isTrigger);
    e.remove(o);
    e.runFrames(1);
  }
  // A wall passes it through; an enemy is hit; a tagged object that cannot
  // be hit leaves it flying.
  auto shot = [&](eng::Vec3 at) -> Projectile& {
    auto& o = e.createObject("Shot");
    o.setPosition(at);
    o.addComponent<eng::Rigidbody>().useGravity = false;
    o.addComponent<eng::SphereCollider>().radius = 0.1f;
    auto& p = o.addComponent<Projectile>();
    p.direction = DIRECTION::Right;
    p.destroyOnHit = true;
    p.damage.damage = 7;
    // The lambda's return type is spelled out as a reference; a deduced one would return a copy
    // and not the component in the world.
    return p;
  };
  auto& wall = e.createObject("Wall");
  wall.setPosition({-1, 0, 0});
  wall.addComponent<eng::BoxCollider>();
  // The shot flies at 10 units a second towards -x, so it passes the wall at -1 and covers the 3
  // units to the enemy in about 0.3 s, within the half second run below.
  auto& enemy = *e.spawn(*eng::resources().getTemplate("Fighting/Enemies/Thug"), {-3, -0.9f, 0}, eng::Quat::identity());
  // With its AI on, the enemy could walk out of the line of fire.
  enemy.getComponent<EnemyAI>()->enableAI = false;
  auto& s1 = shot({0, 0, 0});
  eng::Ref<eng::SceneObject> first(&s1.object());
  seconds(0.5f);
  // The shot's damage of 7 off a health of 40.
  EXPECT_EQ(enemy.getComponent<Health>()->currentHealth, 33);
  EXPECT_FALSE(first) << "removed after its hit, having passed the wall";
  EXPECT_EQ(eng::log().count("plaaaaaaaaaaaa"), 1);

  // Tagged as a player but given no Health, so the tag matches and there is nothing to damage.
  auto& dummy = e.createObject("Dummy");
  dummy.setTag("Player");
  dummy.setPosition({10, 0, 0});
  dummy.addComponent<eng::BoxCollider>();
  auto& s2 = shot({11, 0, 0});
  eng::Ref<eng::SceneObject> second(&s2.object());
  // In 0.3 s the shot covers 3 units, from x = 11 to about 8, and so is well past the dummy at 10.
  seconds(0.3f);
  EXPECT_TRUE(second) << "nothing to hit on the dummy: it flies on";
  EXPECT_EQ(eng::log().count("plaaaaaaaaaaaa"), 2);
}

TEST_F(FightRulesTest, ClanMembersFollowWithoutAttacking) {
  eng::installPhysics(e);
  auto& floor = e.createObject("Ground");
  floor.setPosition({0, -0.5f, 0});
  floor.addComponent<eng::BoxCollider>().size = {100, 1, 20};
  auto& p = *e.spawn(*eng::resources().getTemplate("Fighting/Fighters/DefaultFighter"), {}, eng::Quat::identity());
  auto& c = *e.spawn(*eng::resources().getTemplate("Fighting/ClanMember"), {-8, 0, 0}, eng::Quat::identity());
  auto* ai = c.getComponent<EnemyAI>();
  // An attack of 50 would show up clearly in the player's health, so full health at the end proves
  // that none was made.
  ai->attacks.push_back(DamageObject(50, &c));  // never used
  ai->tactic = ENEMYTACTIC::ENGAGE;
  seconds(5);
  // From 8 units away it has walked up to its attack range and stopped there; the idle state below
  // confirms that it stands still.
  EXPECT_NEAR(std::fabs(c.position().x - p.position().x), ai->attackRange, 0.3f);
  EXPECT_EQ(p.getComponent<Health>()->currentHealth, p.getComponent<Health>()->maxHealth);
  EXPECT_EQ(c.getComponent<UnitState>()->currentState, UNITSTATE::IDLE);
}

}  // namespace
