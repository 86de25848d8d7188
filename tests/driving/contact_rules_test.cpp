/*
 * Calls a vehicle's contact and zone handlers directly, without physics, to check how tags decide
 * damage, the end of a run, checkpoints and cave effects. The fixture builds a whole run and
 * starts it with one frame, and the first vehicle, the active one, takes the contacts. An ending
 * shows only after a further frame, once the results scene has loaded, and the outcome is then
 * read from the store. The last two tests cover parking markers and obstacle twins, which do their
 * work at their own start.
 */
#include <gtest/gtest.h>

#include "driving/driving_fixture.h"
#include "driving/level_parkings.h"
#include "driving/obstacles_main_cs.h"
#include "engine/physics/physics.h"

using namespace driving_test;

namespace {

class ContactRulesTest : public DrivingTest {
 protected:
  void SetUp() override {
    DrivingTest::SetUp();
    buildRun();
    // Starts the components; this frame also counts against the run's time.
    e.frame();
    car = cars[0];
  }
  eng::SceneObject& thing(const std::string& tag) {
    eng::SceneObject& o = e.createObject(tag);
    o.setTag(tag);
    return o;
  }
  eng::Collider& zone(const std::string& tag) {
    auto& c = thing(tag).addComponent<eng::BoxCollider>();
    c.isTrigger = true;
    return c;
  }
  // The run's outcome once the frame has loaded the results (none: still on).
  std::string outcomeAfterFrame() {
    // A requested load is carried out by the next frame, so the outcome can't be read before it.
    e.frame();
    return e.activeSceneName() == "GameOver" ? e.store().getString("GameOver") : "none";
  }
  PlayerScript* car = nullptr;
};

TEST_F(ContactRulesTest, TwentyDamagingContactsEmptyTheBarAndEndTheRun) {
  eng::SceneObject& wall = thing("Obstacle");
  eng::SceneObject& traffic = thing("TrafficCar");
  // Each contact costs a twentieth, so 19 leave 1 - 0.95 = 0.05. Both tags take turns to show that
  // they cost the same.
  for (int i = 0; i < 19; ++i) car->contactBegan(i % 2 ? wall : traffic);
  EXPECT_NEAR(health->fill(), 0.05f, 1e-4);
  EXPECT_FALSE(e.loadPending());
  car->contactBegan(wall);
  EXPECT_EQ(health->fill(), 0.f);
  EXPECT_EQ(outcomeAfterFrame(), "Crash");
}

TEST_F(ContactRulesTest, GroundPlaneEndsTheRunAtOnceAndOtherTagsDoNothing) {
  // The lower-case "obstacle" shows that tags are compared with case.
  for (const char* tag : {"Untagged", "Road", "Player", "FinishingPoint", "obstacle"}) car->contactBegan(thing(tag));
  EXPECT_EQ(health->fill(), 1.f);
  EXPECT_EQ(outcomeAfterFrame(), "none");
  car->contactBegan(thing("groundPlane"));
  // The run ends without touching the bar, so this is not damage that emptied it.
  EXPECT_EQ(health->fill(), 1.f);
  EXPECT_EQ(outcomeAfterFrame(), "Crash");
}

TEST_F(ContactRulesTest, FinishShowsTheArrivalStopsTheCameraAndSucceedsThreeScaledSecondsLater) {
  eng::Collider& finish = zone("FinishingPoint");
  eng::SceneObject& effect = e.createObject("Arrival", &finish.object());
  effect.setActive(false);
  car->zoneEntered(finish);
  EXPECT_TRUE(effect.activeSelf());
  EXPECT_FALSE(isOn(*follow));
  // One of the three seconds, at 60 frames a second.
  e.runFrames(60);
  // A pause holds the call back: time stands still meanwhile.
  gp->pauseFunction();
  e.runFrames(300);
  gp->Resume();
  // The first frame after Resume still runs at scale 0; 174 of the 180
  // scaled frames have passed after these.
  e.runFrames(115);
  EXPECT_EQ(eng::log().count("Success"), 0);
  EXPECT_EQ(e.activeSceneName(), "");
  e.runFrames(10);
  EXPECT_EQ(eng::log().count("Success"), 1);
  EXPECT_EQ(e.activeSceneName(), "GameOver");
  EXPECT_EQ(e.store().getString("GameOver"), "LevelComplete");
  // The countdown kept falling after the finish; "Time" is what was left then.
  EXPECT_EQ(e.store().getInt("Time"), static_cast<int>(GamePlay::targetTime));
  // One frame in SetUp and 180 until the success make 181, so about 86.98 of the 90 seconds are
  // left and "Time" is stored as 86.
  EXPECT_NEAR(GamePlay::targetTime, 90 - 181.0f / 60, 0.05);
  EXPECT_EQ(e.store().getInt("Earning"), 500);
}

TEST_F(ContactRulesTest, FinishWithoutAnArrivalEffectStillFinishes) {
  car->zoneEntered(zone("FinishingPoint"));
  // Three seconds are 180 frames; one more gives the call room to come.
  e.runFrames(181);
  EXPECT_EQ(e.store().getString("GameOver"), "LevelComplete");
}

TEST_F(ContactRulesTest, CrashDuringTheThreeSecondsWinsAndTheSuccessNeverComes) {
  car->zoneEntered(zone("FinishingPoint"));
  e.runFrames(60);
  // Less than one frame of 1/60 second, so the countdown runs out in the next frame.
  GamePlay::targetTime = 0.01f;
  EXPECT_EQ(outcomeAfterFrame(), "Crash");
  // Goes well past the 120 frames that the success still had to wait.
  e.runFrames(200);
  EXPECT_EQ(eng::log().count("Success"), 0);
  EXPECT_EQ(e.store().getString("GameOver"), "Crash");
}

TEST_F(ContactRulesTest, CheckpointsHideAndCountAcrossRuns) {
  // The counter is static and outlives the world, so the test sets its own starting value.
  LevelParkings::NextPoint = 0;
  eng::Collider& a = zone("CheckPoint");
  car->zoneEntered(a);
  EXPECT_FALSE(a.object().activeSelf());
  car->zoneEntered(zone("CheckPoint"));
  EXPECT_EQ(LevelParkings::NextPoint, 2);
  // A new run in the same process keeps counting.
  e.clearWorld();
  buildRun();
  e.frame();
  cars[0]->zoneEntered(zone("CheckPoint"));
  EXPECT_EQ(LevelParkings::NextPoint, 3);
}

TEST_F(ContactRulesTest, LeavingACaveStopsTheWaterDrops) {
  eng::Collider& cave = zone("Cave");
  car->zoneEntered(cave);
  EXPECT_TRUE(isOn(*drops));
  // Leaving a zone with another tag must not switch the drops off.
  car->zoneExited(zone("CheckPoint"));
  EXPECT_TRUE(isOn(*drops));
  car->zoneExited(cave);
  EXPECT_FALSE(isOn(*drops));
}

TEST_F(ContactRulesTest, RunControllerIsFoundWhileTheSecondCameraShows) {
  gp->TractorCamera();
  car->contactBegan(thing("groundPlane"));
  EXPECT_EQ(outcomeAfterFrame(), "Crash");
}

TEST_F(ContactRulesTest, ParkingMarkersTurnRedOnTheirOwnMaterial) {
  // All three renderers share this material, so colouring it directly would turn it red for every
  // user; it has to stay white.
  auto shared = std::make_shared<eng::Material>();
  shared->name = "Marker";
  shared->colors["_Color"] = eng::Rgba(1, 1, 1, 1);
  eng::SceneObject& holder = e.createObject("Parkings");
  auto& lp = holder.addComponent<LevelParkings>();
  std::vector<eng::Renderer*> rs;
  for (int i = 0; i < 3; ++i) {
    eng::SceneObject& m = e.createObject("Marker" + std::to_string(i), &holder);
    rs.push_back(&m.addComponent<eng::Renderer>());
    rs.back()->setSharedMaterial(shared);
    lp.Points.emplace_back(m);
  }
  lp.Points.emplace_back();  // an unset entry is skipped
  e.frame();
  for (auto* r : rs) EXPECT_EQ(r->color(), eng::Rgba(1, 0, 0, 1));
  EXPECT_EQ(shared->colors["_Color"], eng::Rgba(1, 1, 1, 1));
}

TEST_F(ContactRulesTest, ObstaclesGetAMeshTwinOnTheEyeCamLayerOnceAtStart) {
  auto mesh = std::make_shared<eng::Mesh>();
  mesh->name = "Rock";
  eng::SceneObject& parent = e.createObject("Scaled");
  // The scaled parent makes local and world scale differ: the rock's world scale is (2, 6, 1),
  // while the twin's is expected to equal the rock's local (1, 3, 0.5).
  parent.setLocalScale({2, 2, 2});
  eng::SceneObject& rock = e.createObject("Rock", &parent);
  rock.setTag("Obstacle");
  rock.setPosition({3, 0, 4});
  rock.setEulerAngles({0, 30, 0});
  rock.setLocalScale({1, 3, 0.5f});
  rock.addComponent<eng::MeshFilter>().mesh = mesh;
  eng::SceneObject& hidden = e.createObject("Hidden");
  hidden.setTag("Obstacle");
  hidden.addComponent<eng::MeshFilter>().mesh = mesh;
  // Inactive before the start, so it gets no twin although it has a mesh.
  hidden.setActive(false);
  e.createObject("Bare").setTag("Obstacle");  // no mesh: nothing to draw

  e.createObject("Obstacles").addComponent<ObstaclesMainCs>();
  e.frame();
  ASSERT_EQ(rock.childCount(), 1u);
  eng::SceneObject& twin = *rock.child(0);
  EXPECT_EQ(twin.name(), "DuplicatedObstacle");
  EXPECT_EQ(twin.tag(), "DuplicatedObstacle");
  EXPECT_EQ(twin.layer(), 8);
  EXPECT_NEAR(eng::Vec3::distance(twin.position(), rock.position()), 0, 1e-4);
  EXPECT_NEAR(eng::Quat::angle(twin.rotation(), rock.rotation()), 0, 1e-2);
  EXPECT_NEAR(eng::Vec3::distance(twin.lossyScale(), rock.localScale()), 0, 1e-4);
  ASSERT_NE(twin.getComponent<eng::MeshFilter>(), nullptr);
  EXPECT_EQ(twin.getComponent<eng::MeshFilter>()->mesh, mesh);
  ASSERT_NE(twin.getComponent<eng::Renderer>(), nullptr);
  // The twin has a renderer but is given no material.
  EXPECT_EQ(twin.getComponent<eng::Renderer>()->sharedMaterial(), nullptr);
  EXPECT_EQ(hidden.childCount(), 0u);
  // Counts over the whole world, so a twin for the object without a mesh would show up here.
  EXPECT_EQ(e.findAllWithTag("DuplicatedObstacle").size(), 1u);

  // Obstacles that appear later get none.
  eng::SceneObject& late = e.createObject("Late");
  late.setTag("Obstacle");
  late.addComponent<eng::MeshFilter>().mesh = mesh;
  // Gives a repeated search time to find the new obstacle, if there were one.
  e.runFrames(3);
  EXPECT_EQ(late.childCount(), 0u);
}

}  // namespace
