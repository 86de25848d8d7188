/*
 * Checks what rays, spheres and boxes find in a known row of colliders: which object, at what
 * distance and in what order. The fixture sets up a trigger and two solid boxes along +z, and its
 * helpers reduce results to object names so that cases compare as short strings. Tests that need
 * other shapes place them away from the row, at x = 10 or 20, or in front of it. A new collider is
 * found at once, but a moved one only after syncTransforms(), and field changes are checked after
 * a step. Bad arguments find nothing and leave a line in the log.
 */
#include <gtest/gtest.h>

#include "engine/data/internal/scene_builder.h"
#include "physics_fixture.h"

using namespace eng;
using namespace physics_testing;

namespace {

// A layer number, as setLayer takes it; queries take a bit mask, so it is passed to them as 1 <<
// kPlayer.
constexpr int kPlayer = 11;

class PhysicsQueries : public PhysicsTest {
 protected:
  // The base set-up must run first because it creates the world these boxes go into. Seen from the
  // origin, their front faces are at z = 2.5, 4.5 and 9.5.
  void SetUp() override {
    PhysicsTest::SetUp();
    // Along +z from the origin: a trigger, a Default box, a Player box.
    box(object("zone", {0, 0, 3}, false), {1, 1, 1}, true);
    box(object("near", {0, 0, 5}, false), {1, 1, 1});
    SceneObject& far = object("far", {0, 0, 10}, false);
    far.setLayer(kPlayer);
    box(far, {1, 1, 1});
  }
  // Name of the first object hit from the origin along +z, or "-" for none. The direction has
  // length 2 on purpose: maxDistance must still count in world units. If it were scaled by the
  // direction, a limit of 4.4 would reach 8.8 and find "near".
  std::string firstHit(int mask, float maxDistance = kInfinity, bool triggers = false) {
    RaycastHit hit;
    if (!world->raycast({0, 0, 0}, {0, 0, 2}, maxDistance, mask, hit, triggers)) return "-";
    return hit.object->name();
  }
  // Keeps the order of the query's result, so the comparisons below check order as well as
  // content.
  static std::vector<std::string> names(const std::vector<Collider*>& cs) {
    std::vector<std::string> out;
    for (Collider* c : cs) out.push_back(c->object().name());
    return out;
  }
};

// A mask of 0 matches no layer, 4.4 ends just short of the face at 4.5, and with triggers on, the
// zone's face at 2.5 comes first. Naming both layers still gives the nearer box.
TEST_F(PhysicsQueries, RaycastReportsTheNearestHitOnTheMaskedLayers) {
  struct Case {
    int mask;
    float maxDistance;
    bool triggers;
    const char* expected;
  } cases[] = {
      {kAllLayers, kInfinity, false, "near"},
      {1 << kPlayer, kInfinity, false, "far"},
      {layerMask({"Player", "Default"}), kInfinity, false, "near"},
      {0, kInfinity, false, "-"},
      {kAllLayers, 4.4f, false, "-"},
      {kAllLayers, kInfinity, true, "zone"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(firstHit(c.mask, c.maxDistance, c.triggers), c.expected)
        << "mask " << c.mask << " max " << c.maxDistance << " triggers " << c.triggers;

  RaycastHit hit;
  ASSERT_TRUE(world->raycast({0, 0, 0}, {0, 0, 1}, 100, kAllLayers, hit));
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
  EXPECT_NEAR(Vec3::distance(hit.point, {0, 0, 4.5f}), 0, 1e-3f);
  // The normal points back towards the ray's origin.
  EXPECT_NEAR(Vec3::distance(hit.normal, {0, 0, -1}), 0, 1e-4f);
  EXPECT_EQ(hit.collider, e.find("near")->getComponent<BoxCollider>());
  // A collider without a body is a valid hit with no rigidbody, so callers must expect null here.
  EXPECT_EQ(hit.rigidbody, nullptr);

  // The picking ray sees triggers but skips "Ignore Raycast".
  ASSERT_TRUE(world->raycastFromScreen(Ray{{0, 0, 0}, {0, 0, 1}}, hit));
  EXPECT_EQ(hit.object->name(), "zone");
  e.find("zone")->setLayer(layerByName("Ignore Raycast"));
  world->syncTransforms();
  ASSERT_TRUE(world->raycastFromScreen(Ray{{0, 0, 0}, {0, 0, 1}}, hit));
  EXPECT_EQ(hit.object->name(), "near");
}

TEST_F(PhysicsQueries, RaycastAllListsEveryHitNearestFirst) {
  // Cast from behind the row, so the order is the reverse of creation. The faces met are at z =
  // 10.5, 5.5 and 3.5, which gives distances of 9.5, 14.5 and 16.5.
  auto hits = world->raycastAll({0, 0, 20}, {0, 0, -1}, kInfinity, kAllLayers, true);
  std::vector<std::string> got;
  for (auto& h : hits) got.push_back(h.object->name());
  EXPECT_EQ(got, (std::vector<std::string>{"far", "near", "zone"}));
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_NEAR(hits[0].distance, 9.5f, 1e-3f);
  EXPECT_NEAR(hits[2].distance, 16.5f, 1e-3f);
}

TEST_F(PhysicsQueries, OverlapSphereHonoursRadiusMaskAndTriggers) {
  // z = 4 lies midway in the gap from 3.5 to 4.5, half a unit from each box, so a radius of 0.6
  // reaches both and 0.4 neither. Triggers are included unless turned off, unlike in raycast.
  EXPECT_EQ(names(world->overlapSphere({0, 0, 4}, 0.6f)), (std::vector<std::string>{"zone", "near"}));
  EXPECT_EQ(names(world->overlapSphere({0, 0, 4}, 0.4f)), (std::vector<std::string>{}));
  EXPECT_EQ(names(world->overlapSphere({0, 0, 4}, 0.6f, kAllLayers, false)), (std::vector<std::string>{"near"}));
  // This sphere spans z = 2 to 12 and touches all three boxes; the mask alone picks "far".
  EXPECT_EQ(names(world->overlapSphere({0, 0, 7}, 5, 1 << kPlayer)), (std::vector<std::string>{"far"}));
  // A radius of 0 is a valid query for a single point.
  EXPECT_EQ(names(world->overlapSphere({0, 0, 5}, 0)), (std::vector<std::string>{"near"})) << "a point inside";
}

TEST_F(PhysicsQueries, OverlapBoxHonoursItsExtentsRotationMaskAndTriggers) {
  EXPECT_EQ(names(world->overlapBox({0, 0, 4}, {0.6f, 0.6f, 0.6f})), (std::vector<std::string>{"zone", "near"}));
  // Spans z = 3.6 to 4.4, inside the gap. With 0.6 the box spans 3.4 to 4.6 and reaches into both.
  EXPECT_EQ(names(world->overlapBox({0, 0, 4}, {0.5f, 0.5f, 0.4f})), (std::vector<std::string>{})) << "between them";
  EXPECT_EQ(names(world->overlapBox({0, 0, 4}, {0.6f, 0.6f, 0.6f}, Quat::identity(), kAllLayers, false)),
            (std::vector<std::string>{"near"}));
  // A long thin box only reaches "near" when turned to point at it.
  EXPECT_EQ(names(world->overlapBox({0, 0, 3}, {1.6f, 0.05f, 0.05f}, Quat::identity(), kAllLayers, false)),
            (std::vector<std::string>{}));
  // The quarter turn about y lays the long axis along z, from 1.4 to 4.6, just past the face at
  // 4.5. Unturned it extends only 0.05 in z. The zone around its centre is left out because
  // triggers are off.
  EXPECT_EQ(names(world->overlapBox({0, 0, 3}, {1.6f, 0.05f, 0.05f}, Quat::euler(0, 90, 0), kAllLayers, false)),
            (std::vector<std::string>{"near"}));
  EXPECT_EQ(names(world->overlapBox({0, 0, 7}, {5, 5, 5}, Quat::identity(), 1 << kPlayer)),
            (std::vector<std::string>{"far"}));
  // One negative half extent rejects the whole query. The count of exactly 1 also shows that the
  // valid queries above logged nothing of the kind.
  EXPECT_EQ(names(world->overlapBox({0, 0, 0}, {-1, 1, 1})), (std::vector<std::string>{}));
  EXPECT_EQ(log().count("physics: overlapBox needs a finite centre and rotation and half extents of at least 0; "
                        "nothing found"),
            1);
}

TEST_F(PhysicsQueries, QueriesNameTheColliderOfABodyPart) {
  // A body of two parts on different layers; each query sees the part it touches.
  SceneObject& car = object("car", {10, 0, 0}, false);
  // No gravity, so the parts stay at the heights the rays expect.
  Rigidbody& rb = body(car, 1, false);
  box(car, {1, 1, 1});
  SceneObject& roof = e.createObject("roof", &car);
  roof.setLocalPosition({0, 2, 0});
  roof.setLayer(kPlayer);
  box(roof, {1, 1, 1});

  RaycastHit hit;
  ASSERT_TRUE(world->raycast({10, 10, 0}, {0, -1, 0}, 100, kAllLayers, hit));
  EXPECT_EQ(hit.object->name(), "roof");
  // The roof has no body of its own; the hit names the body of its parent.
  EXPECT_EQ(hit.rigidbody, &rb);
  // Mask 1 is layer 0 alone. The ray passes the roof and meets the car's top at y = 0.5, 9.5 below
  // its start.
  ASSERT_TRUE(world->raycast({10, 10, 0}, {0, -1, 0}, 100, 1, hit));
  EXPECT_EQ(hit.object->name(), "car") << "the roof's layer is masked out";
  EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
  EXPECT_EQ(names(world->overlapSphere({10, 2, 0}, 0.2f)), (std::vector<std::string>{"roof"}));
  EXPECT_EQ(names(world->overlapSphere({10, 0, 0}, 0.2f)), (std::vector<std::string>{"car"}));
}

TEST_F(PhysicsQueries, QueriesSeeNewCollidersAtOnceAndMovedOnesAfterSync) {
  SceneObject& wall = object("wall", {0, 0, 1}, false);
  // Its front face is at z = 0.9, ahead of the whole row. Moved up by 5 it clears the ray, but the
  // world keeps the old place until the sync.
  box(wall, {1, 1, 0.2f});
  EXPECT_EQ(firstHit(kAllLayers), "wall");
  wall.setPosition({0, 5, 1});
  EXPECT_EQ(firstHit(kAllLayers), "wall") << "not synced yet";
  world->syncTransforms();
  EXPECT_EQ(firstHit(kAllLayers), "near");
}

// The capsule's radius becomes 0.5 x 2.5 = 1.25 from the larger of x and z. The one along x has a
// scaled length of 4, so its tip is 2 from the centre.
TEST_F(PhysicsQueries, CollidersScaleWithTheirObject) {
  struct Case {
    const char* name;
    Vec3 scale;
    float expectedX;  // where a ray along +x meets the shape, from its centre
  } cases[] = {
      {"box", {2, 1, 1}, -1},             // 1 m box, twice as long in x
      {"sphere", {1, 3, 1}, -1.5f},       // radius 0.5 scaled by the largest axis
      {"capsule", {1, 1, 2.5f}, -1.25f},  // along y: radius scales with max(x, z)
      {"capsuleX", {2, 0.5f, 0.5f}, -2},  // along x: height 2 x 2
  };
  for (const Case& c : cases) {
    SceneObject& o = object(c.name, {20, 0, 0}, false);
    o.setLocalScale(c.scale);
    const std::string n = c.name;
    if (n == "box") {
      o.addComponent<BoxCollider>();
    } else if (n == "sphere") {
      o.addComponent<SphereCollider>();
    } else {
      auto& cap = o.addComponent<CapsuleCollider>();
      cap.direction = n == "capsule" ? 1 : 0;
      if (n == "capsule") cap.height = 8;  // taller than the scaled caps
    }
    RaycastHit hit;
    ASSERT_TRUE(world->raycast({10, 0, 0}, {1, 0, 0}, 100, kAllLayers, hit)) << n;
    EXPECT_NEAR(hit.point.x - 20, c.expectedX, 2e-3f) << n;
    EXPECT_EQ(hit.object, &o) << n;
    // Each case uses the same spot, so the old shape must be gone before the next ray is cast.
    e.remove(o);
    steps(1);
  }
  // A scale changed later is picked up before the next use of the world.
  SceneObject& o = object("late", {20, 0, 0}, false);
  o.addComponent<BoxCollider>();
  // The collider was added at scale 1. At 4 its half width is 2, which moves the face from x =
  // 19.5 to 18.
  o.setLocalScale({4, 1, 1});
  world->syncTransforms();
  RaycastHit hit;
  ASSERT_TRUE(world->raycast({10, 0, 0}, {1, 0, 0}, 100, kAllLayers, hit));
  EXPECT_NEAR(hit.point.x, 18, 2e-3f);
}

TEST_F(PhysicsQueries, FieldsChangedBetweenStepsReshapeTheCollider) {
  // Each kind's own fields and the shared centre, changed by game code after
  // the collider is in the world: the next step builds the new shape.
  struct Case {
    const char* name;
    // Plain function pointers, so the lambdas in the table cannot capture. Each change casts to
    // the type that its own make added; the two must stay matched.
    void (*make)(SceneObject&);
    void (*change)(Collider&);
    float beforeX, afterX;  // where a ray along +x meets the shape, from the object
  } cases[] = {
      {"boxSize", [](SceneObject& o) { o.addComponent<BoxCollider>(); },
       [](Collider& c) {
         static_cast<BoxCollider&>(c).size = {3, 1, 1};
       },
       -0.5f, -1.5f},
      {"boxCenter", [](SceneObject& o) { o.addComponent<BoxCollider>(); },
       [](Collider& c) {
         c.center = {-1, 0, 0};
       },
       -0.5f, -1.5f},
      {"sphereRadius", [](SceneObject& o) { o.addComponent<SphereCollider>(); },
       [](Collider& c) { static_cast<SphereCollider&>(c).radius = 2; }, -0.5f, -2},
      {"sphereCenter", [](SceneObject& o) { o.addComponent<SphereCollider>(); },
       [](Collider& c) {
         c.center = {-1, 0, 0};
       },
       -0.5f, -1.5f},
      {"capsuleDirection", [](SceneObject& o) { o.addComponent<CapsuleCollider>(); },
       [](Collider& c) { static_cast<CapsuleCollider&>(c).direction = 0; }, -0.5f, -1},
      {"capsuleRadius", [](SceneObject& o) { o.addComponent<CapsuleCollider>(); },
       [](Collider& c) { static_cast<CapsuleCollider&>(c).radius = 1; }, -0.5f, -1},
      {"capsuleHeight", [](SceneObject& o) { o.addComponent<CapsuleCollider>().direction = 0; },
       [](Collider& c) { static_cast<CapsuleCollider&>(c).height = 6; }, -1, -3},
  };
  for (const Case& c : cases) {
    SceneObject& o = object(c.name, {20, 0, 0}, false);
    c.make(o);
    // Relative to the object. A miss gives infinity, which fails the EXPECT_NEAR instead of
    // passing for a position.
    auto hitX = [&] {
      RaycastHit hit;
      return world->raycast({10, 0, 0}, {1, 0, 0}, 100, kAllLayers, hit) ? hit.point.x - 20 : kInfinity;
    };
    steps(1);
    EXPECT_NEAR(hitX(), c.beforeX, 2e-3f) << c.name;
    // Looked up through the base class, so one loop serves boxes, spheres and capsules.
    c.change(*o.getComponent<Collider>());
    steps(1);
    EXPECT_NEAR(hitX(), c.afterX, 2e-3f) << c.name;
    e.remove(o);
    steps(1);
  }
}

TEST_F(PhysicsQueries, BadQueriesAreReportedAndFindNothing) {
  RaycastHit hit;
  EXPECT_FALSE(world->raycast({0, 0, 0}, {0, 0, 0}, 10, kAllLayers, hit));
  // A refused ray leaves no collider in the result.
  EXPECT_EQ(hit.collider, nullptr);
  EXPECT_TRUE(logged("physics: raycast needs a finite origin, a non-zero direction"));
  // Any component that is not finite is enough to refuse the query, here x of the origin.
  EXPECT_TRUE(world->raycastAll({NAN, 0, 0}, {0, 0, 1}).empty());
  EXPECT_TRUE(logged("physics: raycastAll needs"));
  // Negative is refused, while 0 is accepted as a point query.
  EXPECT_TRUE(world->overlapSphere({0, 0, 5}, -1).empty());
  EXPECT_TRUE(logged("physics: overlapSphere needs a finite centre and a radius of at least 0"));
}

}  // namespace
