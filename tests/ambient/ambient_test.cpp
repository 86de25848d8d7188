// The ambient characters on a real navigation mesh: followers, spectators,
// the carried hat, the wanderer, the click-to-move hero and the kill zone.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ambient/bomb.h"
#include "ambient/followers.h"
#include "ambient/walkers.h"
#include "engine/core/log.h"
#include "engine/data/internal/scene_builder.h"
#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "modules/modules.h"
#include "packages/brawler/health.h"

using namespace eng;

namespace {

// A 40 x 40 floor at y = 0 with a wall across it at x = 0 for |z| < 8.
constexpr const char* kGround = R"(
  {"name": "Floor", "position": [0, -0.5, 0],
   "components": [{"class": "BoxCollider", "size": [40, 1, 40]}, {"class": "NavMeshSource"}]},
  {"name": "Wall", "position": [0, 1, 0],
   "components": [{"class": "BoxCollider", "size": [1, 2, 16]}, {"class": "NavMeshSource", "walkable": false}]})";

// Both clips loop, so neither ends by itself and currentClip changes only when a script switches
// it.
constexpr const char* kClips = R"({"class": "Animation", "clips": [{"name": "idle", "length": 1, "loop": true},
                                                                    {"name": "walk", "length": 1, "loop": true}]})";

// Writes one follower as a JSON object without a comma on either side; callers put the separators
// in. The stopping distance of 1.5 is what the distance checks further down allow for.
std::string member(const std::string& name, const std::string& tag, float x, float z) {
  return R"({"name": ")" + name + R"(", "tag": ")" + tag + R"(", "position": [)" + std::to_string(x) + ", 0, " +
         std::to_string(z) + R"(], "components": [{"class": "NavAgent", "stoppingDistance": 1.5, "radius": 0.3}, )" +
         kClips + R"(, {"class": "clanmememberai"}]})";
}

// Counts the death handling a unit's health runs.
struct DeathProbe : ScriptComponent {
  int deaths = 0;
  // Bound by name, which is the probe's only link to the health component: it overrides nothing.
  void Death() { ++deaths; }
  static void bind(ClassBinder<DeathProbe>& b) { b.op("Death", &DeathProbe::Death); }
};

// Every test gets its own engine, as the framework builds a new fixture object for each. load()
// puts a scene on the common ground, and obj() finds its objects by name.
class Ambient : public ::testing::Test {
 protected:
  void SetUp() override {
    game::registerModules();
    classes().add<DeathProbe>();
    game::installModules(e);
    // Cleared after the modules are installed, so that log counts cover the test alone.
    log().clear();
    // Scripted input can outlast a test: one of the click tests ends with mouse button 0 still
    // held.
    input().scripted().releaseAll();
  }
  // The text is pasted straight after the ground objects, so it must be empty or begin with a
  // comma.
  void load(const std::string& objects) {
    BuiltScene s =
        SceneBuilder::buildSceneText(R"({"objects": [)" + std::string(kGround) + objects + "]}", "ambient.json");
    // A failed ASSERT leaves only load(); the calling test would go on without its scene.
    ASSERT_EQ(s.error, "");
    e.adoptRoots(std::move(s.roots));
  }
  // The name must exist in the scene, because the result of find is dereferenced at once.
  SceneObject& obj(const std::string& name) { return *e.find(name); }
  Engine e;
};

TEST_F(Ambient, EveryNonHenMemberThatStartsCountsAChick) {
  // Starting from 5 shows that the members add to the stored count: three without the hen tag make
  // it 8, and the hen adds none.
  e.store().setInt("chick", 5);
  load(R"(, {"name": "Hero", "tag": "Player", "position": [-5, 0, 10]},)" + member("Hen", "hen", -5, 12) + "," +
       member("C1", "Untagged", -6, 13) + "," + member("C2", "Untagged", -4, 13) + "," +
       member("C3", "Untagged", -5, 14));
  e.runFrames(3);
  EXPECT_EQ(e.store().getInt("chick"), 8);
  // The chain of followers: the hen follows the object tagged Player, and the chicks follow the
  // hen.
  EXPECT_EQ(obj("Hen").getComponent<clanmememberai>()->player.get(), &obj("Hero"));
  EXPECT_EQ(obj("C2").getComponent<clanmememberai>()->player.get(), &obj("Hen"));
}

