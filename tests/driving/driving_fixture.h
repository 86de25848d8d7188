#pragma once
// A driving run built by code, the way the scene "GamePlay" arranges it: the
// main camera carries the run, the sound board and the camera behaviours; a
// "Player" parent carries seven vehicles; fourteen inactive levels with a
// spawn point each; the panels and labels. Scene loads go to a folder of
// marker scenes, so a test sees which scene an operation asked for.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "driving/audio_script.h"
#include "modules/modules.h"
#include "driving/gameplay.h"
#include "driving/player_script.h"
#include "engine/audio/audio.h"
#include "engine/engine.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "packages/vehicles/follow_camera.h"
#include "packages/vehicles/water_drop_effect.h"

namespace driving_test {

// The component's own enabled flag.
inline bool isOn(const eng::Component& c) { return c.isEnabled(); }

// A folder of one-object scenes named after the scenes the driving mode loads.
inline std::string markerSceneFolder() {
  static const std::string dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("driving_markers_" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    for (const char* n : {"GamePlay", "GameOver", "MainMenu", "LevelSelection"})
      std::ofstream(d / (std::string(n) + ".json")) << "{\"objects\": [{\"name\": \"" << n << " marker\"}]}";
    return d.string();
  }();
  return dir;
}

inline void registerAll() {
  game::registerModules();
}

class DrivingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerAll();
    eng::classes().resetStatics();
    eng::log().clear();
    e.setSceneFolder(markerSceneFolder());
    eng::installAudio(e);
  }
  void TearDown() override { eng::classes().resetStatics(); }

  eng::Text& label(const std::string& name, eng::SceneObject* parent) {
    return e.createObject(name, parent).addComponent<eng::Text>();
  }
  eng::SceneObject& panel(const std::string& name, eng::SceneObject* parent, bool active) {
    eng::SceneObject& o = e.createObject(name, parent);
    o.setActive(active);
    return o;
  }

  // The run's scene; nothing has started until the first frame.
  void buildRun() {
    cars.clear();
    eng::SceneObject& cam = e.createObject("Main Camera");
    cam.setTag("MainCamera");
    cam.addComponent<eng::Camera>();
    source = &cam.addComponent<eng::AudioSource>();
    board = &cam.addComponent<AudioScript>();
    board->audioPlay = source;
    board->BtnClip = clip("click");
    board->SuccessClip = clip("win");
    board->FailClip = clip("lose");
    follow = &cam.addComponent<vehicles::FollowCamera>();
    drops = &cam.addComponent<vehicles::WaterDropEffect>();
    gp = &cam.addComponent<GamePlay>();
    gp->mainCamera = cam;

    player = &e.createObject("Player");
    player->setTag("Player");
    eng::SceneObject& canvas = e.createObject("Canvas");
    health = &e.createObject("Health", &canvas).addComponent<eng::Image>();
    for (int k = 0; k < 7; ++k) {
      eng::SceneObject& v = e.createObject("Vehicle" + std::to_string(k), player);
      v.setActive(k == 0);
      auto& ps = v.addComponent<PlayerScript>();
      ps.img = health;
      gp->vehicles.emplace_back(v);
      cars.push_back(&ps);
    }
    eng::SceneObject& other = e.createObject("OtherCamera");
    other.setTag("OtherCamera");
    other.addComponent<eng::Camera>().setEnabled(false);
    eng::SceneObject& levels = e.createObject("Levels");
    eng::SceneObject& spawns = e.createObject("SpawnPoints");
    for (int i = 0; i < 14; ++i) {
      gp->Levels.emplace_back(panel("Level" + std::to_string(i), &levels, false));
      eng::SceneObject& p = e.createObject("Spawn" + std::to_string(i), &spawns);
      p.setPosition({100.f * i, 1, 5});
      p.setEulerAngles({0, 10.f * i, 0});
      gp->Positions.emplace_back(p);
    }
    gp->TimeText = label("TimeText", &canvas);
    gp->TotalEarnig = label("TotalEarning", &canvas);
    gp->Controls = panel("Controls", &canvas, true);
    gp->pauseMenu = panel("PauseMenu", &canvas, false);
    gp->score = label("Score", gp->pauseMenu.get());
    gp->insufficientCash = panel("InsufficientCash", &canvas, false);
    gp->ObjectiveScreen = panel("ObjectiveScreen", &canvas, false);
    gp->objText = label("ObjText", gp->ObjectiveScreen.get());
    gp->TractorCameraBtn = panel("TractorCameraBtn", &canvas, true);
    gp->mainCameraBtn = panel("MainCameraBtn", &canvas, false);
  }

  // Clip names played so far, in order.
  static std::vector<std::string> plays() {
    std::vector<std::string> out;
    for (const auto& p : eng::audio().plays()) out.push_back(p.clip);
    return out;
  }

  static std::shared_ptr<const eng::AudioClip> clip(const std::string& name) {
    auto c = std::make_shared<eng::AudioClip>();
    c->name = name;
    c->length = 0.5f;
    return c;
  }

  eng::Engine e;
  GamePlay* gp = nullptr;
  AudioScript* board = nullptr;
  eng::AudioSource* source = nullptr;
  vehicles::FollowCamera* follow = nullptr;
  vehicles::WaterDropEffect* drops = nullptr;
  eng::SceneObject* player = nullptr;
  eng::Image* health = nullptr;
  std::vector<PlayerScript*> cars;
};

}  // namespace driving_test
