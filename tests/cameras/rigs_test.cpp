// The small camera rigs: the arrow-key slider, the circling look-at and the
// billboard.

#include <gtest/gtest.h>

#include <cmath>

#include "cameras/camer_controller.h"
#include "cameras/camera_look_at.h"
#include "cameras/look_at_cam.h"
#include "engine/engine.h"
#include "engine/input/input.h"
#include "modules/modules.h"

namespace {

// Each test gets a new fixture and so a new engine, while the log and the scripted input are
// reached through global functions.
class RigsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game::registerModules();
    game::installModules(e);
    // Cleared after the modules are installed, so that a count of log lines covers only what the
    // test itself causes.
    eng::log().clear();
  }
  eng::ScriptedInput& keys() { return eng::input().scripted(); }

  eng::Engine e;
};

// The limit is compared with the position before the step, so the camera can end up to one step
// beyond it: from 0.95 it is still below 1 and moves to 1.05, where the next test stops it. Past
// the right limit with both keys down only the left move is left, and five frames take 2 to 1.5.
TEST_F(RigsTest, CamerControllerMovesBetweenItsLimitsTestedBeforeEachMove) {
  struct Case {
    const char* name;
    float speed, left, right, startX;
    bool rightKey, leftKey;
    int frames;
    float endX;
  };
  // 60 frames a second: speed 6 is 0.1 a frame.
  const Case cases[] = {
      {"defaults never move", 0, 0, 0, 0, true, false, 30, 0},
      {"right up to the limit, one step past", 6, -1, 1, 0.95f, true, false, 30, 1.05f},
      {"left up to the limit, one step past", 6, -1, 1, -0.95f, false, true, 30, -1.05f},
      {"both keys: there and back in one frame", 6, -1, 1, 0, true, true, 30, 0},
      {"both keys past the right limit: left only", 6, -1, 1, 2, true, true, 5, 1.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts without the camera and the keys of the one before.
    e.clearWorld();
    keys().releaseAll();
    eng::SceneObject& cam = e.createObject("Camera");
    cam.setPosition({c.startX, 1, -10});
    auto& cc = cam.addComponent<CamerController>();
    cc.speed = c.speed;
    cc.clampLeft = c.left;
    cc.clampRight = c.right;
    keys().setKey(eng::Key::RightArrow, c.rightKey);
    keys().setKey(eng::Key::LeftArrow, c.leftKey);
    e.runFrames(c.frames);
    EXPECT_NEAR(cam.position().x, c.endX, 1e-4);
  }
}

TEST_F(RigsTest, CamerControllerMovesAlongItsOwnAxisAndLogsItsStartXWhileSpaceIsHeld) {
  eng::SceneObject& cam = e.createObject("Camera");
  cam.setPosition({2.5f, 0, 0});
  // Ten steps of 0.1 to its own right therefore change z from 0 to -1 and leave the world x at
  // 2.5.
  cam.setEulerAngles({0, 90, 0});  // its own x is the world's -z
  auto& cc = cam.addComponent<CamerController>();
  cc.speed = 6;
  cc.clampRight = 10;
  keys().setKey(eng::Key::RightArrow, true);
  e.runFrames(10);
  EXPECT_NEAR(cam.position().x, 2.5f, 1e-4);
  EXPECT_NEAR(cam.position().z, -1, 1e-4);
  // Three frames with Space held and three without must give exactly three lines, so the logging
  // follows the held key and not just its first press.
  keys().setKey(eng::Key::Space, true);
  e.runFrames(3);
  keys().setKey(eng::Key::Space, false);
  e.runFrames(3);
  EXPECT_EQ(eng::log().count("2.5"), 3);
}

TEST_F(RigsTest, CameraLookAtCirclesInThePlaneBehindTheOriginAndAimsAtItsTarget) {
  // At time 0 the angle is 0, which puts the rig at x = radius and y = 0. The start at (5, 5, 5)
  // has no effect, and z becomes -10.
  e.setFrameDuration(0);  // game time stays 0 for the first frame
  eng::SceneObject& rig = e.createObject("Rig");
  rig.setPosition({5, 5, 5});
  rig.setEulerAngles({10, 20, 30});
  auto& la = rig.addComponent<CameraLookAt>();
  la.radius = 4;
  e.frame();
  EXPECT_NEAR(rig.position().x, 4, 1e-5);
  EXPECT_NEAR(rig.position().y, 0, 1e-5);
  EXPECT_NEAR(rig.position().z, -10, 1e-5);
  const eng::Quat kept = rig.rotation();

  e.setFrameDuration(0.1);
  e.runFrames(3);
  // The angle is five radians for each second of game time. At 0.3 seconds it is 1.5, which gives
  // x about 0.28 and y about 3.99.
  const float a = e.time().time() * 5;
  EXPECT_NEAR(rig.position().x, 4 * std::cos(a), 1e-4);
  EXPECT_NEAR(rig.position().y, 4 * std::sin(a), 1e-4);
  EXPECT_EQ(rig.rotation(), kept) << "no target: the rotation stays";

  eng::SceneObject& target = e.createObject("Target");
  target.setPosition({0, 1, 3});
  la.target = target;
  e.frame();
  // Measured from where the rig stands after the frame, so the check holds only if it moves first
  // and aims afterwards.
  const eng::Vec3 toTarget = (target.position() - rig.position()).normalized();
  EXPECT_NEAR(eng::Vec3::dot(rig.forward(), toTarget), 1, 1e-5);
  EXPECT_NEAR(rig.right().y, 0, 1e-5) << "world up as up: no roll";
}

// The sign takes over the camera's rotation instead of turning towards its position. Comparing
// both forward and up fixes the whole rotation, including the roll of 15 in the last case.
TEST_F(RigsTest, LookAtCamFacesTheWayThePlayerCameraFaces) {
  eng::SceneObject& player = e.createObject("Player");
  eng::SceneObject& cam = e.createObject("PlayerCamera", &player);
  cam.setLocalPosition({0, 1, 0});
  eng::SceneObject& sign = e.createObject("Sign");
  sign.setPosition({10, 0, 10});
  sign.addComponent<LookAtCam>();
  eng::SceneObject& lost = e.createObject("Lost");
  lost.setEulerAngles({0, 45, 0});
  // Made inactive before the component is added, so that it does not start while the camera can
  // still be found.
  lost.setActive(false);
  lost.addComponent<LookAtCam>();
  for (eng::Vec3 euler : {eng::Vec3{0, 0, 0}, eng::Vec3{-20, 135, 0}, eng::Vec3{30, -60, 15}}) {
    cam.setEulerAngles(euler);
    e.frame();
    EXPECT_NEAR(eng::Vec3::dot(sign.forward(), cam.forward()), 1, 1e-5);
    EXPECT_NEAR(eng::Vec3::dot(sign.up(), cam.up()), 1, 1e-5);
    EXPECT_EQ(sign.position(), (eng::Vec3{10, 0, 10}));
  }
  // Started without an active "PlayerCamera": it keeps its rotation.
  cam.setActive(false);
  // Activated only once the camera is inactive, so its start finds none.
  lost.setActive(true);
  const eng::Quat before = lost.rotation();
  e.runFrames(2);
  EXPECT_EQ(lost.rotation(), before);
}

}  // namespace
