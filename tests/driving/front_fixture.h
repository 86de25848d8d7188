#pragma once
// A small world for the driving front screens: the engine with audio and
// tweens, a sound board on "Main Camera" whose clicks are counted, and a
// scene folder of empty stand-ins, so a test sees which scene a screen asked
// for by the name that became active.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "driving/audio_script.h"
#include "driving/recording_store.h"
#include "modules/modules.h"
#include "engine/audio/audio.h"
#include "engine/engine.h"
#include "engine/ui/ui.h"
#include "packages/tween/tween.h"

namespace front_test {

using driving_test::RecordingStore;

class FrontFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    game::registerModules();
    eng::installAudio(e);
    if (installsTweens()) tween::installTweens(e);

    dir = std::filesystem::temp_directory_path() / ("front_" + std::to_string(::getpid()) + "_" + testName());
    std::filesystem::create_directories(dir / "scenes");
    std::filesystem::create_directories(dir / "res" / "Prefab");
    for (const char* n : {"Splash", "MainMenu", "VehicleSelection", "LevelSelection", "GamePlay"})
      write("scenes/" + std::string(n) + ".json", R"({"objects": []})");
    e.setSceneFolder((dir / "scenes").string());
    eng::resources().setRoot((dir / "res").string());
    eng::resources().clear();  // nothing cached from another test's folder
    click = std::make_shared<eng::AudioClip>();
    click->name = "ButtonClick";
    click->length = 0.15f;
    eng::resources().add(click);

    // The board survives the stand-in scenes' loads, as every real scene has one.
    eng::SceneObject& cam = e.createObject("Main Camera");
    cam.setSurvivesLoads(true);
    auto& source = cam.addComponent<eng::AudioSource>();
    source.playOnAwake = false;
    auto& board = cam.addComponent<AudioScript>();
    board.BtnClip = click;
    board.audioPlay = &source;
    eng::log().clear();
  }
  void TearDown() override {
    eng::resources().clear();
    eng::resources().setRoot("");
    eng::classes().resetStatics();
    std::filesystem::remove_all(dir);
  }

  // A host that sets up no tween service of its own.
  virtual bool installsTweens() const { return true; }

  static std::string testName() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }
  void write(const std::string& rel, const std::string& text) {
    std::filesystem::create_directories((dir / rel).parent_path());
    std::ofstream(dir / rel) << text;
  }
  int clicks() const { return eng::audio().playCount("ButtonClick"); }
  const std::string& scene() const { return e.activeSceneName(); }

  // A root object with one component of T, active unless said otherwise.
  template <class T>
  T& make(const std::string& name, bool active = true) {
    eng::SceneObject& o = e.createObject(name);
    T& c = o.addComponent<T>();
    o.setActive(active);
    return c;
  }
  eng::SceneObject& object(const std::string& name, bool active = true) {
    eng::SceneObject& o = e.createObject(name);
    o.setActive(active);
    return o;
  }

  eng::Engine e;
  std::filesystem::path dir;
  std::shared_ptr<eng::AudioClip> click;
};

}  // namespace front_test
