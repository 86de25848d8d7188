/*
 * Runs orbiting cameras frame by frame under scripted mouse and keyboard input, and reads their
 * angles, distances and idle state back by field name. A camera sets itself up in the first frame,
 * so its start rotation and turning speed go in before that. Scripted axes and buttons hold their
 * value over later frames until changed or cleared, so one setting can drive several steps.
 */
#include "cameras/smooth_camera_orbit.h"

#include "cameras_fixture.h"

using namespace cameras_test;

namespace {

class SmoothCameraOrbitTest : public CamerasTest {
 protected:
  SmoothCameraOrbit& orbit(eng::Vec3 euler = {}, float autoRotate = 1) {
    eng::SceneObject& cam = e.createObject("Camera");
    cam.setEulerAngles(euler);
    auto& o = cam.addComponent<SmoothCameraOrbit>();
    o.autoRotate = autoRotate;
    return o;
  }
};

TEST_F(SmoothCameraOrbitTest, WithoutATargetItMakesOneInFrontAndKeepsItWhenSwitchedOnAgain) {
  SmoothCameraOrbit& o = orbit({0, 90, 0});
  e.frame();
  eng::SceneObject* t = e.find("Cam Target");
  ASSERT_NE(t, nullptr);
  // Turned 90 degrees about y, the camera at the origin looks along +x, so 5 units ahead is x = 5.
  EXPECT_NEAR(t->position().x, 5, 1e-4f);
  o.setEnabled(false);
  o.setEnabled(true);
  e.frame();
  int targets = 0;
  e.forEachObject([&](eng::SceneObject& x) { targets += x.name() == "Cam Target"; });
  EXPECT_EQ(targets, 1);
  // The camera sits `distance` behind the target along its view.
  EXPECT_NEAR(eng::Vec3::distance(o.object().position(), t->position()), 5, 1e-3f);
}

// The heading starts as the unsigned angle between the right directions, so
// a camera turned 30 degrees left eases round to 30 degrees right.
TEST_F(SmoothCameraOrbitTest, ACameraTurnedLeftEasesRoundToTheSameAngleRight) {
  // Zero autoRotate keeps idle turning from moving the heading during the 300 frames of easing.
  SmoothCameraOrbit& o = orbit({0, -30, 0}, 0);
  e.frame();
  EXPECT_FLOAT_EQ(floatField(o, "xDeg"), 30);
  e.runFrames(300);
  expectSameRotation(o.object().rotation(), eng::Quat::euler(0, 30, 0), 1e-5f);
}

TEST_F(SmoothCameraOrbitTest, IdleTurningStartsOnThe51stIdleFrameAndADragResetsIt) {
  SmoothCameraOrbit& o = orbit();
  e.frame();  // first idle step
  e.runFrames(49);
  EXPECT_FLOAT_EQ(floatField(o, "idleSmooth"), 0);
  const float heading = floatField(o, "xDeg");
  e.frame();  // the 51st
  const float smooth = floatField(o, "idleSmooth");
  EXPECT_FLOAT_EQ(smooth, 0.02f * 0.005f);
  // The first step is tiny: 200 * 0.001 * 0.0001 adds 0.00002 degrees.
  EXPECT_FLOAT_EQ(floatField(o, "xDeg"), heading + 200 * 0.001f * smooth);
  script().setMouseButton(0, true);
  e.frame();
  script().setMouseButton(0, false);
  EXPECT_EQ(floatField(o, "idleTimer"), 0);
  EXPECT_EQ(floatField(o, "idleSmooth"), 0);
}

TEST_F(SmoothCameraOrbitTest, IdleSpeedReachesItsCapAndAutoRotateZeroNeverTurns) {
  SmoothCameraOrbit& turning = orbit();
  SmoothCameraOrbit& still = orbit({}, 0);
  // The first 50 idle frames only wait; the other 789 build up the speed.
  e.runFrames(50 + 789);
  EXPECT_FLOAT_EQ(floatField(turning, "idleSmooth"), 1);
  const float h = floatField(turning, "xDeg");
  e.frame();
  // At the cap of 1 a frame adds 200 * 0.001 * 1 = 0.2 degrees.
  EXPECT_NEAR(floatField(turning, "xDeg") - h, 0.2f, 1e-4f);
  EXPECT_EQ(floatField(still, "idleSmooth"), 0);
}

TEST_F(SmoothCameraOrbitTest, TheWheelZoomsByAFractionOfTheDistanceWithinItsLimits) {
  SmoothCameraOrbit& o = orbit();
  e.frame();
  script().setAxis("Mouse ScrollWheel", 1);
  e.frame();
  // One notch takes 0.8 of the distance: 5 - 0.8 * 5 = 1.
  EXPECT_FLOAT_EQ(floatField(o, "desiredDistance"), 1);
  e.frame();  // 1 - 0.8 = 0.2: held at the smallest distance
  EXPECT_FLOAT_EQ(floatField(o, "desiredDistance"), 0.6f);
  // Zooming out from 0.6 asks for 0.6 + 100 * 0.8 * 0.6 = 48.6, which is held at 20.
  script().setAxis("Mouse ScrollWheel", -100);
  e.frame();
  EXPECT_FLOAT_EQ(floatField(o, "desiredDistance"), 20);
  script().clearAxis("Mouse ScrollWheel");
  // The current distance eases after the desired one, so it needs many frames to arrive.
  e.runFrames(200);
  EXPECT_NEAR(floatField(o, "currentDistance"), 20, 1e-3f);
}

TEST_F(SmoothCameraOrbitTest, DraggingWithTheLeftButtonTurnsAndThePitchStaysWithinItsLimits) {
  SmoothCameraOrbit& o = orbit({}, 0);
  e.frame();
  script().setMouseButton(0, true);
  script().setAxis("Mouse X", 1);
  script().setAxis("Mouse Y", -25);  // +100 degrees asked
  e.frame();
  EXPECT_FLOAT_EQ(floatField(o, "xDeg"), 4);
  EXPECT_FLOAT_EQ(floatField(o, "yDeg"), 80);
  // Alt + Control + middle button zooms instead and leaves the angles.
  script().setMouseButton(0, false);
  script().setMouseButton(2, true);
  script().setKey(eng::Key::LeftAlt, true);
  script().setKey(eng::Key::LeftControl, true);
  script().setAxis("Mouse Y", 1);
  e.frame();
  EXPECT_FLOAT_EQ(floatField(o, "xDeg"), 4);
  // The step is 0.02 * 40 * 0.125 * 5 = 0.5, which leaves 4.5. Mouse X is still 1 here, yet the
  // heading stays at 4.
  EXPECT_FLOAT_EQ(floatField(o, "desiredDistance"), 5 - 0.02f * 40 * 0.125f * 5);
}

}  // namespace
