// Enemy tactics and the wave system.

#include <cmath>
#include <string>

#include "brawler_fixture.h"
#include "packages/brawler/enemy_waves.h"

using namespace brawler;
using brawler_test::BrawlerTest;

namespace {

TEST_F(BrawlerTest, EachTacticKeepsItsDistanceFromThePlayer) {
  struct Case {
    ENEMYTACTIC tactic;
    float startX;
    float lo, hi;  // where it settles, as distance on x
  } cases[] = {
      {ENEMYTACTIC::ENGAGE, -6, 0.6f, 1.2f},
      {ENEMYTACTIC::KEEPCLOSEDISTANCE, -6, 1.5f, 2.5f},
      {ENEMYTACTIC::KEEPMEDIUMDISTANCE, -1.5f, 3.5f, 4.5f},  // backs off
      {ENEMYTACTIC::KEEPFARDISTANCE, -9, 5.5f, 6.5f},
      {ENEMYTACTIC::STANDSTILL, -3, 2.99f, 3.01f},
  };
  for (const Case& c : cases) {
    e.clearWorld();
    SetUp();
    PlayerCombat& p = player();
    p.object().getComponent<Health>()->currentHealth = 100000;
    EnemyAI& t = thug({c.startX, 0, 0.8f}, true);
    t.tactic = c.tactic;
    t.sightDistance = 20;
    seconds(6);
    const float d = std::fabs(t.object().position().x - p.object().position().x);
    EXPECT_GE(d, c.lo) << static_cast<int>(c.tactic);
    EXPECT_LE(d, c.hi) << static_cast<int>(c.tactic);
    if (c.tactic != ENEMYTACTIC::STANDSTILL) {
      EXPECT_NEAR(t.object().position().z, p.object().position().z, 0.4f) << "in line";
    }
    EXPECT_GT(t.object().forward().x, 0.f) << "from the -x side it faces the player at +x";
  }
}

TEST_F(BrawlerTest, AnEngagingEnemyAttacksAtItsInterval) {
  PlayerCombat& p = player();
  EnemyAI& t = thug({-1.0f, 0, 0}, true);
  t.attacks[0].knockDown = false;
  t.attackInterval = 1.0f;
  seconds(3.05f);
  // At about 0, 1, 2 and 3 s, each for 8.
  EXPECT_EQ(hp(p), 200 - 3 * 8);
}

TEST_F(BrawlerTest, WavesStartInTurnAndTheLastOneCompletesOnce) {
  int completions = 0;
  gameRules().levelComplete = [&](EnemyWaves&) -> eng::TimedRoutine {
    ++completions;
    co_return;
  };
  player();
  eng::SceneObject& root = e.createObject("Waves");
  auto& waves = root.addComponent<EnemyWaves>();
  for (int w = 0; w < 2; ++w) {
    EnemyWave wave;
    eng::SceneObject& area = e.createObject("Area" + std::to_string(w), &root);
    area.setPosition({-4.f - 10.f * w, 1, 0});
    auto& box = area.addComponent<eng::BoxCollider>();
    box.size = {10, 2, 8};
    box.isTrigger = true;
    wave.areaCollider = &box;
    for (int i = 0; i < 2; ++i) {
      EnemyAI& t = thug({-8.f - 10.f * w - i, 0, 0});
      t.object().setActive(w == 0);
      wave.enemies.emplace_back(&t.object());
    }
    waves.waves.push_back(wave);
  }
  e.runFrames(2);
  EXPECT_EQ(waves.currentWave, 0);
  float far = 0;
  ASSERT_TRUE(waves.blocksBeyond(far));
  EXPECT_FLOAT_EQ(far, -9);
  EXPECT_TRUE(waves.waves[0].enemies[0]->getComponent<EnemyAI>()->targetSpotted) << "woken";
  EXPECT_FALSE(waves.waves[1].enemies[0]->activeSelf());

  auto kill = [&](int w, int i) {
    waves.waves[w].enemies[i]->getComponent<Health>()->SubtractHealth(1000);
    e.runFrames(1);
  };
  kill(0, 0);
  EXPECT_EQ(waves.currentWave, 0);
  kill(0, 1);
  EXPECT_EQ(waves.currentWave, 1);
  EXPECT_TRUE(waves.waves[1].enemies[0]->activeInHierarchy());
  ASSERT_TRUE(waves.blocksBeyond(far));
  EXPECT_FLOAT_EQ(far, -19);
  kill(1, 0);
  kill(1, 1);
  seconds(1);
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(waves.allWavesCompleted);
  EXPECT_FALSE(waves.blocksBeyond(far));
}

TEST_F(BrawlerTest, ThePlayerWalksByScreenDirectionAndCannotPassALivingWavesArea) {
  PlayerCombat& p = player();
  auto& mv = *p.object().getComponent<PlayerMovement>();
  eng::SceneObject& root = e.createObject("Waves");
  auto& waves = root.addComponent<EnemyWaves>();
  EnemyWave wave;
  eng::SceneObject& area = e.createObject("Area", &root);
  area.setPosition({-3, 1, 0});
  auto& box = area.addComponent<eng::BoxCollider>();
  box.size = {4, 2, 8};
  box.isTrigger = true;
  wave.areaCollider = &box;
  EnemyAI& t = thug({-3, 0, 3});  // out of the way
  wave.enemies.emplace_back(&t.object());
  waves.waves.push_back(wave);
  e.runFrames(2);

  auto& in = eng::input().scripted();
  in.setDirection({0, 1});  // away from the camera: world -z
  seconds(0.5f);
  EXPECT_LT(p.object().position().z, -0.9f);
  in.setDirection({-1, 0});  // screen left: world +x, facing +x
  seconds(0.5f);
  EXPECT_GT(p.object().position().x, 1.5f);
  EXPECT_EQ(mv.currentDirection, DIRECTION::Left);
  EXPECT_GT(p.object().forward().x, 0.f);
  in.setDirection({1, 0});  // screen right: world -x, up to the area's far side at -5
  seconds(3);
  EXPECT_NEAR(p.object().position().x, -5, 0.1f);
  EXPECT_EQ(mv.currentDirection, DIRECTION::Right);
  t.object().getComponent<Health>()->SubtractHealth(1000);
  seconds(1);
  EXPECT_LT(p.object().position().x, -7);
  in.setDirection({0, 0});
  e.runFrames(2);
  EXPECT_EQ(st(p), UNITSTATE::IDLE);

  // A jump leaves the ground and lands.
  press("JUMP");
  e.runFrames(3);
  EXPECT_EQ(st(p), UNITSTATE::JUMPING);
  EXPECT_GT(p.object().position().y, 0.1f);
  seconds(2);
  EXPECT_EQ(st(p), UNITSTATE::IDLE);
  EXPECT_NEAR(p.object().position().y, 0, 0.05f);
}

}  // namespace

