// The first-person player on the real physics: it stands on the floor, walks
// along its heading, is stopped by a wall and jumps.

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "exploration/first_person_walker.h"
#include "modules/modules.h"

namespace {

class WalkerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game::registerModules();
    game::installModules(e);
    eng::SceneObject& floor = e.createObject("Floor");
    // Half the 1 m thickness below zero puts the top face at y = 0, so the 1.8 m capsule rests
    // with its centre at 0.9.
    floor.setPosition({0, -0.5f, 0});
    floor.addComponent<eng::BoxCollider>().size = {40, 1, 40};
    eng::SceneObject& wall = e.createObject("Wall");
    // The wall is 1 m deep, so its near face is at z = 5.5 - 0.5 = 5.
    wall.setPosition({0, 2, 5.5f});
    wall.addComponent<eng::BoxCollider>().size = {40, 4, 1};

    player = &e.createObject("_First Person Controller");
    player->setTag("Player");
    player->setPosition({0, 1, 0});
    auto& rb = player->addComponent<eng::Rigidbody>();
    rb.mass = 70;
    // Contacts must not tip or turn the capsule; the heading check below relies on it.
    rb.freezeRotation = true;
    auto& cap = player->addComponent<eng::CapsuleCollider>();
    cap.radius = 0.4f;
    cap.height = 1.8f;
    walker = &player->addComponent<FirstPersonWalker>();
    e.runFrames(60);  // settles on the floor
  }
  // The scripted input is reached through eng::input(), not through `e`, so a held axis could
  // carry over into the next test.
  void TearDown() override { in().releaseAll(); }
  eng::ScriptedInput& in() { return eng::input().scripted(); }
  // Runs 60 frames per second of holding, then zeroes the axes without running a frame, so a
  // caller has to run some to see the player stop.
  void hold(float h, float v, float seconds) {
    in().setAxis(eng::Axis::Horizontal, h);
    in().setAxis(eng::Axis::Vertical, v);
    e.runFrames(static_cast<int>(seconds * 60));
    in().setAxis(eng::Axis::Horizontal, 0);
    in().setAxis(eng::Axis::Vertical, 0);
  }

  eng::Engine e;
  eng::SceneObject* player = nullptr;
  FirstPersonWalker* walker = nullptr;
};

TEST_F(WalkerTest, StandsOnTheFloorAndWalksAlongItsHeading) {
  EXPECT_NEAR(player->position().y, 0.9f, 0.03f);
  EXPECT_TRUE(walker->isGrounded());
  struct Case {
    const char* name;
    float yaw, h, v;
    eng::Vec3 dir;  // unit direction of travel
  };
  // At yaw 180 forward is -z and right is -x, so h = v = 1 heads for (-0.707, 0, -0.707), and the
  // distance expected is that of a single axis.
  const Case cases[] = {
      {"forward, facing east", 90, 0, 1, {1, 0, 0}},
      {"back, facing east", 90, 0, -1, {-1, 0, 0}},
      {"strafe right, facing north", 0, 1, 0, {1, 0, 0}},
      {"diagonal is no faster", 180, 1, 1, {-0.7071068f, 0, -0.7071068f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    player->setPosition({0, 0.9f, 0});
    player->setEulerAngles({0, c.yaw, 0});
    e.runFrames(5);
    const eng::Vec3 from = player->position();
    hold(c.h, c.v, 0.5f);
    e.runFrames(3);  // the axes are let go: it stops at once
    const eng::Vec3 moved = player->position() - from;
    const float expect = 0.5f * walker->walkSpeed;
    EXPECT_NEAR(eng::Vec3::dot(moved, c.dir), expect, 0.15f);
    // Taking the part along `dir` out of the move leaves the sideways drift.
    EXPECT_NEAR((moved - c.dir * eng::Vec3::dot(moved, c.dir)).length(), 0, 0.05f);
    EXPECT_NEAR(player->position().y, 0.9f, 0.03f) << "stays on the floor";
    // A negative yaw would be compared in its 0 to 360 form, -90 as 270.
    EXPECT_NEAR(player->eulerAngles().y, c.yaw < 0 ? c.yaw + 360 : c.yaw, 0.01f) << "physics turns it not";
  }
}

TEST_F(WalkerTest, AWallStopsIt) {
  hold(0, 1, 3);
  EXPECT_NEAR(player->position().z, 5 - 0.4f, 0.05f);
  EXPECT_NEAR(player->position().y, 0.9f, 0.05f);
}

TEST_F(WalkerTest, JumpsFromTheGroundOnlyAndLandsAgain) {
  in().tapButton(eng::InputButton::Jump);
  float top = 0;
  bool leftGround = false;
  // At 5 m/s the climb lasts about 5 / 9.81 = 0.51 s, so 30 frames end close to the top, with the
  // player still in the air for the second press.
  for (int i = 0; i < 30; ++i) {
    e.frame();
    top = std::max(top, player->position().y);
    leftGround = leftGround || !walker->isGrounded();
  }
  EXPECT_TRUE(leftGround);
  EXPECT_GT(top, 0.9f + 1.0f);  // v^2 / 2g = 1.27 m with the default 5 m/s
  EXPECT_LT(top, 0.9f + 1.5f);
  // A second press in the air does nothing.
  in().tapButton(eng::InputButton::Jump);
  // Had the second press worked, the speed would be upward again here.
  e.runFrames(2);
  EXPECT_LT(player->getComponent<eng::Rigidbody>()->velocity().y, 0.f);
  e.runFrames(90);
  EXPECT_NEAR(player->position().y, 0.9f, 0.03f);
  EXPECT_TRUE(walker->isGrounded());
}

}  // namespace
