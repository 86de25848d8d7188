// The side-scrolling follow camera.

#include <gtest/gtest.h>

#include "cameras/camera_follow.h"
#include "engine/engine.h"
#include "modules/modules.h"

namespace {

class CameraFollowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game::registerModules();
    game::installModules(e);
    player.setTag("Player");
    cam = &e.createObject("Camera").addComponent<CameraFollow>();
  }
  eng::Engine e;
  eng::SceneObject& player = e.createObject("Player");
  CameraFollow* cam = nullptr;
};

TEST_F(CameraFollowTest, StartsBehindThePlayerAndLooksAlongMinusZByARawQuaternion) {
  e.frame();
  EXPECT_EQ(cam->target.get(), &player);
  // The first frame's step already ran: x and y eased from the start place,
  // which is the target's own x and y - heightOffset; z is the world depth 5.
  EXPECT_NEAR(cam->object().position().x, 0, 1e-5f);
  EXPECT_NEAR(cam->object().position().y, -5, 1e-5f);
  EXPECT_NEAR(cam->object().position().z, 5, 1e-5f);
  eng::Quat q = cam->object().rotation();
  EXPECT_NEAR(q.x, 0, 1e-4f);
  EXPECT_NEAR(q.y, 0.99846f, 1e-4f);
  EXPECT_NEAR(q.z, 0.05547f, 1e-4f);
  EXPECT_NEAR(q.w, 0, 1e-4f);
  eng::Vec3 look = cam->object().forward();
  EXPECT_NEAR(look.y, 0.1108f, 1e-3f);
  EXPECT_NEAR(look.z, -0.9938f, 1e-3f);
}

TEST_F(CameraFollowTest, NoTargetMeansNoMove) {
  player.setTag("Untagged");
  cam->object().setPosition({1, 2, 3});
  e.runFrames(3);
  EXPECT_EQ(cam->object().position(), eng::Vec3(1, 2, 3));
}

TEST_F(CameraFollowTest, BoundsAndTheWaveArea) {
  struct Case {
    float minLeft, maxRight;
    bool useArea;
    float areaX, offset;
    float targetX;
    float expectX;
  } cases[] = {
      {0, 0, false, 0, 0, 7, 0},                                        // both 0: held at 0
      {10, -10, false, 0, 0, 7, 7},                                     // inside
      {10, -10, false, 0, 0, 30, 10},                                   // upper bound
      {10, -10, false, 0, 0, -30, -10},                                 // lower bound
      {20, -30, true, 12, -2, 0, 10},                                   // the area keeps x at 10 or more
      {20, -30, true, 12, -2, 15, 15},  {5, -30, true, 12, -2, 0, 10},  // lower above upper: lower wins
  };
  e.setFrameDuration(0.5);  // DampX 3 x 0.5 s: the step lands on the target
  for (const Case& c : cases) {
    cam->MinLeft = c.minLeft;
    cam->MaxRight = c.maxRight;
    cam->UseWaveAreaCollider = c.useArea;
    cam->AreaColliderViewOffset = c.offset;
    eng::SceneObject& area = e.createObject("Area");
    area.setPosition({c.areaX, 0, 0});
    cam->CurrentAreaCollider = c.useArea ? &area.addComponent<eng::BoxCollider>() : nullptr;
    player.setPosition({c.targetX, 0, 3});
    e.frame();
    EXPECT_NEAR(cam->object().position().x, c.expectX, 1e-4f) << c.targetX;
    EXPECT_NEAR(cam->object().position().z, 5, 1e-4f) << "depth is the world 5, not the target's";
    e.remove(area);
  }
  // Without an area the flag turns itself off for good.
  cam->UseWaveAreaCollider = true;
  cam->CurrentAreaCollider = nullptr;
  e.frame();
  EXPECT_FALSE(cam->UseWaveAreaCollider);
}

}  // namespace
