/*
 * Loads small scenes from JSON to check that the sound board reached through Instance() follows
 * the loaded scene, and that a missing board, clip or source means silence and not a failure.
 * Sounds are judged by the engine's list of plays, so the scenes switch playOnAwake off to keep
 * that list free of other entries.
 */
#include <gtest/gtest.h>

#include "driving/driving_fixture.h"
#include "driving/game_over.h"

using namespace driving_test;

namespace {

// Scenes with a board on "Main Camera" (two of them) and one without.
std::string boardScenes() {
  // The static makes the files once per process, and the process id in the name keeps parallel
  // runs apart.
  static const std::string dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("driving_boards_" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    const char* board = R"({"objects": [{"name": "Main Camera", "components": [
        {"class": "AudioSource", "playOnAwake": false},
        {"class": "AudioScript", "BtnClip": "ButtonClick", "audioPlay": "Main Camera"}]}]})";
    std::ofstream(d / "First.json") << board;
    std::ofstream(d / "Second.json") << board;
    std::ofstream(d / "Bare.json")
        << R"({"objects": [{"name": "Camera"}, {"name": "Canvas", "components": [{"class": "GameOver"}]}]})";
    return d.string();
  }();
  return dir;
}

class AudioScriptTest : public DrivingTest {
 protected:
  void SetUp() override {
    DrivingTest::SetUp();
    // Must follow the base SetUp, which points the engine at its own marker scenes.
    e.setSceneFolder(boardScenes());
  }
  AudioScript* boardOfScene() {
    eng::SceneObject* cam = e.find("Main Camera");
    return cam ? cam->getComponent<AudioScript>() : nullptr;
  }
};

TEST_F(AudioScriptTest, InstanceIsTheBoardOfTheSceneLoadedNow) {
  ASSERT_TRUE(e.loadSceneNow("First").ok);
  AudioScript* first = AudioScript::Instance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, boardOfScene());
  ASSERT_TRUE(e.loadSceneNow("Second").ok);
  AudioScript* second = AudioScript::Instance();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second, boardOfScene());

  // Two quick presses: two clicks on top of each other.
  e.frame();
  second->ButtonSound();
  second->ButtonSound();
  ASSERT_EQ(plays(), (std::vector<std::string>{"ButtonClick", "ButtonClick"}));
  EXPECT_TRUE(eng::audio().plays()[0].oneShot);
  // No frame runs between the presses, so both plays carry the same time.
  EXPECT_EQ(eng::audio().plays()[1].time, eng::audio().plays()[0].time);
}

TEST_F(AudioScriptTest, SceneWithoutABoardPlaysNothingAndItsButtonsStillWork) {
  ASSERT_TRUE(e.loadSceneNow("First").ok);
  ASSERT_NE(AudioScript::Instance(), nullptr);
  ASSERT_TRUE(e.loadSceneNow("Bare").ok);
  EXPECT_EQ(AudioScript::Instance(), nullptr);
  e.frame();
  GameOver* go = e.findComponent<GameOver>();
  ASSERT_NE(go, nullptr);
  go->RestartButton();
  EXPECT_TRUE(plays().empty());
  // The load is only requested here; it would happen in a later frame.
  EXPECT_TRUE(e.loadPending());
}

TEST_F(AudioScriptTest, ABoardWithoutAClipOrSourcePlaysNothing) {
  ASSERT_TRUE(e.loadSceneNow("First").ok);
  e.frame();
  AudioScript* a = AudioScript::Instance();
  a->HornSound();  // no horn clip in this scene
  // The click clip is still set, so this press tests the missing source alone.
  a->audioPlay.reset();
  a->ButtonSound();
  EXPECT_TRUE(plays().empty());
}

}  // namespace
