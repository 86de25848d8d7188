/*
 * Drives a four-wheeled car over a wide flat ground and checks how it settles, accelerates,
 * steers, brakes and reverses, and how bad set-ups are logged. Controls are plain fields on the
 * vehicle, set between steps and read by the steps that follow. The car first gets 50 steps to
 * come to rest on its springs, so that later measurements show driving and not the drop.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "physics_fixture.h"

using namespace eng;
using namespace physics_testing;

namespace {

class PhysicsVehicle : public PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    SceneObject& g = object("ground", {0, -0.5f, 0}, false);
    box(g, {400, 1, 400});
  }
  // An 800 kg car: steered front wheels, driven rear wheels.
  WheeledVehicle& car(float yaw = 0) {
    SceneObject& o = object("car", {0, 1, 0}, false);
    o.setEulerAngles({0, yaw, 0});
    body(o, 800);
    box(o, {1.8f, 0.6f, 4});
    auto& v = o.addComponent<WheeledVehicle>();
    // Builds the wheels left side first and rear before front, so indices 0 and 2 are rear wheels,
    // 1 and 3 front ones.
    for (float x : {-0.8f, 0.8f})
      for (float z : {-1.3f, 1.3f}) {
        WheelSettings w;
        // The chassis is 0.6 m high, so 0.3 m below its centre is its underside.
        w.connectionPoint = {x, -0.3f, z};
        w.radius = 0.35f;
        w.suspensionStiffness = 25;
        w.steered = z > 0;
        w.driven = z < 0;
        v.wheels.push_back(w);
      }
    return v;
  }
};

TEST_F(PhysicsVehicle, EngineForceDrivesItAlongItsForwardAndSteeringTurnsIt) {
  struct Case {
    float yaw, steering;
    Vec3 heading;    // expected direction of travel after 4 s, roughly
    float turnSign;  // sign of the change of yaw (0: none)
  } cases[] = {
      {0, 0, {0, 0, 1}, 0},
      {90, 0, {1, 0, 0}, 0},
      {0, 20, {1, 0, 1}, 1},  // positive steering turns right
      {0, -20, {-1, 0, 1}, -1},
  };
  for (const Case& c : cases) {
    WheeledVehicle& v = car(c.yaw);
    SceneObject& o = v.object();
    steps(50);  // settle on the springs
    EXPECT_EQ(v.wheelsInContact(), 4) << c.steering;
    // Sag g / (4 k) = 0.1 m: the chassis rides 0.35 + 0.2 + 0.3 m up.
    EXPECT_NEAR(o.position().y, 0.85f, 0.05f) << "rides on its wheels";
    const Vec3 start = o.position();
    const float yaw0 = o.eulerAngles().y;
    v.engineForce = 2000;
    v.steering = c.steering;
    steps(200);
    const Vec3 moved = o.position() - start;
    const std::string what = "yaw " + std::to_string(c.yaw) + " steering " + std::to_string(c.steering);
    EXPECT_GT(moved.length(), 8.0f) << what;
    // A dot product of unit vectors above 0.8 allows about 37 degrees off the heading, since the
    // steered car follows a curve.
    EXPECT_GT(Vec3::dot(moved.normalized(), c.heading.normalized()), 0.8f)
        << what << " moved " << moved.x << ", " << moved.z;
    // Takes the short way round: from yaw 0 to 320 is a turn of -40, not 320. The turn must stay
    // under half a circle for its sign to hold.
    const float turned = mathf::deltaAngle(yaw0, o.eulerAngles().y);
    if (c.turnSign == 0)
      EXPECT_NEAR(turned, 0, 2) << what;
    else
      EXPECT_GT(turned * c.turnSign, 30) << what;
    EXPECT_GT(v.speed(), 4.0f) << what;
    EXPECT_FLOAT_EQ(v.speedKmh(), v.speed() * 3.6f);
    // Angles run from 0 to 360, so a slight roll the other way reads as, say, 358; taking off 360
    // makes it 2.
    EXPECT_LT(std::fabs(o.eulerAngles().z - (o.eulerAngles().z > 180 ? 360 : 0)), 10) << "stays upright";
    e.remove(o);
    steps(1);
  }
}

TEST_F(PhysicsVehicle, BrakeStopsItAndReverseDrivesBack) {
  WheeledVehicle& v = car();
  steps(50);
  v.engineForce = 3000;
  steps(100);
  ASSERT_GT(v.speed(), 5.0f);
  // Engine force stays set until changed, so it is cleared before braking, and the brake is
  // released before reversing.
  v.engineForce = 0;
  v.brake = 4000;
  steps(150);
  EXPECT_LT(std::fabs(v.speed()), 0.1f);
  v.brake = 0;
  v.engineForce = -2000;
  steps(100);
  // Speed is signed along the car's forward, so driving back is negative.
  EXPECT_LT(v.speed(), -2.0f);
}

TEST_F(PhysicsVehicle, MissingBodyAndBadWheelsAreReported) {
  SceneObject& o = object("cart", {0, 1, 0}, false);
  auto& v = o.addComponent<WheeledVehicle>();
  // One default wheel gives the vehicle something to report on and makes index 0 valid below.
  v.wheels.resize(1);
  steps(3);
  int missing = 0;
  for (auto& l : log().lines())
    missing += l.text == "physics: WheeledVehicle on 'cart' needs a Rigidbody on the same object";
  EXPECT_EQ(missing, 1) << "once, not every step";
  EXPECT_FALSE(v.wheelInContact(0));

  // The body arrives after the vehicle has already run without one; the wheel's bad radius is then
  // reported and replaced.
  body(o);
  box(o, {1, 0.5f, 1});
  v.wheels[0].radius = -1;
  steps(3);
  EXPECT_TRUE(logged("physics: WheeledVehicle on 'cart' wheel 0: radius -1 must be positive; using 0.4"));
}

}  // namespace
