/*
 * Checks the manager that shows and hides screens by name, including its fader, level label, click
 * sound, privacy page and single instance. Most tests call build, which lays out a fresh interface
 * and activates it last, then call the manager and compare the screens as a string with one
 * character per record. The members hold the latest build only, and the manager outlives scene
 * loads, so tables clear the world between cases.
 */
#include "fighting/ui_manager.h"

#include "fighting/front_fixture.h"
#include "packages/brawler/audio_player.h"

namespace fighting_test {
namespace {

class UIManagerTest : public FrontTest {
 protected:
  // The user interface the way the template lays it out: the manager on the
  // root, a fader, the level label and the screens below it. `names` gives
  // the records in order; "" as a name makes a record without an object.
  void build(const std::vector<std::string>& names) {
    // Inactive until the end of build, because the manager hides the screens and reports missing
    // objects as soon as it is activated and needs its records by then.
    root = &object("UI", nullptr, false);
    faderImage = &make<eng::Image>("Fader", root);
    faderImage->setEnabled(false);
    fader = &faderImage->object().addComponent<brawler::ScreenFader>();
    fader->image = faderImage;
    label = &make<eng::Text>("Level", root);
    m = &root->addComponent<UIManager>();
    m->UI_fader = fader;
    m->levels = label;
    screens.clear();
    for (size_t i = 0; i < names.size(); ++i) {
      UI_Screen s;
      s.UI_Name = names[i].empty() ? "Missing" : names[i];
      if (!names[i].empty()) {
        // The index keeps object names apart when two records share a name; the manager is asked
        // by UI_Name, which stays without it.
        eng::SceneObject& o = object(names[i] + "#" + std::to_string(i), root);
        s.UI_Object = o;
        screens.push_back(&o);
      } else {
        // The null keeps screens in step with the records, so that build({"A", "", "B"}) reads as
        // 0-0.
        screens.push_back(nullptr);
      }
      m->UIMenus.push_back(s);
    }
    root->setActive(true);
  }
  // Which screens are shown, as 0/1 per record ("-" for one without object).
  std::string shown() const {
    std::string out;
    for (eng::SceneObject* o : screens) out += o ? (o->activeSelf() ? '1' : '0') : '-';
    return out;
  }

