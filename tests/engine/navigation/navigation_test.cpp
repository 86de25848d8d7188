// Navigation on the real Recast/Detour: meshes built from a small scene,
// sampling, and agents walked by the crowd in the engine's frame loop.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/core/log.h"
#include "engine/data/internal/scene_builder.h"
#include "engine/engine.h"
#include "engine/module.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/physics.h"

using namespace eng;

namespace {

// A 40 x 40 floor at y = 0; a wall across it at x = 0 for |z| < 8; a low
// pad of area 1 at x = -12; an island at x = 30 that no path reaches.
constexpr const char* kFixture = R"({"objects": [
  {"name": "Nav", "components": [{"class": "NavMeshSettings", "agentRadius": 0.5}]},
  {"name": "Floor", "position": [0, -0.5, 0],
   "components": [{"class": "BoxCollider", "size": [40, 1, 40]}, {"class": "NavMeshSource"}]},
  {"name": "Wall", "position": [0, 1, 0],
   "components": [{"class": "BoxCollider", "size": [1, 2, 16]}, {"class": "NavMeshSource", "walkable": false}]},
  {"name": "Pad", "position": [-12, 0.05, 0],
   "components": [{"class": "BoxCollider", "size": [4, 0.1, 4]}, {"class": "NavMeshSource", "area": 1}]},
  {"name": "Island", "position": [30, -0.5, 0],
   "components": [{"class": "BoxCollider", "size": [6, 1, 6]}, {"class": "NavMeshSource"}]}
]})";

int linesContaining(const std::string& part) {
  int n = 0;
  for (const auto& l : log().lines()) n += l.text.find(part) != std::string::npos ? 1 : 0;
  return n;
}

class Navigation : public ::testing::Test {
 protected:
  void SetUp() override {
    registerModule(engineModule());
    log().clear();
  }
  void load(const std::string& json) {
    BuiltScene s = SceneBuilder::buildSceneText(json, "nav.json");
    ASSERT_EQ(s.error, "");
    e.adoptRoots(std::move(s.roots));
  }
  NavAgent& agent(const std::string& name, Vec3 at) {
    SceneObject& o = e.createObject(name);
    o.setPosition(at);
    NavAgent& a = o.addComponent<NavAgent>();
    e.refreshTree(o);
    return a;
  }
  // Runs frames until the agent has no path (or the time is up); returns the
  // largest |z| it reached on the way.
  float walk(NavAgent& a, float seconds) {
    float maxZ = 0;
    for (int i = 0; i < static_cast<int>(seconds * 60) && a.hasPath(); ++i) {
      e.frame();
      maxZ = std::max(maxZ, std::fabs(a.object().position().z));
    }
    return maxZ;
  }
  Engine e;
  NavigationService& nav = installNavigation(e);
};

TEST_F(Navigation, BuildsAMeshFromTheSceneSources) {
  load(kFixture);
  ASSERT_TRUE(nav.ensureMesh());
  EXPECT_TRUE(nav.lastBuild().ok);
  EXPECT_EQ(nav.lastBuild().triangles, 4 * 12);
  EXPECT_GT(nav.lastBuild().polygons, 0);
  // The wall blocks, the floor beside it is walkable.
  NavMeshHit hit;
  EXPECT_FALSE(nav.samplePosition({0, 2, 0}, hit, 0.4f, kNavAllAreas));
  EXPECT_TRUE(nav.samplePosition({-3, 0, 0}, hit, 0.2f, kNavAllAreas));
}

TEST_F(Navigation, SamplesWithinTheRadiusAndByAreaMask) {
  load(kFixture);
  struct Case {
    Vec3 at;
    float radius;
    int mask;
    bool hit;
    int area;
  };
  const Case cases[] = {
      {{-5, 3, 5}, 4, kNavAllAreas, true, 0},       // straight down onto the floor
      {{-5, 3, 5}, 2.5f, kNavAllAreas, false, -1},  // the floor is 3 away
      {{-12, 1, 0}, 1.5f, 2, true, 1},              // the pad is area 1
      {{-12, 1, 0}, 1.5f, 1, false, -1},            // area 0 only: the pad does not count
      {{-12, 0.2f, 0}, 4, 1, true, 0},              // ... and the floor round it does
  };
  for (const Case& c : cases) {
    NavMeshHit hit;
    bool got = nav.samplePosition(c.at, hit, c.radius, c.mask);
    SCOPED_TRACE(std::to_string(c.at.x) + " r " + std::to_string(c.radius) + " mask " + std::to_string(c.mask));
    EXPECT_EQ(got, c.hit);
    EXPECT_EQ(hit.hit, c.hit);
    if (c.hit) {
      EXPECT_LE(hit.distance, c.radius);
      EXPECT_EQ(hit.area, c.area);
    } else {
      EXPECT_TRUE(std::isinf(hit.position.x));
    }
  }
  NavMeshHit down;
  ASSERT_TRUE(nav.samplePosition({-5, 3, 5}, down, 4, kNavAllAreas));
  EXPECT_NEAR(down.position.y, 0, 0.15f);
  EXPECT_NEAR(down.distance, 3, 0.15f);
}

