#include <gtest/gtest.h>

#include "physics_fixture.h"

using namespace eng;
using namespace physics_testing;
using V = std::vector<std::string>;

namespace {

// Moves its kinematic body along +x at 5 m/s from code, each physics step.
class Mover : public ScriptComponent {
 public:
  bool useMovePosition = false;
  void physicsTick() override {
    const Vec3 next = object().position() + Vec3{5, 0, 0} * gameTime().deltaTime();
    if (useMovePosition)
      object().getComponent<Rigidbody>()->movePosition(next);
    else
      object().setPosition(next);
  }
  static void bind(ClassBinder<Mover>& b) { b.field("useMovePosition", &Mover::useMovePosition); }
};

// Gives its target a Probe when something enters its zone (a hook that
// changes who hears the step's later hooks).
class GiveProbe : public ScriptComponent {
 public:
  Ref<SceneObject> target;
  void zoneEntered(Collider&) override {
    if (SceneObject* t = target.get(); t && !t->getComponent<Probe>()) t->addComponent<Probe>();
  }
  static void bind(ClassBinder<GiveProbe>&) {}
};

enum class Drive { Velocity, SetPosition, MovePosition };

struct PassCase {
  const char* name;
  Drive drive;
  bool ballIsTrigger;  // else the zone is
};

class ZoneTest : public PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    classes().add<Mover>();
    classes().add<GiveProbe>();
  }
  SceneObject& zone(bool trigger = true) {
    SceneObject& z = object("zone", {0, 0, 0});
    box(z, {2, 2, 2}, trigger);
    return z;
  }
  // A 0.5 m ball without gravity.
  SceneObject& ball(Vec3 at, bool kinematic = false, bool trigger = false, const std::string& name = "ball",
                    bool probe = true) {
    SceneObject& b = object(name, at, probe);
    auto& s = b.addComponent<SphereCollider>();
    s.radius = 0.5f;
    s.isTrigger = trigger;
    body(b, 1, false).isKinematic = kinematic;
    return b;
  }
};

class PhysicsTriggers : public ZoneTest, public ::testing::WithParamInterface<PassCase> {};
class PhysicsTriggerEnds : public ZoneTest {};

