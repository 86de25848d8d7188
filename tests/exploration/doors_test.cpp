// Doors and house spawns: the manager's placement on each load and the
// doors' once-per-visit fade, return point and house kind.

#include <cmath>

#include "exploration_fixture.h"

namespace {

using exploration_test::ExplorationTest;
using DoorsTest = ExplorationTest;

eng::Vec3 near(eng::Vec3 v) {
  auto r = [](float x) { return std::round(x * 1e4f) / 1e4f; };
  return {r(v.x), r(v.y), r(v.z)};
}

TEST_F(DoorsTest, BootSurvivesAndPlacesThePlayerAtItsStartingReturnPoint) {
  boot();
  EXPECT_TRUE(e.find("__GameManager")->survivesLoads());
  EXPECT_EQ(player().position(), (eng::Vec3{1, 2, 3}));
  EXPECT_NEAR(player().eulerAngles().y, 90, 1e-3);
  EXPECT_FLOAT_EQ(music(), 0.7f);
  EXPECT_TRUE(e.find("__GameManager/MedSpawn")) << "the spawn points come along";
}

TEST_F(DoorsTest, EachLoadPlacesThePlayerByTheBuildIndexAndTheHouseKind) {
  struct Case {
    const char* scene;
    int houseType;  // HouseTypeTarget as scene data may hold it
    eng::Vec3 position;
    float yaw;
    float volume;
  };
  const Case cases[] = {
      {"World", 1, {1, 2, 3}, 90, 0.7f},   // the world: return point and rotation
      {"House", 0, {10, 1, 0}, 30, 0.3f},  // a house: the kind's spawn, rotation untouched
      {"House", 1, {20, 1, 0}, 30, 0.3f},    {"House", 2, {30, 1, 0}, 30, 0.3f},
      {"House", 7, {0, 1, 0}, 30, 0.3f},      // no such kind: nobody moves
      {"Elsewhere", 1, {0, 1, 0}, 30, 0.5f},  // any other scene: nothing
  };
  boot();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scene) + " kind " + std::to_string(c.houseType));
    manager().HouseTypeTarget = static_cast<HouseTypesEnum>(c.houseType);
    e.find("__GameManager")->getComponent<eng::AudioSource>()->setVolume(0.5f);
    ASSERT_TRUE(e.loadSceneNow(c.scene).ok);
    EXPECT_EQ(near(player().position()), c.position);
    EXPECT_NEAR(player().eulerAngles().y, c.yaw, 1e-3);
    EXPECT_FLOAT_EQ(music(), c.volume);
  }
}