TEST_F(Navigation, AgentWalksRoundTheWallToItsDestination) {
  load(kFixture);
  NavAgent& a = agent("Walker", {-5, 0, 0});
  e.frame();
  ASSERT_TRUE(a.isOnNavMesh());
  ASSERT_TRUE(a.setDestination({5, 0, 0}));
  EXPECT_TRUE(a.hasPath());
  e.frame();
  EXPECT_GT(a.velocity().length(), 0);
  float maxZ = walk(a, 20);
  EXPECT_FALSE(a.hasPath());
  EXPECT_LT(Vec3::distance(a.object().position(), {5, 0, 0}), 0.1f);
  EXPECT_GT(maxZ, 8);  // it went round the end of the wall
}

TEST_F(Navigation, UnreachableDestinationEndsAtTheNearestReachablePoint) {
  load(kFixture);
  NavAgent& a = agent("Walker", {10, 0, 0});
  ASSERT_TRUE(a.setDestination({30, 0, 0}));  // the island
  walk(a, 20);
  EXPECT_FALSE(a.hasPath());
  Vec3 p = a.object().position();
  EXPECT_NEAR(p.x, 19.5f, 0.3f);  // the floor's edge less the agent radius
  EXPECT_NEAR(p.z, 0, 0.3f);
  // A point in the air far off the mesh: the nearest point below it.
  ASSERT_TRUE(a.setDestination({15, 50, 3}));
  walk(a, 20);
  EXPECT_LT(Vec3::distance(a.object().position(), {15, 0, 3}), 0.1f);
}

TEST_F(Navigation, AgentsMoveInScaledTime) {
  load(kFixture);
  NavAgent& a = agent("Walker", {-15, 0, 10});
  a.setDestination({15, 0, 10});
  e.frame();
  e.time().setTimeScale(0);
  Vec3 before = a.object().position();
  e.runFrames(30);
  EXPECT_EQ(a.object().position().x, before.x);
  EXPECT_TRUE(a.hasPath());
  e.time().setTimeScale(1);
  e.runFrames(30);
  EXPECT_GT(a.object().position().x, before.x + 1);
}

TEST_F(Navigation, ObjectMovedByCodeRejoinsTheMeshThere) {
  load(kFixture);
  NavAgent& a = agent("Walker", {-5, 0, 0});
  e.frame();
  a.object().setPosition({-5, 0.02f, 12});
  e.frame();
  EXPECT_LT(Vec3::distance(a.object().position(), {-5, 0, 12}), 0.1f);
  EXPECT_TRUE(a.setDestination({-5, 0, 15}));
  walk(a, 5);
  EXPECT_LT(Vec3::distance(a.object().position(), {-5, 0, 15}), 0.1f);
}

TEST_F(Navigation, WithoutAMeshAnAgentLogsOnceAndStaysPut) {
  // No sources at all; then a scene whose only source blocks; then a box too
  // small for the agent: none makes a mesh, none crashes.
  const char* scenes[] = {
      R"({"objects": []})",
      R"({"objects": [{"name": "Rock", "components": [{"class": "BoxCollider"},
          {"class": "NavMeshSource", "walkable": false}]}]})",
      R"({"objects": [{"name": "Speck", "components": [{"class": "BoxCollider", "size": [0.3, 0.3, 0.3]},
          {"class": "NavMeshSource"}]}]})",
  };
  for (const char* json : scenes) {
    SCOPED_TRACE(json);
    e.clearWorld();
    log().clear();
    load(json);
    NavAgent& a = agent("Lost", {1, 0, 1});
    e.runFrames(10);
    EXPECT_FALSE(a.setDestination({3, 0, 3}));
    e.runFrames(10);
    EXPECT_FALSE(a.hasPath());
    EXPECT_EQ(a.object().position(), Vec3(1, 0, 1));
    EXPECT_EQ(linesContaining("NavAgent on 'Lost': the scene has no navigation mesh; the agent stays put"), 1);
  }
}

TEST_F(Navigation, ManyAgentsGrowTheCrowdAndKeepTheirGoals) {
  load(kFixture);
  std::vector<NavAgent*> all;
  for (int i = 0; i < 80; ++i) {
    NavAgent& a = agent("A" + std::to_string(i),
                        {-18.0f + static_cast<float>(i % 10) * 1.2f, 0, -18.0f + static_cast<float>(i / 10) * 1.2f});
    all.push_back(&a);
  }
  e.frame();
  for (NavAgent* a : all) {
    ASSERT_TRUE(a->isOnNavMesh());
    a->setDestination({-10, 0, 10});
  }
  e.runFrames(60);
  int moving = 0;
  for (NavAgent* a : all) moving += a->object().position().z > -17.5f ? 1 : 0;
  EXPECT_GT(moving, 60);
}

TEST_F(Navigation, BadDestinationIsRefusedOnce) {
  load(kFixture);
  NavAgent& a = agent("Walker", {-5, 0, 0});
  e.frame();
  ASSERT_TRUE(a.setDestination({-5, 0, 5}));
  float inf = std::numeric_limits<float>::infinity();
  EXPECT_FALSE(a.setDestination({inf, inf, inf}));
  EXPECT_FALSE(a.setDestination({NAN, 0, 0}));
  EXPECT_EQ(a.destination(), Vec3(-5, 0, 5));
  EXPECT_TRUE(a.hasPath());
  EXPECT_EQ(linesContaining("is not a point; ignored"), 1);
}

}  // namespace
