/*
 * Runs the level start against small templates written for each test and checks what it spawns,
 * stores and creates. The fixture writes arenas, enemy sets and service templates; levelStart then
 * builds an inactive object, fills in its lists and flags, and activates it last. The store must
 * be set before that call, because the choice of arena and enemy set is made during activation. A
 * table covers that choice, and two further tests cover the services a start creates or finds
 * already there.
 */
#include "fighting/level_init.h"

#include "fighting/front_fixture.h"
#include "fighting/ui_manager.h"
#include "packages/brawler/audio_player.h"
#include "packages/brawler/input_manager.h"

namespace fighting_test {
namespace {

class LevelInitTest : public FrontTest {
 protected:
  void SetUp() override {
    FrontTest::SetUp();
    for (int i = 0; i < 3; ++i) {
      // Each arena carries its own place, (0, 0, 40), so a test can tell that a spawned arena
      // keeps it. The enemy sets carry no position and are checked against kEnemySetPosition
      // instead.
      write("res/Arena" + std::to_string(i) + ".json",
            R"({"object": {"name": "Arena)" + std::to_string(i) + R"(", "tag": "Arena", "position": [0, 0, 40]}})");
      write("res/Set" + std::to_string(i) + ".json",
            R"({"object": {"name": "Set)" + std::to_string(i) + R"(", "tag": "EnemySet"}})");
    }
    // The clip is registered under the name that the AudioPlayer template lists for its music and
    // that playCount asks for later, so the three must stay equal.
    auto music = std::make_shared<eng::AudioClip>();
    music->name = "Music";
    eng::resources().add(std::shared_ptr<const eng::AudioClip>(music));
    write("res/AudioPlayer.json", R"({"object": {"name": "AudioPlayer", "components": [{"class": "AudioPlayer",
      "music": [{"name": "Music", "loop": true, "clip": ["Music"]}]}]}})");
    write("res/InputManager.json",
          R"({"object": {"name": "InputManager", "components": [{"class": "InputManager"}]}})");
    write("res/UI.json", R"({"object": {"name": "UI", "components": [{"class": "UIManager",
      "UIMenus": [{"UI_Name": "Start", "UI_Object": "Start"}]}], "children": [{"name": "Start"}]}})");
    // Both values are read back after a start with services. The half speed also doubles the
    // number of frames before the music begins.
    write("res/GameSettings.json", R"({"object": {"name": "GameSettings", "components": [{"class": "GameSettingsAsset",
      "settings": {"timeScale": 0.5, "framerate": 30}}]}})");
  }
  // The level start in scene `scene`, as its scene file would carry it.
  LevelInit& levelStart(const std::string& scene, bool services = false) {
    enterScene(scene);
    // Made inactive so that the start does not run yet: the lists and flags below must be in place
    // when setActive runs it. A field set on the returned reference comes after that run.
    eng::SceneObject& o = object("LevelInit", nullptr, false);
    LevelInit& li = o.addComponent<LevelInit>();
    for (int i = 0; i < 3; ++i) {
      li.level.push_back(eng::resources().getTemplate("Arena" + std::to_string(i)));
      li.enemies.push_back(eng::resources().getTemplate("Set" + std::to_string(i)));
    }
    li.createAudioPlayer = li.createInputManager = li.createUI = services;
    o.setActive(true);
    return li;
  }
  // Returns the whole list rather than one name, so a second arena or enemy set in the world fails
  // the comparison too.
  std::vector<std::string> named(const std::string& tag) {
    std::vector<std::string> out;
    for (eng::SceneObject* o : e.findAllWithTag(tag)) out.push_back(o->name());
    return out;
  }
};