TEST_F(DoorsTest, AWorldDoorRecordsTheReturnPointTwoUnitsInFrontAndLoadsItsTargetOneSecondLater) {
  struct Case {
    const char* name;
    eng::Vec3 euler;
    eng::Vec3 expect;  // door at (5, 1, 20); the player enters at height 1.4
  };
  const Case cases[] = {
      {"facing south", {0, 180, 0}, {5, 1.4f, 18}},
      {"facing east", {0, 90, 0}, {7, 1.4f, 20}},
      {"facing north-west", {0, -45, 0}, {5 - std::sqrt(2.f), 1.4f, 20 + std::sqrt(2.f)}},
      // Tilted: only the forward's x and z count, not renormalised.
      {"tilted down 60", {60, 0, 0}, {5, 1.4f, 21}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    e.clearWorld();
    boot();
    Door_SceneChange& d = door("HouseDoor");
    d.object().setEulerAngles(c.euler);
    player().setPosition({5, 1.4f, 17});
    d.zoneEntered(playerCollider());
    GameManager& gm = manager();
    EXPECT_NEAR(gm.LastDoor.x, c.expect.x, 1e-4);
    EXPECT_NEAR(gm.LastDoor.y, c.expect.y, 1e-4);
    EXPECT_NEAR(gm.LastDoor.z, c.expect.z, 1e-4);
    EXPECT_NEAR(eng::Quat::angle(gm.PlayerRotation, d.object().rotation()), 0, 1e-3);
    EXPECT_EQ(gm.HouseTypeTarget, HouseTypesEnum::MedHouse);
    EXPECT_EQ(fades(), 1);

    // The load follows one second of scaled time later, at any time scale.
    e.time().setTimeScale(0.5f);
    const double from = e.time().timePrecise();
    while (e.activeSceneIndex() == 1) {
      ASSERT_LT(e.time().timePrecise() - from, 1.1);
      e.frame();
    }
    EXPECT_GE(e.time().timePrecise() - from, 0.999);
    EXPECT_EQ(e.activeSceneName(), "House");
    EXPECT_EQ(player().position(), (eng::Vec3{20, 1, 0})) << "the medium spawn";
    e.time().setTimeScale(1);
  }
}

TEST_F(DoorsTest, ADoorFiresOnlyForThePlayerAndOncePerVisit) {
  boot();
  Door_SceneChange& d = door("HouseDoor");
  eng::Collider& rock = *e.find("Rock")->getComponent<eng::Collider>();
  d.zoneEntered(rock);
  e.runFrames(90);
  EXPECT_EQ(fades(), 0);
  EXPECT_EQ(e.activeSceneName(), "World");
  EXPECT_EQ(manager().LastDoor, (eng::Vec3{1, 2, 3}));

  d.zoneEntered(playerCollider());
  e.runFrames(30);
  d.zoneEntered(playerCollider());
  door("PlainDoor").zoneEntered(playerCollider());  // another door is armed of its own
  EXPECT_EQ(fades(), 2);
  e.runFrames(40);
  EXPECT_EQ(e.activeSceneName(), "House");

  // Back in the world the doors are new and armed again.
  ASSERT_TRUE(e.loadSceneNow("World").ok);
  e.frame();
  door("HouseDoor").zoneEntered(playerCollider());
  EXPECT_EQ(fades(), 1);
}

TEST_F(DoorsTest, OnlyADoorTaggedHouseSetsTheHouseKindAndDoorsOutsideTheWorldRecordNothing) {
  boot();
  manager().HouseTypeTarget = HouseTypesEnum::BigHouse;
  door("PlainDoor").zoneEntered(playerCollider());
  EXPECT_EQ(manager().HouseTypeTarget, HouseTypesEnum::BigHouse);
  EXPECT_EQ(near(manager().LastDoor), (eng::Vec3{-5, 2, 22})) << "the return point is still recorded";
  e.runFrames(61);
  ASSERT_EQ(e.activeSceneName(), "House");
  EXPECT_EQ(player().position(), (eng::Vec3{10, 1, 0})) << "the big spawn, as before";

  // Leaving the house: recorded nothing, loads the world, where the player
  // comes back in front of the door it entered by.
  e.frame();
  door("ExitDoor").zoneEntered(playerCollider());
  EXPECT_EQ(near(manager().LastDoor), (eng::Vec3{-5, 2, 22}));
  e.runFrames(61);
  ASSERT_EQ(e.activeSceneName(), "World");
  EXPECT_EQ(near(player().position()), (eng::Vec3{-5, 2, 22}));
  EXPECT_FLOAT_EQ(music(), 0.7f);
}

TEST_F(DoorsTest, BootingAgainReplacesTheManagerThatSurvivedTheLastVisit) {
  boot();
  manager().LastDoor = {9, 9, 9};
  ASSERT_TRUE(e.loadSceneNow("Boot").ok);
  e.runFrames(2);
  EXPECT_EQ(e.findComponents<GameManager>().size(), 1u);
  EXPECT_EQ(manager().LastDoor, (eng::Vec3{1, 2, 3}));
  EXPECT_EQ(player().position(), (eng::Vec3{1, 2, 3}));
}

}  // namespace