namespace {

TEST_F(BrawlerTest, ACrowdQueuesBehindTheOneInFrontAndWalksOnPastTheDowned) {
  PlayerCombat& p = player();
  p.object().getComponent<Health>()->currentHealth = 100000;
  EnemyAI& front = thug({-3, 0, 0}, true);
  EnemyAI& back = thug({-4.5f, 0, 0}, true);
  seconds(3);
  const float fx = front.object().position().x, bx = back.object().position().x;
  EXPECT_GE(-fx, 0.6f) << "the one in front is not shoved onto the player";
  EXPECT_LE(-fx, 1.2f);
  // Two capsules of radius 0.35 touch at 0.7: the one behind waits a quarter
  // metre short of it.
  EXPECT_GE(fx - bx, 0.9f);
  EXPECT_LE(fx - bx, 1.0f);
  EXPECT_EQ(st(back), UNITSTATE::IDLE);

  DamageObject blow;
  blow.damage = 1;
  blow.knockDown = true;
  blow.inflictor = &p.object();
  front.Hit(blow);
  e.runFrames(3);
  ASSERT_EQ(st(front), UNITSTATE::KNOCKDOWN);
  EXPECT_EQ(st(back), UNITSTATE::WALK) << "a downed ally holds no one back";
}

// A walker held back asks the ally that held it last time first: once that
// one has stepped aside, or is gone from the scene, the walk goes on.
TEST_F(BrawlerTest, AQueueMovesOnWhenTheOneInFrontStepsAsideOrIsRemoved) {
  PlayerCombat& p = player();
  p.object().getComponent<Health>()->currentHealth = 100000;
  for (const bool removed : {false, true}) {
    SCOPED_TRACE(removed ? "removed" : "stepped aside");
    EnemyAI& front = thug({-3, 0, 0}, true);
    EnemyAI& back = thug({-4.5f, 0, 0}, true);
    seconds(3);
    ASSERT_EQ(st(back), UNITSTATE::IDLE);
    const float held = back.object().position().x;
    if (removed) {
      e.remove(front.object());
    } else {
      // Still within reach on x, out of the way on z.
      front.enableAI = false;
      front.object().setPosition({held + 0.4f, 0, 2.5f});
    }
    e.runFrames(3);
    EXPECT_EQ(st(back), UNITSTATE::WALK);
    seconds(1);
    EXPECT_GT(back.object().position().x, held + 0.3f);
    e.remove(back.object());
    if (!removed) e.remove(front.object());
    e.runFrames(1);
  }
}

// The queue on both sides of the player (a walker's neighbours on x lie
// ahead of it on one side, behind it on the other), and for a walker that
// moved after the frame's snapshot of the crowd was taken.
TEST_F(BrawlerTest, ACrowdQueuesOnEitherSideAndAfterAMoveWithinTheFrame) {
  PlayerCombat& p = player();
  p.object().getComponent<Health>()->currentHealth = 100000;
  struct Pair {
    EnemyAI* front;
    EnemyAI* back;
  };
  Pair pairs[2];
  for (int i = 0; i < 2; ++i) {
    const float side = i == 0 ? -1.f : 1.f;
    pairs[i].front = &thug({side * 3, 0, 0}, true);
    pairs[i].back = &thug({side * 4.5f, 0, 0}, true);
  }
  seconds(3);
  for (const Pair& q : pairs) {
    const float gap = std::fabs(q.front->object().position().x - q.back->object().position().x);
    EXPECT_GE(gap, 0.9f);
    EXPECT_LE(gap, 1.0f);
    EXPECT_EQ(st(*q.back), UNITSTATE::IDLE);
  }
  // Between frames the snapshot is the last frame's: a walker put a little
  // nearer its ally is still held back.
  for (const Pair& q : pairs) {
    eng::Vec3 at = q.back->object().position();
    at.x += at.x < 0 ? 0.05f : -0.05f;
    q.back->object().setPosition(at);
    q.back->WalkTo(q.back->attackRange * 0.8f, 0);
    EXPECT_EQ(st(*q.back), UNITSTATE::IDLE);
    EXPECT_EQ(q.back->object().getComponent<eng::Rigidbody>()->velocity().x, 0);
  }
}

TEST_F(BrawlerTest, TheArenaLookupAnswersAsASceneWalkDoes) {
  EXPECT_EQ(arenaBounds(), nullptr);
  eng::SceneObject& hidden = e.createObject("Hidden");
  hidden.setActive(false);
  hidden.addComponent<ArenaBounds>();
  eng::SceneObject& first = e.createObject("First");
  auto& a = first.addComponent<ArenaBounds>();
  eng::SceneObject& second = e.createObject("Second");
  auto& b = second.addComponent<ArenaBounds>();
  EXPECT_EQ(arenaBounds(), &a) << "scene order decides among several";
  first.setActive(false);
  EXPECT_EQ(arenaBounds(), &b);
  b.setEnabled(false);
  EXPECT_EQ(arenaBounds(), &b) << "a disabled component on an active object is still found";
  e.remove(second);
  e.runFrames(1);
  EXPECT_EQ(arenaBounds(), nullptr);
  hidden.setActive(true);
  EXPECT_NE(arenaBounds(), nullptr) << "one created on activation is listed then";
}

// The lookup keeps its answer between frames: every change that can alter
// it must show at once, within a frame too.
TEST_F(BrawlerTest, TheArenaLookupFollowsChangesAtOnce) {
  eng::SceneObject& shelf = e.createObject("Shelf");
  eng::SceneObject& late = e.createObject("Late");
  auto& a = late.addComponent<ArenaBounds>();
  ASSERT_EQ(arenaBounds(), &a);
  auto& b = shelf.addComponent<ArenaBounds>();
  EXPECT_EQ(arenaBounds(), &b) << "one listed later but earlier in scene order";
  eng::SceneObject& off = e.createObject("Off");
  off.setActive(false);
  shelf.setParent(&off);
  EXPECT_EQ(arenaBounds(), &a) << "moved under an inactive parent";
  off.setActive(true);
  EXPECT_EQ(arenaBounds(), &a) << "its parent switched on: now after Late in scene order";
  late.setActive(false);
  EXPECT_EQ(arenaBounds(), &b);
  shelf.removeComponent(b);
  e.runFrames(1);
  EXPECT_EQ(arenaBounds(), nullptr) << "the found one removed, the other inactive";
  late.setActive(true);
  EXPECT_EQ(arenaBounds(), &a);
}

}  // namespace
