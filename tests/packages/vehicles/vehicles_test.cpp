/*
 * Drives the vehicle components through scripted input and real physics steps, then checks where
 * things end up. Input goes from axes, pedals, wheel or tilt into the controller's steer and
 * throttle, which move a wheeled body along a road. Traffic cars, the follow camera and the water
 * drop effect are tested apart from the steering, each with the few objects it needs. Most driving
 * checks use bounds rather than exact values, because the result comes out of a simulation.
 */
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "modules/modules.h"
#include "packages/vehicles/drive_controls.h"
#include "packages/vehicles/follow_camera.h"
#include "packages/vehicles/steering_settings.h"
#include "packages/vehicles/traffic_car.h"
#include "packages/vehicles/vehicle_controller.h"
#include "packages/vehicles/water_drop_effect.h"

using namespace vehicles;

namespace {

class VehiclesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The classes are registered before the reset so that it reaches their statics. The steering
    // mode lives in such statics, and the reset here and in TearDown keeps a mode chosen by one
    // test out of the next.
    game::registerModules();
    eng::classes().resetStatics();
    eng::installInput(e);
    eng::installPhysics(e);
  }
  void TearDown() override { eng::classes().resetStatics(); }

  // A long flat road and a four-wheeled car on it, facing +z.
  VehicleController& car() {
    eng::SceneObject& road = e.createObject("Road");
    // The box is 1 high and centred at -0.5, so its top lies at y 0. Its length of 500 around z
    // 200 covers -50 to 450, which leaves room to reverse behind the start.
    road.setPosition({0, -0.5f, 200});
    road.addComponent<eng::BoxCollider>().size = {20, 1, 500};
    eng::SceneObject& c = e.createObject("Car");
    c.setPosition({0, 0.6f, 0});
    c.addComponent<eng::Rigidbody>().mass = 1200;
    auto& box = c.addComponent<eng::BoxCollider>();
    box.size = {1.8f, 0.8f, 4.2f};
    box.center = {0, 0.55f, 0};
    auto& v = c.addComponent<eng::WheeledVehicle>();
    // The front pair comes first in the list. The sign of z alone decides the role: wheels at 1.4
    // steer, wheels at -1.3 drive.
    for (float z : {1.4f, -1.3f})
      for (float x : {-0.8f, 0.8f}) {
        eng::WheelSettings w;
        w.connectionPoint = {x, 0.3f, z};
        w.radius = 0.36f;
        w.suspensionStiffness = 22;
        w.friction = 6;
        w.rollInfluence = 0.05f;
        w.steered = z > 0;
        w.driven = z < 0;
        v.wheels.push_back(w);
      }
    vehicle = &v;
    return c.addComponent<VehicleController>();
  }
  eng::ScriptedInput& in() { return eng::input().scripted(); }

  eng::Engine e;
  eng::WheeledVehicle* vehicle = nullptr;
};

TEST_F(VehiclesTest, EachSteeringModeReadsItsOwnInput) {
  VehicleController& c = car();
  eng::SceneObject& ui = e.createObject("Controls");
  auto& gas = e.createObject("Gas", &ui).addComponent<VehicleButton>();
  auto& left = e.createObject("Left", &ui).addComponent<VehicleButton>();
  left.kind = PedalKind::Left;
  auto& wheel = e.createObject("Wheel", &ui).addComponent<SteeringWheel>();
  wheel.returnSpeed = 0;  // stays where the test turns it

  struct Case {
    const char* mode;
    bool tilt, wheelMode;
    float expectSteer;
  };
  in().setAxis("Horizontal", 0.5f);
  in().setAcceleration({-0.25f, 0, 0});
  wheel.angle = 225;  // half of 450
  left.Hold();        // -1 with the axis' +0.5: -0.5
  // All the inputs are held at once and only the mode changes. The wheel gives 225 / 450 = 0.5,
  // and tilt counts double, so -0.25 becomes -0.5.
  const Case cases[] = {{"buttons", false, false, -0.5f}, {"wheel", false, true, 0.5f}, {"tilt", true, false, -0.5f}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.mode);
    SteeringSettings::useAccelerometer = k.tilt;
    SteeringSettings::useSteeringWheel = k.wheelMode;
    e.runFrames(3);
    EXPECT_FLOAT_EQ(c.steer, k.expectSteer);
  }
  // Throttle: pedal buttons and the "Vertical" axis in every mode.
  EXPECT_EQ(c.throttle, 0.f);
  gas.Hold();
  e.runFrames(2);
  EXPECT_EQ(c.throttle, 1.f);
  // Pedal and axis add up: 1 - 0.5 = 0.5. Once the pedal is gone, the axis alone leaves -0.5.
  in().setAxis("Vertical", -0.5f);
  e.runFrames(2);
  EXPECT_EQ(c.throttle, 0.5f);
  // A button switched off lets go.
  gas.object().setActive(false);
  e.runFrames(2);
  EXPECT_EQ(c.throttle, -0.5f);
}

TEST_F(VehiclesTest, ThrottleDrivesForwardBrakeStopsAndBackReverses) {
  VehicleController& c = car();
  e.runFrames(60);  // settle on the springs
  in().setAxis("Vertical", 1);
  e.runFrames(180);
  const float fast = c.speed();
  EXPECT_GT(fast, 8.f);
  EXPECT_GT(c.object().position().z, 10.f);
  EXPECT_NEAR(c.object().position().x, 0, 0.5f) << "straight without steering";
  // The same input first brakes and then reverses. Speed is signed, so going backwards reads as
  // negative; the 0.5 allows for a little overshoot of the limit.
  in().setAxis("Vertical", -1);
  e.runFrames(300);
  EXPECT_LT(c.speed(), -1.f) << "stopped, then reversing";
  EXPECT_GE(c.speed(), -c.maxReverseSpeed - 0.5f);
  // The car is still rolling backwards here, so the 4 seconds must cover stopping as well as the
  // turn to the right.
  in().setAxis("Vertical", 1);
  in().setAxis("Horizontal", 1);
  e.runFrames(240);
  EXPECT_GT(c.object().position().x, 2.f) << "positive steering turns right";
  EXPECT_LE(c.speed(), c.maxSpeed + 0.5f);
}