TEST_F(Ambient, TheFlockFollowsTheHeroRoundTheWall) {
  load(R"(, {"name": "Hero", "tag": "Player", "position": [-5, 0, 0],
             "components": [{"class": "NavAgent", "speed": 3}]},)" +
       member("Hen", "hen", -8, 2) + "," + member("Chick", "Untagged", -9, 3));
  e.frame();
  Animation& henAnim = *obj("Hen").getComponent<Animation>();
  EXPECT_EQ(henAnim.currentClip(), "idle");
  // The straight line from x = -5 to x = 6 at z = 0 is blocked by the wall, so the path has to go
  // round one of its ends, at |z| = 8.
  ASSERT_TRUE(obj("Hero").getComponent<NavAgent>()->setDestination({6, 0, 0}));
  bool henWalked = false;
  float henMaxZ = 0;
  // Fifteen seconds at speed 3 cover 45 units, about twice the way round the wall, which leaves
  // the flock time to arrive and stand still.
  for (int i = 0; i < 60 * 15; ++i) {
    e.frame();
    henWalked = henWalked || henAnim.currentClip() == "walk";
    henMaxZ = std::max(henMaxZ, std::fabs(obj("Hen").position().z));
  }
  Vec3 hero = obj("Hero").position();
  EXPECT_NEAR(hero.x, 6, 0.3f);  // the flock crowding round may nudge it
  EXPECT_TRUE(henWalked);
  EXPECT_GT(henMaxZ, 8);  // round the end of the wall
  // The stopping distance of 1.5 plus one unit of slack.
  EXPECT_LT(Vec3::distance(obj("Hen").position(), hero), 2.5f);
  EXPECT_LT(Vec3::distance(obj("Chick").position(), obj("Hen").position()), 2.5f);
  EXPECT_EQ(henAnim.currentClip(), "idle");  // arrived and standing
  // It has turned towards the hero: at 0.5 dt a frame it is not there yet,
  // but well on its way.
  Vec3 towards = (hero - obj("Hen").position()).normalized();
  // A dot product above 0.5 means that it faces within 60 degrees of the hero.
  EXPECT_GT(Vec3::dot(obj("Hen").forward(), towards), 0.5f);
}

TEST_F(Ambient, WalkStartsAtExactlyTheThresholdSpeed) {
  // An agent walking at exactly its top speed: with a huge acceleration its
  // velocity is the threshold itself once under way.
  const std::pair<float, const char*> cases[] = {{0.1499f, "idle"}, {0.15f, "walk"}, {0.2f, "walk"}};
  for (auto [speed, clip] : cases) {
    SCOPED_TRACE(speed);
    // The cases share one engine, so the last case's Hen has to go before obj() can find the new
    // one.
    e.clearWorld();
    // The two stand 30 units apart, so the hen is still on its way at full speed when it is
    // measured.
    load(R"(, {"name": "Hero", "tag": "Player", "position": [-15, 0, 15]},)" + member("Hen", "hen", -15, -15));
    NavAgent& a = *obj("Hen").getComponent<NavAgent>();
    a.speed = speed;
    a.acceleration = 1000;
    e.runFrames(31);
    // The tolerance is far smaller than the 0.0001 between the first two speeds, so no case can
    // pass for its neighbour.
    ASSERT_NEAR(a.velocity().length(), speed, 2e-6f);
    EXPECT_EQ(obj("Hen").getComponent<Animation>()->currentClip(), clip);
  }
}

TEST_F(Ambient, SpectatorTurnsAtRateOneWhateverTheScene) {
  load(R"(, {"name": "Hero", "tag": "Player", "position": [10, 0, 0]},
            {"name": "Fan", "position": [0, 0, 0], "components": [{"class": "cheringpeople", "speed": 5}]})");
  e.frame();  // started: speed forced to 1, then the first turn
  cheringpeople& fan = *obj("Fan").getComponent<cheringpeople>();
  EXPECT_EQ(fan.speed, 1.0f);
  // Measured from the rotation after the first turn, so the check covers exactly one frame.
  Quat before = obj("Fan").rotation();
  e.frame();
  // With speed at 1, one frame of 1/60 s turns the fan by 1/60 of what is left. It stands at the
  // origin, so the hero's position is also the direction to look in.
  Quat want = Quat::slerp(before, Quat::lookRotation({10, 0, 0}), 1.0f / 60);
  EXPECT_LT(Quat::angle(obj("Fan").rotation(), want), 1e-3f);
  EXPECT_EQ(obj("Fan").position(), Vec3(0, 0, 0));
}

