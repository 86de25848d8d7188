#pragma once
// An engine with every module's services and a seeded random source, plus
// object templates written as JSON on the spot (the form the resources use).

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/audio/audio.h"
#include "engine/data/internal/scene_builder.h"
#include "engine/engine.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "modules/modules.h"

namespace effects_test {

class ExplosionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game::registerModules();
    eng::classes().resetStatics();
    eng::log().clear();
    game::installModules(e);
    eng::random().seed(7);
  }
  void TearDown() override { eng::classes().resetStatics(); }

  // A template from the JSON of its root object.
  std::shared_ptr<const eng::ObjectTemplate> templ(const std::string& name, const std::string& objectJson) {
    auto dir = std::filesystem::temp_directory_path() / ("effects_templates_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto file = dir / (name + ".json");
    std::ofstream(file) << "{\"object\": " << objectJson << "}";
    std::string err;
    auto t = eng::SceneBuilder::loadTemplate(name, file.string(), err);
    EXPECT_TRUE(t) << err;
    return t;
  }
  // A template of one named object with the given components.
  std::shared_ptr<const eng::ObjectTemplate> simple(const std::string& name, const std::string& components = "",
                                                    const std::string& tag = "Untagged") {
    return templ(name, "{\"name\": \"" + name + "\", \"tag\": \"" + tag + "\", \"components\": [" + components + "]}");
  }

  static std::shared_ptr<const eng::AudioClip> clip(const std::string& name) {
    auto c = std::make_shared<eng::AudioClip>();
    c->name = name;
    c->length = 0.5f;
    return c;
  }
  static std::vector<std::string> plays() {
    std::vector<std::string> out;
    for (const auto& p : eng::audio().plays()) out.push_back(p.clip);
    return out;
  }
  int named(const std::string& name) const {
    int n = 0;
    e.forEachObject([&](eng::SceneObject& o) { n += o.name() == name && !o.removalPending() ? 1 : 0; });
    return n;
  }

  eng::Engine e;
};

}  // namespace effects_test
