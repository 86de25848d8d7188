#pragma once
// A small exploration build: a boot scene with the manager, its music source
// and its three spawn points; a world (build index 1) with the player, a door
// tagged "House", an untagged door, a fade animator and a rock; a house
// (index 2) with the player and its exit door; and one more scene (index 3).
// Hooks that physics would deliver are called directly, as the scenario
// runner's `zone` does.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/animation/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/engine.h"
#include "engine/physics/collider.h"
#include "exploration/door_scene_change.h"
#include "exploration/game_manager.h"
#include "modules/modules.h"

namespace exploration_test {

inline const char* kBoot = R"({"objects": [
  {"name": "__GameManager",
   "components": [
     {"class": "AudioSource", "playOnAwake": false, "volume": 1},
     {"class": "GameManager", "LastDoor": [1, 2, 3], "PlayerRotation": [0, 0.7071068, 0, 0.7071068],
      "BigHouseSpawn": "__GameManager/BigSpawn", "MedHouseSpawn": "__GameManager/MedSpawn",
      "SmallHouseSpawn": "__GameManager/SmallSpawn"}],
   "children": [
     {"name": "BigSpawn", "position": [10, 1, 0]},
     {"name": "MedSpawn", "position": [20, 1, 0]},
     {"name": "SmallSpawn", "position": [30, 1, 0]}]}]})";

inline const char* kPlayer = R"(
  {"name": "_First Person Controller", "tag": "Player", "position": [0, 1, 0], "euler": [0, 30, 0],
   "components": [{"class": "CapsuleCollider"}]})";

inline std::string world() {
  return std::string(R"({"objects": [)") + kPlayer + R"(,
  {"name": "HouseDoor", "tag": "House", "position": [5, 1, 20], "euler": [0, 180, 0],
   "components": [{"class": "BoxCollider", "isTrigger": true},
                  {"class": "Door_SceneChange", "_animator": "Fade", "level_id": 2, "HouseType": "MedHouse"}]},
  {"name": "PlainDoor", "position": [-5, 1, 20],
   "components": [{"class": "BoxCollider", "isTrigger": true},
                  {"class": "Door_SceneChange", "_animator": "Fade", "level_id": 2, "HouseType": "SmallHouse"}]},
  {"name": "Fade", "components": [{"class": "Animator"}]},
  {"name": "Rock", "position": [5, 0.5, 19], "components": [{"class": "BoxCollider"}]}]})";
}

inline std::string house() {
  return std::string(R"({"objects": [)") + kPlayer + R"(,
  {"name": "ExitDoor", "position": [0, 1, 5],
   "components": [{"class": "BoxCollider", "isTrigger": true},
                  {"class": "Door_SceneChange", "_animator": "Fade", "level_id": 1}]},
  {"name": "Fade", "components": [{"class": "Animator"}]}]})";
}

class ExplorationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game::registerModules();
    eng::classes().resetStatics();
    game::installModules(e);
    eng::log().clear();
    dir = std::filesystem::temp_directory_path() / ("exploration_" + std::to_string(::getpid()) + "_" +
                                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
    write("build.json", R"({"scenes": ["Boot", "World", "House", "Elsewhere"]})");
    write("Boot.json", kBoot);
    write("World.json", world());
    write("House.json", house());
    write("Elsewhere.json", std::string(R"({"objects": [)") + kPlayer + "]}");
    e.setSceneFolder(dir.string());
  }
  void TearDown() override {
    eng::classes().resetStatics();
    std::filesystem::remove_all(dir);
  }
  void write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }

  // Boots and runs until the world is in.
  void boot() {
    ASSERT_TRUE(e.loadSceneNow("Boot").ok);
    e.frame();  // the manager starts and asks for the world
    ASSERT_EQ(e.activeSceneIndex(), 1);
    e.frame();  // the doors start
  }
  GameManager& manager() { return *e.findComponent<GameManager>(); }
  float music() { return e.find("__GameManager")->getComponent<eng::AudioSource>()->volume(); }
  eng::SceneObject& player() { return *e.find("_First Person Controller"); }
  eng::Collider& playerCollider() { return *player().getComponent<eng::Collider>(); }
  Door_SceneChange& door(const std::string& name) { return *e.find(name)->getComponent<Door_SceneChange>(); }
  int fades() { return e.find("Fade")->getComponent<eng::Animator>()->triggerCount("Fade"); }

  eng::Engine e;
  std::filesystem::path dir;
};

}  // namespace exploration_test
