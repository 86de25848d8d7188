/*
 * Runs rigid bodies through the engine a fixed step at a time and checks the velocities,
 * positions, attachments and log lines that result. A case builds objects with the fixture's
 * helpers, changes fields or calls operations on the body, advances with steps and compares with
 * values worked out by hand. One step is 0.02 s, which the expected numbers rely on. Tests that
 * loop over cases in one world remove their objects and step once more before the next case. The
 * last test builds its own engine twice and compares the two runs exactly.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/data/internal/scene_builder.h"
#include "engine/module.h"
#include "physics_fixture.h"

using namespace eng;
using namespace physics_testing;

namespace {

class PhysicsBodies : public PhysicsTest {};

// Compares axis by axis, so the tolerance bounds each component and not the length of the
// difference.
void expectNear(Vec3 got, Vec3 want, float tol, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, tol) << what;
  EXPECT_NEAR(got.y, want.y, tol) << what;
  EXPECT_NEAR(got.z, want.z, tol) << what;
}

// Force and Acceleration act over the step, so they scale with 0.02 s: 10 / 2 * 0.02 = 0.1 and 10
// * 0.02 = 0.2. Impulse and VelocityChange do not: 10 / 2 = 5 and 10. Only Force and Impulse
// divide by the mass.
TEST_F(PhysicsBodies, ForceModesChangeVelocityByTheirLawForOneStep) {
  struct Case {
    ForceMode mode;
    float expected;  // velocity after F = 10 on 2 kg
  } cases[] = {
      {ForceMode::Force, 0.1f},  // F / m * 0.02
      {ForceMode::Acceleration, 0.2f},
      {ForceMode::Impulse, 5},
      {ForceMode::VelocityChange, 10},
  };
  for (const Case& c : cases) {
    SceneObject& o = object("b", {0, 0, 0}, false);
    box(o, {1, 1, 1});
    Rigidbody& rb = body(o, 2, false);
    rb.addForce({10, 0, 0}, c.mode);
    steps(1);
    EXPECT_NEAR(rb.velocity().x, c.expected, 1e-5f) << static_cast<int>(c.mode);
    // A force left in place would be applied again here and double the velocity, for example 0.1
    // to 0.2.
    steps(1);
    EXPECT_NEAR(rb.velocity().x, c.expected, 1e-5f) << "no force in the next step";
    // The removed object is gone only once a frame has ended, so a step follows before the next
    // case puts a box at the same place.
    e.remove(o);
    steps(1);
  }
}

TEST_F(PhysicsBodies, AFieldSetJustBeforeAnOperationAppliesToIt) {
  // Between steps, with no step to apply them: each operation sees the
  // fields as they are now.
  struct Case {
    const char* name;
    void (*act)(Rigidbody&);
    Vec3 velocity, angularVelocity;
  } cases[] = {
      {"kinematic ignores a velocity",
       [](Rigidbody& rb) {
         rb.isKinematic = true;
         rb.setVelocity({1, 0, 0});
       },
       {0, 0, 0},
       {0, 0, 0}},
      {"dynamic again takes it",
       [](Rigidbody& rb) {
         // The first velocity is dropped while kinematic; the second arrives after the flag is
         // cleared and is kept, with no step between.
         rb.isKinematic = true;
         rb.setVelocity({1, 0, 0});
         rb.isKinematic = false;
         rb.setVelocity({2, 0, 0});
       },
       {2, 0, 0},
       {0, 0, 0}},
      {"frozen rotation ignores a spin",
       [](Rigidbody& rb) {
         rb.freezeRotation = true;
         rb.setAngularVelocity({0, 3, 0});
       },
       {0, 0, 0},
       {0, 0, 0}},
      {"an impulse divides by the new mass",
       [](Rigidbody& rb) {
         // 2 / 4 = 0.5; dividing by the mass of 1 the body was made with would give 2.
         rb.mass = 4;
         rb.addForce({2, 0, 0}, ForceMode::Impulse);
       },
       {0.5f, 0, 0},
       {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SceneObject& o = object("b", {0, 0, 0}, false);
    box(o, {1, 1, 1});
    Rigidbody& rb = body(o, 1, false);
    // Steps once with the old field values, so that the change made by the case is really a change
    // to a body already simulated.
    steps(1);
    c.act(rb);
    expectNear(rb.velocity(), c.velocity, 1e-6f, c.name);
    expectNear(rb.angularVelocity(), c.angularVelocity, 1e-6f, c.name);
    e.remove(o);
    steps(1);
  }
}

TEST_F(PhysicsBodies, AForceWakesASleepingBody) {
  SceneObject& o = object("b", {0, 0, 0}, false);
  box(o, {1, 1, 1});
  Rigidbody& rb = body(o, 2, false);
  rb.sleep();
  steps(2);
  EXPECT_TRUE(rb.isSleeping());
  // Wakes the body at once, before any step, and still counts in full in the next one: 10 / 2 *
  // 0.02 = 0.1.
  rb.addForce({10, 0, 0});
  EXPECT_FALSE(rb.isSleeping());
  steps(1);
  EXPECT_NEAR(rb.velocity().x, 0.1f, 1e-5f);
  EXPECT_GT(o.position().x, 0.0f);
}

TEST_F(PhysicsBodies, ExplosionPushesBodiesInRangeAwayAndNothingAtOrBeyondTheRadius) {
  struct Case {
    Vec3 at;
    // Lowers the centre for the direction of the push only. The fall-off keeps the true distance:
    // at 3 m the magnitude is 100 * (1 - 3 / 5) * 0.02 = 0.8, whatever this value is.
    float upwards;
    // At 2 m this gives 100 * 0.6 * 0.02 = 1.2. At 7 m the formula would turn negative and pull
    // the body in, so the expected value there is 0.
    Vec3 velocity;  // power 100, radius 5, 1 kg: |dv| = 100 (1 - d / 5) 0.02
  } cases[] = {
      {{2, 0, 0}, 0, {1.2f, 0, 0}},
      {{0, 0, -4}, 0, {0, 0, -0.4f}},
      {{5, 0, 0}, 0, {0, 0, 0}},
      {{7, 0, 0}, 0, {0, 0, 0}},
      // Direction from 2 m below the centre: (3, 2, 0); magnitude 0.8.
      {{3, 0, 0}, 2, Vec3{3, 2, 0}.normalized() * 0.8f},
  };
  // All bodies share one world, but their boxes start with gaps of at least 0.5 m, so one step
  // cannot make them touch.
  std::vector<Rigidbody*> rbs;
  for (const Case& c : cases) {
    SceneObject& o = object("b", c.at, false);
    box(o, {0.5f, 0.5f, 0.5f});
    rbs.push_back(&body(o, 1, false));
  }
  for (size_t i = 0; i < rbs.size(); ++i) rbs[i]->addExplosionForce(100, {0, 0, 0}, 5, cases[i].upwards);
  steps(1);
  for (size_t i = 0; i < rbs.size(); ++i)
    expectNear(rbs[i]->velocity(), cases[i].velocity, 1e-4f, "case " + std::to_string(i));

  // Radius 0: no fall-off; a negative radius is refused.
  rbs[3]->addExplosionForce(100, {0, 0, 0}, 0, 0, ForceMode::Impulse);
  // This body sat exactly on the radius before and is still at rest, so any push from the refused
  // call would show.
  rbs[2]->addExplosionForce(100, {0, 0, 0}, -1, 0);
  steps(1);
  expectNear(rbs[3]->velocity(), {100, 0, 0}, 1e-3f, "radius 0");
  expectNear(rbs[2]->velocity(), {0, 0, 0}, 1e-6f, "negative radius");
  EXPECT_TRUE(logged("physics: Rigidbody on 'b': addExplosionForce needs finite values and a radius of at least 0"));
}

TEST_F(PhysicsBodies, FreezeRotationKeepsTheRotationThroughATopplingLanding) {
  // The run without freezing is the control: it proves that this landing does turn the box, so the
  // small angle in the other run means something.
  for (bool freeze : {false, true}) {
    SceneObject& g = ground(false);
    SceneObject& o = object("b", {0, 1.5f, 0}, false);
    const Quat start = Quat::euler(0, 0, 30);  // lands on an edge
    o.setRotation(start);
    box(o, {1, 1, 1});
    Rigidbody& rb = body(o);
    rb.freezeRotation = freeze;
    steps(2);
    // Adds a spin about y to the tumble about z that the tilted landing causes, so freezing is
    // tested against both.
    rb.addTorque({0, 0.5f, 0}, ForceMode::Impulse);
    steps(100);
    const float turned = Quat::angle(start, o.rotation());
    if (freeze)
      EXPECT_LT(turned, 0.01f);
    else
      EXPECT_GT(turned, 10.0f);
    // A unit cube's centre rests 0.5 m above the surface when flat and about 0.68 m when tilted by
    // 30 degrees, so both runs end below 1.
    EXPECT_LT(o.position().y, 1.0f) << "it did fall";
    e.remove(o);
    e.remove(g);
    steps(1);
  }
}

TEST_F(PhysicsBodies, GravityPullsBodiesThatUseItAndCodeMovesTeleport) {
  SceneObject& falling = object("falling", {0, 10, 0}, false);
  box(falling, {1, 1, 1});
  body(falling);
  SceneObject& floating = object("floating", {5, 10, 0}, false);
  box(floating, {1, 1, 1});
  body(floating, 1, false);
  steps(50);  // 1 s
  // The tolerance leaves room for stepping: adding gravity to the velocity before each move gives
  // a fall of about 5.00 m in 50 steps, against the exact 4.905 m.
  EXPECT_NEAR(falling.position().y, 10 - 0.5f * 9.81f, 0.15f);
  EXPECT_FLOAT_EQ(floating.position().y, 10);

  floating.setPosition({5, 20, 0});
  steps(1);
  EXPECT_FLOAT_EQ(floating.position().y, 20) << "the body was placed where code put it";
}

TEST_F(PhysicsBodies, KinematicBodyMovedByMovePositionPushesAndSetPositionTeleports) {
  ground(false);
  SceneObject& crate = object("crate", {2, 0.5f, 0}, false);
  box(crate, {1, 1, 1});
  body(crate);
  // At y = 0.6 the unit box has its underside at 0.1, lower than the crate's top but not level
  // with its base.
  SceneObject& pusher = object("pusher", {0, 0.6f, 0}, false);
  box(pusher, {1, 1, 1});
  Rigidbody& p = body(pusher);
  p.isKinematic = true;
  // 0.04 m in each 0.02 s step is 2 m/s, and 50 steps carry the pusher from x = 0 to x = 2.
  for (int i = 0; i < 50; ++i) {  // 2 m/s for 1 s
    p.movePosition(pusher.position() + Vec3{0.04f, 0, 0});
    steps(1);
  }
  EXPECT_NEAR(pusher.position().x, 2, 1e-3f);
  // The pusher's front face ends at x = 2.5, and the crate's centre is half a metre further on, so
  // about 3.
  EXPECT_GT(crate.position().x, 2.9f) << "pushed ahead";
  EXPECT_GT(p.velocity().x, 1.9f) << "a kinematic body has the velocity of its motion";

  // Read as motion, this jump of 12 m in one step would be a velocity of 600 m/s.
  pusher.setPosition({-10, 0.6f, 0});
  steps(1);
  EXPECT_FLOAT_EQ(pusher.position().x, -10);
  EXPECT_NEAR(p.velocity().x, 0, 1e-4f) << "a teleport carries no velocity";
}

TEST_F(PhysicsBodies, CollidersJoinABodyAddedLaterAndStayWhenItIsRemoved) {
  SceneObject& o = object("o", {0, 5, 0}, false);
  BoxCollider& c = box(o, {1, 1, 1});
  steps(1);
  EXPECT_EQ(c.attachedRigidbody(), nullptr);
  Rigidbody& rb = body(o);
  // Checked before any step: the collider reports its new body as soon as that is added.
  EXPECT_EQ(c.attachedRigidbody(), &rb);
  steps(10);
  EXPECT_LT(o.position().y, 5.0f) << "now falls";

  // One step passes before the height is recorded, so a last move during the removal is not
  // mistaken for falling.
  o.removeComponent(rb);
  steps(1);
  const float y = o.position().y;
  steps(10);
  EXPECT_EQ(c.attachedRigidbody(), nullptr);
  EXPECT_EQ(world->bodyCount(), 0u);
  EXPECT_FLOAT_EQ(o.position().y, y) << "static again";
  RaycastHit hit;
  // The ray shows that the collider is still in the world, now without a body.
  EXPECT_TRUE(world->raycast({0, 10, 0}, {0, -1, 0}, 20, kAllLayers, hit));
  EXPECT_EQ(hit.collider, &c);
}

TEST_F(PhysicsBodies, ReparentingAndRelayeringBetweenStepsAreSeenByTheNextStep) {
  // A still collider is checked again every step: nothing about it is
  // taken as known from the last one.
  SceneObject& car = object("car", {0, 5, 0}, false);
  box(car, {1, 1, 1});
  Rigidbody& rb = body(car, 1, false);
  SceneObject& part = object("part", {3, 5, 0}, false);
  BoxCollider& c = box(part, {1, 1, 1});
  steps(5);
  EXPECT_EQ(c.attachedRigidbody(), nullptr);
  part.setParent(&car);
  steps(1);
  EXPECT_EQ(c.attachedRigidbody(), &rb) << "joins the body it now hangs from";
  part.setParent(nullptr);
  steps(1);
  EXPECT_EQ(c.attachedRigidbody(), nullptr) << "static again";

  // A crate falling onto the static part passes through once the part's
  // layer stops colliding with the crate's.
  world->setLayersCollide(0, 12, false);
  // The part's top is at 5.5, so the crate falls half a metre and settles with its centre at 6.
  SceneObject& crate = object("crate", {3, 6.5f, 0}, false);
  box(crate, {1, 1, 1});
  body(crate);
  steps(60);
  EXPECT_NEAR(crate.position().y, 6, 0.05f) << "rests on the part";
  part.setLayer(12);
  // A crate that has rested this long may be asleep, and would then hang in place although its
  // support no longer collides.
  crate.getComponent<Rigidbody>()->wakeUp();
  steps(30);
  EXPECT_LT(crate.position().y, 5.0f) << "falls through it";
}

TEST_F(PhysicsBodies, SceneDataSetsFieldsAndBadValuesAreReportedAndReplaced) {
  auto built = SceneBuilder::buildSceneText(R"({"objects": [
    {"name": "crate", "position": [0, 0, 0], "components": [
      {"class": "Rigidbody", "mass": -1, "useGravity": false, "drag": 0.5},
      {"class": "BoxCollider", "size": [-2, 1, 1], "center": [0, 0, 1]},
      {"class": "CapsuleCollider", "radius": 0.25, "height": 3, "direction": 7, "isTrigger": true}]}]})",
                                            "test.json");
  ASSERT_EQ(built.error, "");
  // Hands the built objects to the engine; from here they are reached through the engine and not
  // through built.
  e.adoptRoots(std::move(built.roots));
  SceneObject& crate = *e.find("crate");
  Rigidbody& rb = *crate.getComponent<Rigidbody>();
  EXPECT_FLOAT_EQ(rb.drag, 0.5f);
  EXPECT_FALSE(rb.useGravity);
  EXPECT_TRUE(crate.getComponent<CapsuleCollider>()->isTrigger);
  EXPECT_TRUE(logged("physics: Rigidbody on 'crate' has mass -1; mass must be positive, using 1"));

  RaycastHit hit;
  // Runs at z = 1, through the middle of the shifted box and clear of the 0.25 m capsule at z = 0.
  // Width 2 puts the near face at x = -1.
  ASSERT_TRUE(world->raycast({-5, 0, 1}, {1, 0, 0}, 10, kAllLayers, hit));
  EXPECT_NEAR(hit.point.x, -1, 1e-3f) << "size 2 wide, shifted by its center";
  EXPECT_TRUE(logged("physics: BoxCollider on 'crate' has size (-2, 1, 1)"));
  EXPECT_TRUE(logged("physics: CapsuleCollider on 'crate' has direction 7"));
  // The last argument lets the ray hit triggers, which the capsule is. At z = 0 it misses the box,
  // which begins at z = 0.5, and meets the capsule's top at 3 / 2 = 1.5.
  ASSERT_TRUE(world->raycast({0, 5, 0}, {0, -1, 0}, 10, kAllLayers, hit, true));
  EXPECT_NEAR(hit.point.y, 1.5f, 1e-3f) << "the capsule stands along y";

  rb.addForce({10, 0, 0});
  steps(1);
  EXPECT_NEAR(rb.velocity().x, 0.2f, 3e-3f) << "mass 1 used (and a little drag)";
  // The count is taken after a step has already used the bad values, so a report repeated in later
  // steps would raise it.
  const size_t lines = log().lines().size();
  steps(5);
  EXPECT_EQ(log().lines().size(), lines) << "reported once, not every step";
}

// A small pile: the same inputs must give the same numbers, bit for bit.
std::vector<Vec3> runPile() {
  // Each call has its own engine and world, so the second run cannot start from bodies the first
  // one left.
  Engine e;
  eng::registerModule(eng::engineModule());
  // Makes a frame as long as a physics step, so 150 frames are 3 s of simulation.
  e.setFrameDuration(Time::kFixedStep);
  installPhysics(e);
  SceneObject& g = e.createObject("ground");
  g.setPosition({0, -0.5f, 0});
  g.addComponent<BoxCollider>().size = {20, 1, 20};
  std::vector<SceneObject*> objs;
  for (int i = 0; i < 20; ++i) {
    SceneObject& o = e.createObject("b");
    // Offsets and turns depend on the index alone, with no random source. The bodies start 1.1 m
    // apart in height, from 1 to 21.9, and off centre so that the stack topples.
    o.setPosition(
        {0.3f * static_cast<float>(i % 3), 1.0f + 1.1f * static_cast<float>(i), 0.2f * static_cast<float>(i % 2)});
    o.setEulerAngles({0, 17.0f * static_cast<float>(i), 5});
    if (i % 2)
      o.addComponent<SphereCollider>();
    else
      o.addComponent<BoxCollider>();
    o.addComponent<Rigidbody>();
    objs.push_back(&o);
  }
  e.runFrames(150);
  std::vector<Vec3> out;
  // Copies the positions out, because the objects go away with the local engine on return.
  for (SceneObject* o : objs) out.push_back(o->position());
  return out;
}

TEST(PhysicsDeterminism, SameInputsGiveTheSameResults) {
  const auto a = runPile();
  const auto b = runPile();
  ASSERT_EQ(a.size(), b.size());
  // Exact comparison on purpose: a tolerance would hide small differences between the runs.
  for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]) << i;
  float spread = 0;
  for (const Vec3& p : a) spread = std::max(spread, std::fabs(p.x) + std::fabs(p.z));
  EXPECT_GT(spread, 0.5f) << "the pile really collapsed";
}

}  // namespace
