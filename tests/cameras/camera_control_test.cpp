// The orbit camera: placement, zoom and pitch limits, the heading's short
// way round, and fading of the first listed occluder only.

#include <gtest/gtest.h>

#include <cmath>

#include "cameras/camera_control.h"
#include "engine/data/internal/scene_builder.h"
#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/math/quat.h"
#include "engine/physics/physics.h"
#include "engine/render/renderer.h"
#include "modules/modules.h"

using namespace eng;

namespace {

class Orbit : public ::testing::Test {
 protected:
  void SetUp() override {
    game::registerModules();
    game::installModules(e);
    log().clear();
    in().releaseAll();
  }
  ScriptedInput& in() { return input().scripted(); }
  CameraControl& rig(Vec3 targetAt = {}) {
    target = &e.createObject("Target");
    target->setPosition(targetAt);
    SceneObject& cam = e.createObject("Cam");
    CameraControl& c = cam.addComponent<CameraControl>();
    c.target = target;
    return c;
  }
  Engine e;
  SceneObject* target = nullptr;
};

TEST_F(Orbit, DefaultsSitTenFromTheLookPointFifteenDegreesUp) {
  CameraControl& c = rig({3, 0, 4});
  e.frame();
  Vec3 look{3, 2, 4};
  Vec3 cam = c.object().position();
  EXPECT_NEAR(Vec3::distance(cam, look), 10, 1e-4f);
  Vec3 toLook = (look - cam).normalized();
  EXPECT_NEAR(std::asin(-toLook.y) * mathf::kRad2Deg, 15, 1e-3f);      // looking down
  EXPECT_NEAR(cam.z, 4 - 10 * std::cos(15 * mathf::kDeg2Rad), 1e-4f);  // behind, as the target faces +z
  EXPECT_GT(Vec3::dot(c.object().forward(), toLook), 0.99999f);
  EXPECT_EQ(log().count("No taget added!"), 0);
}

TEST_F(Orbit, ZoomAndPitchStopAtTheirLimitsAfterAChangeTowardsThem) {
  struct Case {
    const char* name;
    float wheel, mouseY;
    bool fire3;
    float distance0, angle0;
    float distance, angle;
  };
  // 30 frames at 60 a second.
  const Case cases[] = {
      {"wheel forward: 10 less, stopped at 3", 1, 0, false, 10, 15, 3, 15},
      {"the size of the turn does not count", 0.01f, 0, false, 10, 15, 3, 15},
      {"wheel back: stopped at 20", -1, 0, false, 10, 15, 20, 15},
      {"mouse up without Fire3: nothing", 0, 1, false, 10, 15, 10, 15},
      {"mouse up with Fire3: 35 more", 0, 1, true, 10, 15, 10, 50},
      {"100 from the scene drops to 90 on the first move up", 0, 1, true, 10, 100, 10, 90},
      {"and sinks gradually on moves down", 0, -1, true, 10, 100, 10, 100 - 35},
      {"down stops at 0", 0, -1, true, 10, 20, 10, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    e.clearWorld();
    in().releaseAll();
    CameraControl& c = rig();
    c.startDistance = k.distance0;
    c.camXAngle = k.angle0;
    in().setAxis("Mouse ScrollWheel", k.wheel);
    in().setAxis("Mouse Y", k.mouseY);
    in().setButton("Fire3", k.fire3);
    e.runFrames(30);
    EXPECT_NEAR(c.startDistance, k.distance, 1e-3f);
    EXPECT_NEAR(c.camXAngle, k.angle, 1e-3f);
  }
}

TEST_F(Orbit, HeadingTakesTheShortWayRound) {
  CameraControl& c = rig();
  target->setEulerAngles({0, 10, 0});
  c.object().setEulerAngles({0, 350, 0});
  c.started();  // placed on the target, keeping its heading
  c.lateTick();
  // 3 x dt of the 20 degrees between them, across 0.
  float yaw = c.object().eulerAngles().y;
  float moved = mathf::deltaAngle(350, yaw);
  EXPECT_NEAR(moved, 20 * 3 * e.time().deltaTime(), 1e-2f);
  for (int i = 0; i < 120; ++i) e.frame();
  EXPECT_NEAR(mathf::deltaAngle(c.object().eulerAngles().y, 10), 0, 0.1f);
}

TEST_F(Orbit, FadesTheFirstListedOccluderAndRestoresItInWhite) {
  // Two walls of layer 8 behind each other at x 0 and x 4, a wall of layer 0
  // at x 8; the target stands behind each in turn, seen from -z.
  BuiltScene s = SceneBuilder::buildSceneText(R"({"objects": [
    {"name": "A", "layer": 8, "position": [0, 2, -3], "components": [{"class": "BoxCollider", "size": [2, 6, 0.5]},
      {"class": "Renderer", "color": [1, 0, 0, 1]}]},
    {"name": "B", "layer": 8, "position": [4, 2, -3], "components": [{"class": "BoxCollider", "size": [2, 6, 0.5]},
      {"class": "Renderer", "color": [0, 1, 0, 1]}]},
    {"name": "Plain", "layer": 0, "position": [8, 2, -3], "components": [{"class": "BoxCollider", "size": [2, 6, 0.5]},
      {"class": "Renderer"}]},
    {"name": "Bare", "layer": 8, "position": [12, 2, -3], "components": [{"class": "BoxCollider", "size": [2, 6, 0.5]}]}
  ]})",
                                              "fade.json");
  ASSERT_EQ(s.error, "");
  e.adoptRoots(std::move(s.roots));
  CameraControl& c = rig({0, 0, 0});
  c.fadeObjects = true;
  c.layersToTransparent = {8};
  auto color = [&](const char* n) { return e.find(n)->getComponent<Renderer>()->color(); };
  auto standAt = [&](float x) {
    target->setPosition({x, 0, 0});
    c.object().setPosition({x, 0, 0});  // the orbit keeps the camera straight behind
    e.frame();
  };
  e.frame();
  EXPECT_EQ(color("A"), (Rgba{1, 1, 1, 0.3f}));
  EXPECT_EQ(color("B"), (Rgba{0, 1, 0, 1}));
  standAt(4);  // from behind A straight behind B: both change in one frame
  EXPECT_EQ(color("A"), (Rgba{1, 1, 1, 1}));
  EXPECT_EQ(color("B"), (Rgba{1, 1, 1, 0.3f}));
  standAt(12);  // a listed occluder without a renderer: B stays as it was made (opaque)
  EXPECT_EQ(color("B"), (Rgba{1, 1, 1, 1}));
  standAt(4);
  standAt(8);  // an unlisted occluder restores B
  EXPECT_EQ(color("B"), (Rgba{1, 1, 1, 1}));
  EXPECT_EQ(color("Plain"), (Rgba{1, 1, 1, 1}));
  standAt(0);
  c.fadeObjects = false;
  standAt(20);  // fading off: A stays see-through
  EXPECT_EQ(color("A"), (Rgba{1, 1, 1, 0.3f}));
}

TEST_F(Orbit, WithoutATargetItWarnsOnceAndStays) {
  SceneObject& cam = e.createObject("Cam");
  cam.setPosition({1, 2, 3});
  CameraControl& c = cam.addComponent<CameraControl>();
  e.runFrames(5);
  EXPECT_EQ(log().count("No taget added!"), 1);
  EXPECT_EQ(cam.position(), Vec3(1, 2, 3));
  // A target given later: straight onto the orbit at the next frame.
  target = &e.createObject("Late");
  c.target = target;
  e.frame();
  EXPECT_NEAR(Vec3::distance(cam.position(), {0, 2, 0}), 10, 1e-4f);
}

}  // namespace
