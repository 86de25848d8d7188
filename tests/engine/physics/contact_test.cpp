/*
 * Runs small scenes of boxes step by step and checks which contact hooks fire, in what order, and
 * how many pairs the world still holds. Probes on the objects write the hooks into one shared
 * journal, which the fixture empties before a test and which some tests clear again to look at a
 * later phase alone. The pair count is checked beside the journal because a pair can outlive the
 * touch that began it. The last test builds its own engine, since its components must exist before
 * physics is installed.
 */
#include <gtest/gtest.h>

#include "engine/module.h"
#include "physics_fixture.h"

using namespace eng;
using namespace physics_testing;
using V = std::vector<std::string>;

namespace {

class PhysicsContacts : public PhysicsTest {};

TEST_F(PhysicsContacts, DroppedBoxReportsOneContactToEachSideAndAgainAfterLifting) {
  ground();
  SceneObject& crate = object("crate", {0, 2, 0});
  box(crate, {1, 1, 1});
  Rigidbody& rb = body(crate);

  steps(100);  // 2 s: falls, lands, settles, sleeps
  EXPECT_EQ(journal(), (V{"ground.contact(crate)", "crate.contact(ground)"}));
  EXPECT_NEAR(crate.position().y, 0.5f, 0.02f) << "rests on the ground";
  EXPECT_EQ(world->pairCount(), 1u);

  steps(150);  // asleep: the pair stays; woken, it does not begin again
  EXPECT_TRUE(rb.isSleeping());
  rb.wakeUp();
  steps(20);
  EXPECT_EQ(journal().size(), 2u);

  // Emptied so that the second landing is compared alone.
  journal().clear();
  crate.setPosition({0, 3, 0});  // code lifts it away; it falls again
  rb.setVelocity(Vec3::zero());
  steps(100);
  EXPECT_EQ(journal(), (V{"ground.contact(crate)", "crate.contact(ground)"}));
}

// A solid pair whose points vanish lingers for three steps: touching again
// within them does not begin it again, touching after them does. Every step
// but the lift itself collects the same pairs as the one before.
TEST_F(PhysicsContacts, ContactBrokenForAFewStepsLingersAndEndsAfterThem) {
  ground();
  SceneObject& crate = object("crate", {0, 2, 0});
  box(crate, {1, 1, 1});
  Rigidbody& rb = body(crate);
  steps(100);
  ASSERT_EQ(journal().size(), 2u);
  // The exact resting pose is kept so that putting the crate back touches at once, with no fall or
  // tilt to add steps to the gap.
  const Vec3 rest = crate.position();
  const Quat restRot = crate.rotation();
  struct Case {
    int liftedSteps;
    size_t pairsWhileLifted;
    V hooks;
  };
  // The cases share one world, and each ends with the crate at rest for the next. Three steps
  // apart keep the pair and journal nothing, four drop it and report anew; the second case of
  // three shows that the count starts over after a fresh contact.
  for (const Case& c : {Case{1, 1, {}}, Case{3, 1, {}}, Case{4, 0, {"ground.contact(crate)", "crate.contact(ground)"}},
                        Case{3, 1, {}}, Case{12, 0, {"ground.contact(crate)", "crate.contact(ground)"}}}) {
    journal().clear();
    // High enough that the crate cannot land by itself during the longest lift: 12 steps are about
    // a quarter of a second, a fall of some 0.3 m under ordinary gravity.
    crate.setPosition(rest + Vec3{0, 3, 0});
    rb.setVelocity(Vec3::zero());
    steps(c.liftedSteps);
    EXPECT_EQ(world->pairCount(), c.pairsWhileLifted) << c.liftedSteps << " steps lifted";
    crate.setPosition(rest);
    crate.setRotation(restRot);
    // Both speeds are cleared, or what was gained while falling would knock the crate off its
    // resting pose.
    rb.setVelocity(Vec3::zero());
    rb.setAngularVelocity(Vec3::zero());
    steps(30);
    EXPECT_EQ(journal(), c.hooks) << c.liftedSteps << " steps lifted";
    EXPECT_EQ(world->pairCount(), 1u);
  }
}

// All three boxes overlap, the trigger included, but none has a body, so no pair is even
// collected.
TEST_F(PhysicsContacts, StaticCollidersNeverReportEachOther) {
  SceneObject& a = object("a", {0, 0, 0});
  box(a, {2, 2, 2});
  SceneObject& b = object("b", {0.5f, 0, 0});
  box(b, {2, 2, 2});
  SceneObject& zone = object("zone", {0, 0.5f, 0});
  box(zone, {2, 2, 2}, true);
  steps(10);
  EXPECT_TRUE(journal().empty());
  EXPECT_EQ(world->pairCount(), 0u);
}

TEST_F(PhysicsContacts, PartOfACompoundReportsToItsObjectAndToTheBodysObject) {
  ground();
  // The body's own box sits above its skid, so only the skid ever touches.
  SceneObject& car = object("car", {0, 2, 0});
  body(car, 10);
  box(car, {1, 0.5f, 1});
  SceneObject& skid = e.createObject("skid", &car);
  // The skid spans 1.1 to 0.9 below the car's origin, while the car's own box ends 0.25 below it.
  // The car therefore rests at y = 1.1.
  skid.setLocalPosition({0, -1, 0});
  skid.addComponent<Probe>();
  box(skid, {1, 0.2f, 1});

  steps(100);
  // The touched part hears of the contact before the object that carries the body. The ground is
  // told once, and of the skid, not the car.
  EXPECT_EQ(journal(), (V{"ground.contact(skid)", "skid.contact(ground)", "car.contact(ground)"}));
  EXPECT_NEAR(car.position().y, 1.1f, 0.03f) << "held up by the skid";
  EXPECT_EQ(skid.getComponent<BoxCollider>()->attachedRigidbody(), car.getComponent<Rigidbody>());
}

TEST_F(PhysicsContacts, LayersThatDoNotCollidePassThroughWithoutReports) {
  ground();
  SceneObject& ghost = object("ghost", {0, 1, 0});
  ghost.setLayer(11);
  box(ghost, {1, 1, 1});
  body(ghost);
  // Set as (0, 11) and read back as (11, 0): the setting holds for both orders.
  world->setLayersCollide(0, 11, false);
  EXPECT_FALSE(world->layersCollide(11, 0));
  steps(50);
  EXPECT_LT(ghost.position().y, -1.0f);
  EXPECT_TRUE(journal().empty());

  // A layer number outside the range is answered with a log line.
  world->setLayersCollide(0, 99, false);
  EXPECT_TRUE(logged("physics: setLayersCollide(0, 99): layers are 0..31"));
}

TEST_F(PhysicsContacts, RemovingATouchingBodyEndsItsPairs) {
  ground();
  // Starts 1 cm deep in the ground, so the pair exists within the first few steps without a fall.
  SceneObject& crate = object("crate", {0, 0.49f, 0});
  box(crate, {1, 1, 1});
  body(crate);
  steps(5);
  ASSERT_EQ(world->pairCount(), 1u);
  // Removal takes the crate's collider, body and pair with it, leaving the ground's collider. The
  // journal still holds just the two entries from the start, so ending a pair adds no contact
  // entry.
  e.remove(crate);
  steps(5);
  EXPECT_EQ(world->pairCount(), 0u);
  EXPECT_EQ(world->colliderCount(), 1u);
  EXPECT_EQ(world->bodyCount(), 0u);
  EXPECT_EQ(journal(), (V{"ground.contact(crate)", "crate.contact(ground)"}));
}

TEST(PhysicsInstall, InstallTakesInComponentsAlreadyInTheWorld) {
  Engine e;
  eng::registerModule(eng::engineModule());
  e.setFrameDuration(Time::kFixedStep);
  SceneObject& o = e.createObject("crate");
  o.setPosition({0, 5, 0});
  o.addComponent<BoxCollider>();
  o.addComponent<Rigidbody>();
  SceneObject& off = e.createObject("off");
  off.addComponent<SphereCollider>();
  // Switched off before the install, so its collider is not counted until setActive(true) below,
  // which adds it without another frame.
  off.setActive(false);
  e.runFrames(10);
  EXPECT_FLOAT_EQ(o.position().y, 5) << "no physics yet";

  PhysicsWorld& w = installPhysics(e);
  // A second install hands back the same world, the one physics() also returns.
  EXPECT_EQ(&installPhysics(e), &w) << "installed once";
  EXPECT_EQ(&physics(), &w);
  EXPECT_EQ(w.bodyCount(), 1u);
  EXPECT_EQ(w.colliderCount(), 1u) << "inactive objects stay out";
  e.runFrames(10);
  EXPECT_LT(o.position().y, 5.0f);
  off.setActive(true);
  EXPECT_EQ(w.colliderCount(), 2u);
}

}  // namespace