TEST_F(VehiclesTest, TrafficFollowsItsWaypointsAndStartsOver) {
  eng::SceneObject& route = e.createObject("Route");
  auto& t = e.createObject("Traffic").addComponent<TrafficCar>();
  // A kinematic body is not moved by forces or gravity, so the position checked below comes from
  // the waypoint following alone.
  t.object().addComponent<eng::Rigidbody>().isKinematic = true;
  t.object().addComponent<eng::BoxCollider>();
  for (float z : {0.f, 10.f, 20.f}) {
    eng::SceneObject& w = e.createObject("P", &route);
    w.setPosition({5, 0, z});
    t.waypoints.emplace_back(w);
  }
  t.object().setPosition({5, 0, 0});
  // The car already stands on point 0, so it heads for point 1 first.
  t.next = 1;
  t.speed = 10;
  e.runFrames(60);  // 1 s: 10 m
  EXPECT_NEAR(t.object().position().z, 10, 0.5f);
  EXPECT_NEAR(eng::Vec3::angle(t.object().forward(), eng::Vec3::forward()), 0, 1);
  // The last 10 m take 60 frames, and the 10 left over carry it less than 2 m from the start.
  // Driving back from the end instead would leave it near z 18.
  e.runFrames(70);  // past the end: back to the start
  EXPECT_LT(t.object().position().z, 5.f);
  t.loop = false;
  // At most 20 m remain, about 120 frames, so the rest of the run shows that it stays at the end.
  e.runFrames(200);
  EXPECT_NEAR(t.object().position().z, 20, 0.5f) << "without loop it stops at the last point";
}

TEST_F(VehiclesTest, FollowCameraTrailsTheCarUntilSwitchedOff) {
  VehicleController& c = car();
  eng::SceneObject& cam = e.createObject("Cam");
  cam.setPosition({1000, 0, 0});
  auto& f = cam.addComponent<FollowCamera>();
  // Far away at the start: it jumps to its place instead of easing there.
  e.runFrames(1);
  EXPECT_LT(eng::Vec3::distance(cam.position(), c.object().position()), 10.f);
  f.damping = 1000;  // no lag: lands on its place each frame
  e.runFrames(2);
  // World forward stands in for the car's own direction, which holds because the car has not been
  // steered and still faces +z.
  const eng::Vec3 behind = c.object().position() - eng::Vec3::forward() * f.distance + eng::Vec3::up() * f.height;
  EXPECT_NEAR(eng::Vec3::distance(cam.position(), behind), 0, 0.05f);
  f.setEnabled(false);
  const eng::Vec3 stay = cam.position();
  in().setAxis("Vertical", 1);
  e.runFrames(120);
  EXPECT_EQ(cam.position(), stay);
}

// The drops draw through the material the field names now, with this frame's
// scroll and distortion; switching the material switches every property.
TEST_F(VehiclesTest, WaterDropsDrawThroughTheCurrentMaterialWithTheScroll) {
  // Only this test needs the render service, so it is installed here and not in SetUp.
  eng::RenderService& render = eng::installRender(e);
  eng::SceneObject& cam = e.createObject("Main Camera");
  cam.setTag("MainCamera");
  cam.addComponent<eng::Camera>();
  WaterDropEffect& drops = cam.addComponent<WaterDropEffect>();
  // The two materials share no property: the tint is only in the first, the fog only in the
  // second. Anything carried over by the switch therefore shows.
  auto rain = std::make_shared<eng::Material>();
  rain->name = "Rain";
  rain->colors["_Tint"] = eng::Rgba{0, 0, 1, 1};
  auto mist = std::make_shared<eng::Material>();
  mist->name = "Mist";
  mist->floats["_Fog"] = 3;
  drops.material = rain;
  drops.speed = 0.5f;
  drops.distortion = 0.25f;
  for (int i = 0; i < 3; ++i) e.frame();
  // The list holds one entry even after three frames, so it covers the latest frame only. Call
  // this again after each frame rather than keep the reference it returns.
  auto drawn = [&]() -> const eng::Material& {
    EXPECT_EQ(render.blits().size(), 1u);
    return render.blits().back().material;
  };
  EXPECT_EQ(drawn().name, "Rain");
  EXPECT_EQ(drawn().colors.count("_Tint"), 1u);
  EXPECT_FLOAT_EQ(drawn().floats.at("_Distortion"), 0.25f);
  // The offset is time * speed wrapped into 0 to 1: at 0.05 s and speed 0.5 it is 0.025.
  EXPECT_FLOAT_EQ(drawn().textureOffsets.at("_DropTex").y, std::fmod(eng::gameTime().time() * 0.5f, 1.0f));

  drops.material = mist;
  drops.distortion = 0.75f;
  e.frame();
  EXPECT_EQ(drawn().name, "Mist");
  EXPECT_EQ(drawn().colors.count("_Tint"), 0u) << "nothing of the last material is left";
  EXPECT_FLOAT_EQ(drawn().floats.at("_Fog"), 3);
  EXPECT_FLOAT_EQ(drawn().floats.at("_Distortion"), 0.75f);

  drops.material = nullptr;
  e.frame();
  EXPECT_FALSE(render.blits().back().throughMaterial) << "without a material the image passes through";
}

}  // namespace
