// Every level of the real "GamePlay" scene can be driven from its spawn point
// to its finish within its countdown: a simple autopilot keeps to the road's
// centre line at a moderate speed, as a careful driver would.
#include <gtest/gtest.h>

#include <cmath>

#include "modules/modules.h"
#include "driving/driving_fixture.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "packages/vehicles/vehicle_controller.h"

using namespace driving_test;

namespace {

struct Piece {
  eng::Vec3 start, dir;
  float length;
};

// The road's straight pieces in driving order (Road0, Road1, ...).
std::vector<Piece> roadOf(eng::SceneObject& level) {
  std::vector<Piece> out;
  eng::SceneObject* road = level.find("Road");
  for (size_t i = 0; road && i < road->childCount(); ++i) {
    eng::SceneObject& r = *road->find("Road" + std::to_string(i));
    const float len = r.getComponent<eng::BoxCollider>()->size.z - 16.0f;  // less the bend fill
    const eng::Vec3 dir = r.forward();
    out.push_back({r.position() - dir * (len / 2), dir, len});
  }
  return out;
}

// The point `ahead` metres further along the centre line than `p`.
eng::Vec3 aimPoint(const std::vector<Piece>& road, size_t& piece, eng::Vec3 p, float ahead) {
  auto along = [&](size_t i) { return eng::Vec3::dot(p - road[i].start, road[i].dir); };
  while (piece + 1 < road.size() && along(piece) > road[piece].length) ++piece;
  float d = along(piece) + ahead;
  size_t i = piece;
  while (i + 1 < road.size() && d > road[i].length) {
    d -= road[i].length;
    ++i;
  }
  return road[i].start + road[i].dir * d;
}

class LevelDriveTest : public DrivingTest {
 protected:
  void SetUp() override {
    DrivingTest::SetUp();
    game::registerModules();
    eng::installInput(e);
    eng::installPhysics(e);
    e.setSceneFolder(std::string(GAME_DATA_DIR) + "/scenes");
  }
};

TEST_F(LevelDriveTest, EveryLevelIsFinishableWithinItsCountdown) {
  for (int level = 0; level < 14; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    e.store().clearAll();
    e.store().setInt("Levels", level);
    eng::input().scripted().releaseAll();
    ASSERT_TRUE(e.loadSceneNow("GamePlay").ok);
    eng::SceneObject* levelObj = e.find("Levels")->find("Level" + std::to_string(level));
    ASSERT_NE(levelObj, nullptr);
    const std::vector<Piece> road = roadOf(*levelObj);
    ASSERT_FALSE(road.empty());
    e.frame();
    if (level == 1) e.findComponent<GamePlay>()->Ok();
    auto* car = e.findComponent<vehicles::VehicleController>();
    ASSERT_NE(car, nullptr);
    eng::Ref<eng::Image> health = e.find("Canvas")->find("HealthBar/Fill")->getComponent<eng::Image>();

    const float countdown = GamePlay::targetTime;
    size_t piece = 0;
    float lowestHealth = 1;
    int frames = 0;
    while (e.activeSceneName() == "GamePlay" && frames < 60 * 400) {
      eng::SceneObject& o = car->object();
      const eng::Vec3 to = aimPoint(road, piece, o.position(), 14) - o.position();
      const eng::Vec3 fwd = o.forward();
      const float side = eng::Vec3::dot(o.right(), to), front = eng::Vec3::dot(fwd, to);
      const float errDeg = std::atan2(side, front) * 57.2958f;
      eng::input().scripted().setAxis("Horizontal", eng::mathf::clamp(errDeg / 20, -1, 1));
      eng::input().scripted().setAxis("Vertical", car->speed() < 15 ? 1.0f : 0.0f);
      if (health) lowestHealth = std::min(lowestHealth, health->fill());
      e.frame();
      ++frames;
    }
    EXPECT_EQ(e.store().getString("GameOver"), "LevelComplete");
    EXPECT_GT(e.store().getInt("Time"), 0);
    EXPECT_EQ(lowestHealth, 1.f) << "the centre line is clear of obstacles and traffic";
    // A careful pace, not a racing one: a good share of the countdown is left.
    EXPECT_GT(e.store().getInt("Time"), countdown / 4);
  }
}

}  // namespace