TEST_F(LevelInitTest, ArenaAndEnemySetFollowTheStore) {
  struct Case {
    const char* what;
    int32_t failed, repeat, selected;
    bool drawn;  // a new arena drawn and written
    std::vector<std::string> sets;
  };
  // Arena and enemy set are chosen separately: 1, 2, 1 keeps arena 2 but brings Set1. In these
  // rows a stored arena is reused only when failed is 1 and repeat lies from 0 to 2.
  const std::vector<Case> cases = {
      {"fresh store", 0, 0, 0, true, {"Set0"}},
      {"after a defeat the arena repeats", 1, 2, 1, false, {"Set1"}},
      {"a stored arena outside the list draws anew", 1, 7, 1, true, {"Set1"}},
      {"a negative stored arena draws anew", 1, -1, 2, true, {"Set2"}},
      {"no enemies below level 0", 0, 0, -1, true, {}},
      {"past the last level: the last set", 0, 0, 11, true, {"Set2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    recordWrites();
    e.store().setInt("levelfailed", c.failed);
    e.store().setInt("repeatlevel", c.repeat);
    e.store().setInt("selectedlevel", c.selected);
    // Drops the writes of the test's own setup, so that the comparison below sees just those of
    // the start.
    writes.clear();
    LevelInit& li = levelStart("Game");
    // A drawn arena is random, so only its range can be fixed here. The checks below take the
    // number from li itself to build the expected name and write.
    ASSERT_GE(li.randomlevel, 0);
    ASSERT_LT(li.randomlevel, 3);
    if (!c.drawn) {
      EXPECT_EQ(li.randomlevel, c.repeat);
    }
    // The first fighter is unlocked in each row and comes first; a repeated arena must not be
    // written again.
    std::vector<std::string> expectedWrites = {"unlock0=1"};
    if (c.drawn) expectedWrites.push_back("repeatlevel=" + std::to_string(li.randomlevel));
    EXPECT_EQ(writes, expectedWrites);
    EXPECT_EQ(named("Arena"), std::vector<std::string>{"Arena" + std::to_string(li.randomlevel)});
    EXPECT_EQ(e.findWithTag("Arena")->position(), eng::Vec3(0, 0, 40));  // the template's own place
    EXPECT_EQ(named("EnemySet"), c.sets);
    if (!c.sets.empty()) {
      EXPECT_EQ(e.findWithTag("EnemySet")->position(), LevelInit::kEnemySetPosition);
    }
    e.clearWorld();
  }
}

TEST_F(LevelInitTest, FighterSelectionOnlyOwnsTheFirstFighterAndSetsUpTheServices) {
  recordWrites();
  LevelInit& li = levelStart("CharacterSelection", true);
  li.showMenuAtStart = "Start";
  EXPECT_EQ(writes, std::vector<std::string>{"unlock0=1"});
  EXPECT_TRUE(named("Arena").empty());
  EXPECT_TRUE(named("EnemySet").empty());
  EXPECT_EQ(e.time().timeScale(), 0.5f);
  EXPECT_EQ(e.time().targetFrameRate(), 30);
  EXPECT_EQ(li.settings.framerate, 30);
  ASSERT_TRUE(li.audioplayer);
  EXPECT_NE(li.audioplayer->getComponent<brawler::AudioPlayer>(), nullptr);
  EXPECT_NE(e.findComponent<brawler::InputManager>(), nullptr);
  ASSERT_NE(UIManager::instance(), nullptr);

  // The music starts one scaled second later: 120 frames of 1/60 s at half speed.
  e.runFrames(118);
  // Each frame adds 1/120 s of scaled time: 118 frames give about 0.983 s and four more about
  // 1.017 s, so the two checks enclose the one second without relying on the exact frame.
  EXPECT_EQ(eng::audio().playCount("Music"), 0);
  e.runFrames(4);
  EXPECT_EQ(eng::audio().playCount("Music"), 1);
}

TEST_F(LevelInitTest, ServicesAlreadyThereAreKeptAndTheFirstScreenIsShown) {
  levelStart("CharacterSelection", true);  // the first run creates them
  UIManager* ui = UIManager::instance();
  eng::SceneObject* start = ui->UIMenus[0].UI_Object.get();
  // The first start named no screen while it ran, so Start is still hidden and its showing below
  // must come from the second start.
  EXPECT_FALSE(start->activeSelf());
  e.frame();

  // Built by hand because showMenuAtStart has to be set before activation, and levelStart
  // activates the object before returning it.
  eng::SceneObject& o = object("LevelInit2", nullptr, false);
  LevelInit& again = o.addComponent<LevelInit>();
  again.createAudioPlayer = again.createInputManager = again.createUI = true;
  again.showMenuAtStart = "Start";
  o.setActive(true);
  EXPECT_FALSE(again.audioplayer);  // one existed: this start plays no music
  EXPECT_EQ(e.findComponents<brawler::AudioPlayer>().size(), 1u);
  EXPECT_EQ(e.findComponents<brawler::InputManager>().size(), 1u);
  EXPECT_EQ(e.findComponents<UIManager>().size(), 1u);
  EXPECT_TRUE(start->activeSelf());
  // At half speed 300 frames are 2.5 scaled seconds, well past the delay, so music from the second
  // start would have been counted by now.
  e.runFrames(300);
  EXPECT_EQ(eng::audio().playCount("Music"), 1);  // only the first start's
}

}  // namespace
}  // namespace fighting_test