TEST_F(Ambient, HatRidesOnThePlayerKeepingItsPlace) {
  load(R"(, {"name": "Hero", "tag": "Player", "position": [2, 0, 3]},
            {"name": "Hat", "position": [2, 2, 3], "components": [{"class": "childscript"}]})");
  e.frame();
  EXPECT_EQ(obj("Hat").parent(), &obj("Hero"));
  // Taking a parent keeps the world position, which leaves the hat two units above the hero.
  EXPECT_EQ(obj("Hat").position(), Vec3(2, 2, 3));
  obj("Hero").setPosition({5, 0, 3});
  obj("Hero").setEulerAngles({0, 90, 0});
  // The offset points straight up, so the quarter turn about the vertical axis does not move it:
  // (5, 0, 3) plus (0, 2, 0) is (5, 2, 3).
  EXPECT_LT(Vec3::distance(obj("Hat").position(), {5, 2, 3}), 1e-4f);
}

TEST_F(Ambient, WandererKeepsItsPathAndPicksAnotherOnlyWithoutOne) {
  // A fixed seed makes the picked goals the same on each run.
  eng::random().seed(7);
  load(R"(, {"name": "Roamer", "position": [-10, 0, -10],
             "components": [{"class": "NavAgent"}, {"class": "randommove"}]})");
  NavAgent& a = *obj("Roamer").getComponent<NavAgent>();
  e.runFrames(2);  // the first physics step picks a goal
  ASSERT_TRUE(a.hasPath());
  Vec3 goal = a.destination();
  NavMeshHit hit;
  // The tiny search radius demands that the goal itself lies on the mesh, not merely near it.
  EXPECT_TRUE(samplePosition(goal, hit, 0.01f, 1));  // on the mesh
  e.runFrames(20);
  // A near goal may already be reached after 20 frames; only a path still being walked must keep
  // its goal.
  if (a.hasPath()) {
    EXPECT_EQ(a.destination(), goal);
  }
  // Arrived (or sent nowhere): a new goal at the next physics step.
  a.resetPath();
  e.runFrames(2);
  EXPECT_TRUE(a.hasPath());
  EXPECT_NE(a.destination(), goal);
  // One range for the way walked so far and one for the new pick.
  EXPECT_LT(Vec3::distance(a.destination(), {-10, 0, -10}), 2 * randommove::kRange);
}

class HeroClick : public Ambient {
 protected:
  void SetUp() override {
    Ambient::SetUp();
    // The camera looks down at the floor from behind the hero: the bottom of
    // the screen is floor, the top is sky.
    load(R"(, {"name": "Hero", "tag": "Player", "position": [-5, 0, -5],
               "components": [{"class": "NavAgent"}, {"class": "HeroControl"}]},
              {"name": "Main Camera", "tag": "MainCamera", "position": [-5, 6, -15], "euler": [20, 0, 0],
               "components": [{"class": "Camera"}]})");
    e.frame();
  }
  void click(float x, float y) {
    // The position is set before the tap, because the click is aimed with it.
    input().scripted().setMousePosition({x, y, 0});
    input().scripted().tapMouseButton(0);
    e.runFrames(2);
  }
};

TEST_F(HeroClick, ClickOnTheFloorSendsTheHeroThere) {
  NavAgent& a = *obj("Hero").getComponent<NavAgent>();
  // The expected point comes from the same camera ray that a click at this pixel should use.
  Ray ray = mainCamera()->screenPointToRay({640, 200});
  RaycastHit hit;
  ASSERT_TRUE(physics().raycast(ray, kInfinity, kAllLayers, hit));
  click(640, 200);
  EXPECT_LT(Vec3::distance(a.destination(), hit.point), 1e-4f);
  EXPECT_TRUE(a.hasPath());
  // The path ends on arrival; 600 frames, or ten seconds, is only the limit for a hero that never
  // gets there.
  for (int i = 0; i < 600 && a.hasPath(); ++i) e.frame();
  EXPECT_LT(Vec3::distance(obj("Hero").position(), hit.point), 0.1f);
}

TEST_F(HeroClick, ClickOnTheSkyOrWithAnotherButtonChangesNothing) {
  NavAgent& a = *obj("Hero").getComponent<NavAgent>();
  // A known goal is set first, so an ignored click can be told from one that sends the hero
  // somewhere.
  a.setDestination({-5, 0, -2});
  click(640, 710);  // sky
  EXPECT_EQ(a.destination(), Vec3(-5, 0, -2));
  input().scripted().setMousePosition({640, 200, 0});
  input().scripted().tapMouseButton(1);
  e.runFrames(2);
  EXPECT_EQ(a.destination(), Vec3(-5, 0, -2));
  // Held down, it counts once: the press, not every frame.
  input().scripted().setMouseButton(0, true);
  e.frame();
  Vec3 first = a.destination();
  // Overwrites the click's goal while the button is still down; if holding counted, the next
  // frames would replace it again.
  a.setDestination({-5, 0, -2});
  e.runFrames(3);
  EXPECT_EQ(a.destination(), Vec3(-5, 0, -2));
  EXPECT_NE(first, Vec3(-5, 0, -2));
}

