#pragma once
// A small world for the fighting front screens: the engine with audio and
// the UI service, a scene folder of empty stand-ins named after the scenes
// the fighting mode loads, and a resource folder tests can write templates
// into. The URL opener only records.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "driving/recording_store.h"
#include "engine/audio/audio.h"
#include "engine/engine.h"
#include "engine/platform/url_opener.h"
#include "engine/ui/ui.h"
#include "modules/modules.h"

namespace fighting_test {

// Notes every write like the driving tests' store, and every flush as "save".
class SaveNotingStore : public driving_test::RecordingStore {
 public:
  explicit SaveNotingStore(std::vector<std::string>& out) : RecordingStore(out), out_(out) {}
  void save() override {
    out_.push_back("save");
    RecordingStore::save();
  }

 private:
  std::vector<std::string>& out_;
};

class FrontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game::registerModules();
    eng::classes().resetStatics();
    game::installModules(e);
    dir = std::filesystem::temp_directory_path() / ("fightfront_" + std::to_string(::getpid()) + "_" + testName());
    std::filesystem::create_directories(dir / "scenes");
    std::filesystem::create_directories(dir / "res");
    for (const char* n : {"CharacterSelection", "Game"})
      write("scenes/" + std::string(n) + ".json", R"({"objects": []})");
    e.setSceneFolder((dir / "scenes").string());
    eng::resources().setRoot((dir / "res").string());
    eng::resources().clear();
    eng::setUrlRecordOnly(true);
    eng::clearOpenedUrls();
    eng::log().clear();
  }
  void TearDown() override {
    eng::resources().clear();
    eng::resources().setRoot("");
    eng::classes().resetStatics();
    eng::clearOpenedUrls();
    std::filesystem::remove_all(dir);
  }

  static std::string testName() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }
  void write(const std::string& rel, const std::string& text) {
    std::filesystem::create_directories((dir / rel).parent_path());
    std::ofstream(dir / rel) << text;
  }
  // Makes `name` the active scene (an empty stand-in).
  void enterScene(const std::string& name) { ASSERT_TRUE(e.loadSceneNow(name).ok); }

  template <class T>
  T& make(const std::string& name, eng::SceneObject* parent = nullptr) {
    return e.createObject(name, parent).addComponent<T>();
  }
  eng::SceneObject& object(const std::string& name, eng::SceneObject* parent = nullptr, bool active = true) {
    eng::SceneObject& o = e.createObject(name, parent);
    o.setActive(active);
    return o;
  }
  int logged(const std::string& line) const { return eng::log().count(line); }
  // Runs the frames of `s` seconds of frame time.
  void seconds(double s) { e.runFrames(static_cast<int>(s / e.frameDuration() + 0.5)); }

  // From now on every store write and flush is noted in `writes`.
  void recordWrites() { e.setStore(std::make_unique<SaveNotingStore>(writes)); }

  std::vector<std::string> writes;  // outlives the engine, which flushes on its way out
  eng::Engine e;
  std::filesystem::path dir;
};

}  // namespace fighting_test