TEST_P(PhysicsTriggers, BodyPassingThroughEntersOnceStaysAndExitsOnce) {
  const PassCase& c = GetParam();
  zone(!c.ballIsTrigger);
  SceneObject& b = ball({-3, 0, 0}, c.drive != Drive::Velocity, c.ballIsTrigger);
  if (c.drive == Drive::Velocity)
    b.getComponent<Rigidbody>()->setVelocity({5, 0, 0});
  else
    b.addComponent<Mover>().useMovePosition = c.drive == Drive::MovePosition;

  steps(60);  // 6 m: from x = -3 to x = 3, through the zone (|x| < 1.5 overlaps)
  EXPECT_NEAR(b.position().x, 3, 0.05f);
  EXPECT_EQ(runsOf("zone"), (V{"enter(ball)", "stay(ball)", "exit(ball)"}));
  EXPECT_EQ(runsOf("ball"), (V{"enter(zone)", "stay(zone)", "exit(zone)"}));
  // Inside for 3 m at 0.1 m per step: about 30 steps, the first one an enter.
  EXPECT_NEAR(countOf("zone.stay(ball)"), 29, 2);
  EXPECT_EQ(countOf("ball.stay(zone)"), countOf("zone.stay(ball)"));
  EXPECT_EQ(world->pairCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(, PhysicsTriggers,
                         ::testing::Values(PassCase{"DynamicWithVelocity", Drive::Velocity, false},
                                           PassCase{"KinematicSetPosition", Drive::SetPosition, false},
                                           PassCase{"KinematicMovePosition", Drive::MovePosition, false},
                                           PassCase{"TriggerOnKinematicBodyPastStaticSolid", Drive::SetPosition, true},
                                           PassCase{"TriggerOnKinematicBodyMovedPastStaticSolid", Drive::MovePosition,
                                                    true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTriggerEnds, RemovedWhileInsideEndsWithoutFurtherHooks) {
  SceneObject& z = zone();
  Ref<SceneObject> b = &ball({0, 0, 0});
  steps(3);
  Probe& zp = *z.getComponent<Probe>();
  ASSERT_TRUE(zp.lastEntered.isSet());
  e.remove(*b);
  journal().clear();
  steps(5);
  EXPECT_FALSE(b.isSet());
  EXPECT_FALSE(zp.lastEntered.isSet()) << "the zone's handle to the collider unset itself";
  // The removal came at the end of the frame, after that frame's step.
  EXPECT_EQ(journal(), (V{"zone.stay(ball)", "ball.stay(zone)"}));
  EXPECT_EQ(world->pairCount(), 0u);
  EXPECT_EQ(world->colliderCount(), 1u);
  EXPECT_EQ(world->overlapSphere({0, 0, 0}, 0.1f).size(), 1u);
}

TEST_F(PhysicsTriggerEnds, SideThatLeavesMakesTheOtherExitAndEntersAgainOnReturn) {
  SceneObject& z = zone();
  SceneObject& b = ball({0, 0, 0});
  steps(2);
  journal().clear();

  b.setActive(false);  // its components are off: only the zone hears of it
  steps(2);
  EXPECT_EQ(journal(), (V{"zone.exit(ball)"}));

  journal().clear();
  b.setActive(true);
  steps(1);
  EXPECT_EQ(journal(), (V{"zone.enter(ball)", "ball.enter(zone)"}));

  journal().clear();
  b.getComponent<SphereCollider>()->setEnabled(false);  // the object's scripts still listen
  steps(1);
  EXPECT_EQ(journal(), (V{"zone.exit(ball)", "ball.exit(zone)"}));

  journal().clear();
  b.getComponent<SphereCollider>()->setEnabled(true);
  z.getComponent<BoxCollider>()->isTrigger = false;  // now a solid wall the ball is stuck in
  steps(1);
  EXPECT_EQ(journal(), (V{"zone.contact(ball)", "ball.contact(zone)"}));
}

TEST_F(PhysicsTriggerEnds, HookThatSwitchesTheOtherOffStopsItsHooksAtOnce) {
  SceneObject& z = zone();
  z.getComponent<Probe>()->deactivateOnEnter = true;
  SceneObject& b = ball({0, 0, 0});
  steps(3);
  EXPECT_FALSE(b.activeSelf());
  EXPECT_EQ(journal(), (V{"zone.enter(ball)", "zone.exit(ball)"}));
  EXPECT_EQ(world->pairCount(), 0u);
}

TEST_F(PhysicsTriggerEnds, HearerAddedByAHookHearsTheLaterHooksOfTheSameStep) {
  SceneObject& z = zone();
  SceneObject& b = ball({0.5f, 0, 0}, false, false, "b", false);
  ball({-0.6f, 0, 0}, false, false, "a", false);
  z.addComponent<GiveProbe>().target = &b;
  steps(1);
  // Pairs in entry order: zone with b, then zone with a. b's probe arrives
  // during the zone's first hook, in time for b's side of the same event.
  EXPECT_EQ(journal(), (V{"zone.enter(b)", "b.enter(zone)", "zone.enter(a)"}));
  steps(1);
  EXPECT_EQ(journal(),
            (V{"zone.enter(b)", "b.enter(zone)", "zone.enter(a)", "zone.stay(b)", "b.stay(zone)", "zone.stay(a)"}));
}

TEST_F(PhysicsTriggerEnds, ManyPairsAreDeliveredInTheCollidersEntryOrder) {
  // Three zones over one field of balls, entered between the balls: 270
  // pairs, more than a step sorts by comparison, whose order in Bullet has
  // nothing to do with the entry order the hooks must follow.
  std::vector<std::string> entry;
  std::vector<bool> isZone;
  for (int z = 0; z < 3; ++z) {
    const std::string zn = "zone" + std::to_string(z);
    box(object(zn, {0, 0, 0}), {30, 4, 30}, true);
    entry.push_back(zn);
    isZone.push_back(true);
    for (int k = 0; k < 30; ++k) {
      const int n = 30 * z + k;
      const std::string bn = "b" + std::to_string(n);
      ball({-13.5f + 3.0f * static_cast<float>(n % 10), 0, -13.5f + 3.0f * static_cast<float>(n / 10)}, false, false,
           bn, false);
      entry.push_back(bn);
      isZone.push_back(false);
    }
  }
  V want;
  for (size_t i = 0; i < entry.size(); ++i)
    for (size_t j = i + 1; j < entry.size(); ++j)
      if (isZone[i] != isZone[j])
        want.push_back((isZone[i] ? entry[i] + ".enter(" + entry[j] : entry[j] + ".enter(" + entry[i]) + ")");
  steps(1);
  EXPECT_EQ(journal(), want);
  journal().clear();
  steps(1);
  for (std::string& w : want) w.replace(w.find(".enter("), 7, ".stay(");
  EXPECT_EQ(journal(), want);
}

}  // namespace