TEST_F(Ambient, BombLogsForThePlayerOnlyAndSparesAPlayerWithoutCombat) {
  load(R"(, {"name": "Bomb", "position": [5, 0.5, 5],
             "components": [{"class": "BoxCollider", "isTrigger": true, "size": [2, 1, 2]}, {"class": "bomb"}]},
            {"name": "Crate", "position": [5, 0.5, 5], "components": [{"class": "BoxCollider"}]},
            {"name": "Hero", "tag": "Player", "position": [5, 0.5, 5], "components": [{"class": "BoxCollider"}]})");
  e.frame();
  bomb& b = *obj("Bomb").getComponent<bomb>();
  // The hook is called by hand, so the test chooses who enters and how often.
  b.zoneEntered(*obj("Crate").getComponent<Collider>());
  EXPECT_EQ(log().count("aaaaaaa"), 0);
  b.zoneEntered(*obj("Hero").getComponent<Collider>());
  e.frame();
  EXPECT_EQ(log().count("aaaaaaa"), 1);
  for (const auto& l : log().lines()) EXPECT_NE(l.level, LogLevel::Error) << l.text;

  // A fighting player dies through its health, once.
  SceneObject& fighter = *e.find("Hero");
  auto& health = fighter.addComponent<brawler::Health>();
  auto& probe = fighter.addComponent<DeathProbe>();
  b.zoneEntered(*fighter.getComponent<Collider>());
  b.zoneEntered(*fighter.getComponent<Collider>());
  // Both entries of the fighter log the line, 1 + 2 = 3 in all, but the second finds it dead and
  // runs no further Death.
  EXPECT_EQ(health.currentHealth, 0);
  EXPECT_TRUE(health.isDead);
  EXPECT_EQ(probe.deaths, 1);
  EXPECT_EQ(log().count("aaaaaaa"), 3);
}

}  // namespace

namespace {

TEST_F(Ambient, VillageMeshClimbsTheRampAndCrossesTheBridge) {
  // Uses the game's own scene instead of the small test ground.
  ASSERT_TRUE(e.loadSceneNow("Village").ok);
  NavigationService& nav = *e.service<NavigationService>();
  ASSERT_TRUE(nav.ensureMesh());
  NavMeshHit hit;
  // The search starts above the surface, so the height it returns is that of the mesh: 1 on the
  // ramp, halfway to the plateau at 2.
  ASSERT_TRUE(nav.samplePosition({17, 3, 10}, hit, 3, kNavAllAreas));  // half way up the ramp
  EXPECT_NEAR(hit.position.y, 1, 0.15f);
  ASSERT_TRUE(nav.samplePosition({26, 3, 10}, hit, 3, kNavAllAreas));  // the plateau
  EXPECT_NEAR(hit.position.y, 2, 0.15f);
  // A radius of 1 keeps the search from finding the banks instead of the river.
  EXPECT_FALSE(nav.samplePosition({10, 0, -25}, hit, 1, kNavAllAreas));  // the river
  // A wanderer taken to the far bank walks over the bridge onto the plateau.
  SceneObject& w = *e.find("Wanderer1");
  // Without this the wanderer could pick goals of its own and replace the one set below.
  w.removeComponent(*w.getComponent<randommove>());
  e.frame();
  w.setPosition({0, 0, -35});
  e.frame();
  NavAgent& a = *w.getComponent<NavAgent>();
  ASSERT_TRUE(a.setDestination({26, 2, 10}));
  bool onBridge = false;
  // At most a minute of frames; the loop ends sooner once the path is done.
  for (int i = 0; i < 60 * 60 && a.hasPath(); ++i) {
    e.frame();
    Vec3 p = w.position();
    // Only a position over the river and within 1.5 of the middle line counts as being on the
    // bridge.
    onBridge = onBridge || (p.z > -27 && p.z < -23 && std::fabs(p.x) < 1.5f);
  }
  EXPECT_TRUE(onBridge);
  EXPECT_LT(Vec3::distance(w.position(), {26, 2, 10}), 0.2f);
}

}  // namespace