  // A second build overwrites these pointers; a test that needs the earlier interface must save
  // them first.
  eng::SceneObject* root = nullptr;
  eng::Image* faderImage = nullptr;
  brawler::ScreenFader* fader = nullptr;
  eng::Text* label = nullptr;
  UIManager* m = nullptr;
  std::vector<eng::SceneObject*> screens;
};

TEST_F(UIManagerTest, CreatedHidesEveryScreenReportsMissingObjectsAndSurvivesLoads) {
  build({"A", "", "B"});
  EXPECT_EQ(shown(), "0-0");
  EXPECT_EQ(logged("Null ref found in UI with name: Missing"), 1);
  EXPECT_TRUE(root->survivesLoads());
  EXPECT_EQ(UIManager::instance(), m);
  enterScene("Game");
  EXPECT_EQ(UIManager::instance(), m);
}

TEST_F(UIManagerTest, ShowAndCloseByName) {
  struct Case {
    const char* what;
    std::string before;  // screens shown first, by record index
    std::string op;      // "show", "add" (no hiding) or "close"
    std::string name;
    std::string after;
    bool notFound;
  };
  const std::vector<Case> cases = {
      {"the later of two records wins", "", "show", "X", "001", false},
      {"showing hides the others", "100", "show", "X", "001", false},
      {"without hiding, the others stay", "100", "add", "X", "101", false},
      {"already shown stays shown", "001", "add", "X", "001", false},
      {"unknown name hides all and says so", "110", "show", "Nope", "000", true},
      {"unknown name without hiding changes nothing", "110", "add", "Nope", "110", true},
      {"names match case", "000", "show", "x", "000", true},
      {"close hides every match", "011", "close", "X", "000", false},
      {"close of an unknown name does nothing", "111", "close", "Nope", "111", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    build({"A", "X", "X"});
    // Runs over before, not over the screens, so an empty string keeps the state build left: all
    // hidden.
    for (size_t i = 0; i < c.before.size(); ++i) screens[i]->setActive(c.before[i] == '1');
    // Cleared after the setup so that only messages from the call under test are counted.
    eng::log().clear();
    if (c.op == "show") m->ShowMenu(c.name);
    if (c.op == "add") m->ShowMenu(c.name, false);
    if (c.op == "close") m->CloseMenu(c.name);
    EXPECT_EQ(shown(), c.after);
    EXPECT_EQ(logged("no menu found with name: " + c.name), c.notFound ? 1 : 0);
    e.clearWorld();
  }
}

TEST_F(UIManagerTest, LevelLabelFollowsTheSelectedLevelOutsideTheFighterSelection) {
  struct Case {
    const char* scene;
    int32_t selected;
    int32_t levellBefore;
    const char* label;
  };
  // In Game the label is the stored level plus one and the old levell has no say: -1 gives 0
  // despite the 9. In the fighter selection the store is ignored and levell itself is shown.
  const std::vector<Case> cases = {
      {"Game", 4, 0, "5"},
      {"Game", -1, 9, "0"},
      {"Game", INT32_MAX, 0, "2147483647"},  // saturates instead of wrapping
      {"CharacterSelection", 4, 0, "0"},
      {"CharacterSelection", 4, 7, "7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scene) + " " + std::to_string(c.selected));
    enterScene(c.scene);
    e.store().setInt("selectedlevel", c.selected);
    build({"A"});
    m->levell = c.levellBefore;
    m->ShowMenu("Nope", false);  // the label is refreshed even for an unknown name
    EXPECT_EQ(label->text, c.label);
    e.clearWorld();
  }
}

TEST_F(UIManagerTest, ShowRevealsThroughTheFaderAfterItsDelayInScaledTime) {
  build({"A"});
  m->pause();
  EXPECT_EQ(e.time().timeScale(), 0);
  m->ShowMenu("A");
  EXPECT_EQ(shown(), "1");  // at once, while paused
  EXPECT_TRUE(fader->object().activeSelf());
  // At time scale 0 this second adds no scaled time, so the fader's image must still be off.
  seconds(1.0);
  EXPECT_FALSE(faderImage->isEnabled());  // the delay has not run
  m->resume();
  EXPECT_EQ(e.time().timeScale(), 1);
  // Just past the delay: the image is on and still almost opaque. Another second is enough for the
  // fade to finish, after which the image is off with alpha 0.
  seconds(0.35);
  EXPECT_TRUE(faderImage->isEnabled());
  EXPECT_GT(faderImage->color.a, 0.9f);
  seconds(1.0);
  EXPECT_FALSE(faderImage->isEnabled());
  EXPECT_EQ(faderImage->color.a, 0);
}

TEST_F(UIManagerTest, ASecondManagerRemovesItselfAtOnce) {
  build({"A"});
  // Saved before the second build replaces m and root; the first manager must still be the
  // instance afterwards.
  UIManager* first = m;
  eng::SceneObject* firstRoot = root;
  build({"B"});
  // The newcomer's root is switched off within its own activation, before any frame runs; the
  // count of managers is taken after a frame.
  EXPECT_FALSE(root->activeSelf());
  EXPECT_EQ(UIManager::instance(), first);
  e.frame();
  EXPECT_EQ(e.findComponents<UIManager>(true).size(), 1u);
  EXPECT_TRUE(firstRoot->activeSelf());
}

TEST_F(UIManagerTest, TheClickPlaysForAShowByNameAloneAndForALevelChoice) {
  auto clip = std::make_shared<eng::AudioClip>();
  clip->name = "Click";
  brawler::AudioPlayer& sfx = make<brawler::AudioPlayer>("AudioPlayer");
  brawler::AudioItem item;
  item.name = "Click";
  item.clip = {clip};
  sfx.sounds = {item};
  build({"A"});
  m->ContinueButtonSFXOnClick = "Click";
  // These three calls must stay silent. ShowMenu with its second argument given plays no click,
  // even when that argument is true; the form with the name alone does.
  m->ShowMenu("A", true);
  m->CloseMenu("A");
  m->DisableAllScreens();
  EXPECT_EQ(eng::audio().playCount("Click"), 0);
  m->ShowMenu("A");
  EXPECT_EQ(eng::audio().playCount("Click"), 1);
  m->whichlevel(2);
  EXPECT_EQ(eng::audio().playCount("Click"), 2);
  EXPECT_EQ(e.store().getInt("selectedlevel"), 2);
  // whichlevel stores the choice and clicks but starts no scene load. Screen A is still shown from
  // the call before it.
  EXPECT_FALSE(e.loadPending());
  EXPECT_EQ(shown(), "1");  // the choice shows nothing
}

TEST_F(UIManagerTest, MenuAndPrivacyPage) {
  build({"A"});

  // Both addresses go through the same call, but only the https one may reach the list of opened
  // pages; the file address must add nothing.
  m->prvivacyurl = "https://example.org/privacy";
  m->showprivacy();
  m->prvivacyurl = "file:///etc/passwd";
  m->showprivacy();
  EXPECT_EQ(eng::openedUrls(), std::vector<std::string>{"https://example.org/privacy"});

  // The scene change is checked after a frame, and the same manager must still be the instance in
  // the new scene.
  m->menuscreen();
  e.frame();
  EXPECT_EQ(e.activeSceneName(), "CharacterSelection");
  EXPECT_EQ(UIManager::instance(), m);
}

TEST_F(UIManagerTest, PrivacyAddressComesFromTheBuildSettings) {
  write("settings.cfg", "privacyPolicyUrl = https://example.org/policy\n");
  // settingsFile is shared by all managers, so the old path is put back right after build. The
  // address has been read by then, as the check on prvivacyurl shows.
  const std::string before = UIManager::settingsFile;
  UIManager::settingsFile = (dir / "settings.cfg").string();
  build({"A"});
  UIManager::settingsFile = before;
  EXPECT_EQ(m->prvivacyurl, "https://example.org/policy");
  m->showprivacy();
  EXPECT_EQ(eng::openedUrls(), std::vector<std::string>{"https://example.org/policy"});
}

}  // namespace
}  // namespace fighting_test
