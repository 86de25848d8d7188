#include "cameras/smooth_mouse_look.h"

#include <vector>

#include "cameras_fixture.h"
#include "engine/physics/rigidbody.h"

using namespace cameras_test;

namespace {

class SmoothMouseLookTest : public CamerasTest {
 protected:
  SmoothMouseLook& make(RotationAxes axes) {
    eng::SceneObject& o = e.createObject("Head");
    o.setLocalRotation(eng::Quat::euler(0, 90, 0));
    auto& look = o.addComponent<SmoothMouseLook>();
    look.axes = axes;
    return look;
  }
  // Holds both mouse axes for one frame.
  void moveOnce(float x, float y) {
    script().setAxis("Mouse X", x);
    script().setAxis("Mouse Y", y);
    e.frame();
    script().clearAxis("Mouse X");
    script().clearAxis("Mouse Y");
  }
};

TEST(SmoothMouseLookClamp, WrapsByRemainderThenClamps) {
  struct Case {
    float angle, min, max, want;
  } cases[] = {
      {370, -60, 60, 10}, {725, -360, 360, 5},  {-370, -60, 60, -10},  {-725, -360, 360, -5},
      {100, -60, 60, 60}, {-100, -60, 60, -60}, {359, -360, 360, 359}, {360, -60, 60, 0},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(SmoothMouseLook::ClampAngle(c.angle, c.min, c.max), c.want) << c.angle;
}

TEST_F(SmoothMouseLookTest, StartFreezesTheBodyAndKeepsTheRestRotation) {
  SmoothMouseLook& look = make(RotationAxes::MouseXAndY);
  auto& body = look.object().addComponent<eng::Rigidbody>();
  body.useGravity = false;
  e.frame();
  EXPECT_TRUE(body.freezeRotation);
  const eng::Value rest = fieldValue(look, "originalRotation");
  ASSERT_NE(rest.as<eng::Quat>(), nullptr);
  expectSameRotation(*rest.as<eng::Quat>(), eng::Quat::euler(0, 90, 0));
}

// One movement after a still spell: the average climbs by one nineteenth per
// frame for 18 more frames (the window holds 19 values), then holds.
TEST_F(SmoothMouseLookTest, AveragesTheLastNineteenAnglesAndKeepsTurningWhileTheWindowFills) {
  SmoothMouseLook& look = make(RotationAxes::MouseXAndY);
  e.runFrames(30);
  EXPECT_EQ(fieldValue(look, "rotArrayY").as<std::shared_ptr<eng::ValueList>>()->get()->size(), 19u);
  moveOnce(2, 1);  // rotationX 30, rotationY 15
  std::vector<float> pitch{floatField(look, "rotAverageY")};
  for (int i = 0; i < 20; ++i) {
    e.frame();
    pitch.push_back(floatField(look, "rotAverageY"));
  }
  for (int n = 0; n <= 18; ++n) EXPECT_NEAR(pitch[n], 15.0f * (n + 1) / 19, 1e-4f) << n;
  EXPECT_FLOAT_EQ(pitch[19], 15);
  EXPECT_FLOAT_EQ(pitch[20], 15);
  EXPECT_FLOAT_EQ(floatField(look, "rotAverageX"), 30);
  expectSameRotation(look.object().localRotation(), eng::Quat::euler(0, 90, 0) * eng::Quat::angleAxis(30, {0, 1, 0}) *
                                                        eng::Quat::angleAxis(15, {-1, 0, 0}));
}

// Only the averages are limited: pushing 30 degrees past the pitch limit has
// to be undone before the object turns back down.
TEST_F(SmoothMouseLookTest, LimitsTheAverageNotTheAccumulatedAngle) {
  SmoothMouseLook& look = make(RotationAxes::MouseXAndY);
  look.frameCounter = 2;  // a window of one value: no smoothing
  moveOnce(0, 6);         // 90 degrees asked, 60 allowed
  EXPECT_FLOAT_EQ(floatField(look, "rotationY"), 90);
  EXPECT_FLOAT_EQ(floatField(look, "rotAverageY"), 60);
  moveOnce(0, -1);  // back to 75: still at the limit
  EXPECT_FLOAT_EQ(floatField(look, "rotAverageY"), 60);
  moveOnce(0, -2);  // 45
  EXPECT_FLOAT_EQ(floatField(look, "rotAverageY"), 45);
}

TEST_F(SmoothMouseLookTest, SingleAxisModesTurnAboutTheirOwnAxisOnly) {
  struct Case {
    RotationAxes axes;
    eng::Quat want;
  } cases[] = {
      {RotationAxes::MouseX, eng::Quat::angleAxis(30, {0, 1, 0})},
      {RotationAxes::MouseY, eng::Quat::angleAxis(15, {-1, 0, 0})},
  };
  for (const Case& c : cases) {
    SmoothMouseLook& look = make(c.axes);
    look.frameCounter = 2;
    moveOnce(2, 1);
    expectSameRotation(look.object().localRotation(), eng::Quat::euler(0, 90, 0) * c.want);
    eng::remove(look.object());
    e.frame();
  }
}

}  // namespace
