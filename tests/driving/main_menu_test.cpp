/*
 * Checks the main menu: the first unlock, the way to the garage, the settings dialog and the store
 * page links. The first fixture builds a menu with its dialog, and a second one adds a temporary
 * settings file and records addresses instead of opening them. Steering flags, the settings file
 * path and the environment variable are shared by the whole process, so the fixtures put them back
 * after each test.
 */
#include "driving/main_menu.h"

#include <optional>

#include <cstdlib>

#include "driving/front_fixture.h"
#include "driving/wheel_settings.h"
#include "engine/platform/url_opener.h"
#include "packages/vehicles/steering_settings.h"

namespace {

using front_test::FrontFixture;
using vehicles::SteeringSettings;

class MainMenuTest : public FrontFixture {
 protected:
  void SetUp() override {
    FrontFixture::SetUp();
    e.loadSceneNow("MainMenu");
    menu = &make<MainMenu>("Menu");
    dialog = &object("SettingDialogue", false);
    menu->SettingDialogue = dialog;
  }
  // The steering flags are static and would carry over into later tests if left on.
  void TearDown() override {
    SteeringSettings::useAccelerometer = false;
    SteeringSettings::useSteeringWheel = false;
    FrontFixture::TearDown();
  }
  MainMenu* menu = nullptr;
  eng::SceneObject* dialog = nullptr;
};

TEST_F(MainMenuTest, SeedsTheFirstUnlockOnlyWhenTheKeyIsMissing) {
  struct Case {
    std::optional<int> stored;
    int after;
  };
  // What counts is whether the key exists, not its value: a stored 0 or -2 is kept, and only an
  // absent key becomes 1.
  for (Case c : {Case{std::nullopt, 1}, Case{0, 0}, Case{1, 1}, Case{7, 7}, Case{-2, -2}}) {
    e.store().clearAll();
    if (c.stored) e.store().setInt("UnlockedLevels", *c.stored);
    menu->started();
    EXPECT_EQ(e.store().getInt("UnlockedLevels"), c.after) << "stored " << (c.stored ? *c.stored : -999);
    // A second entry changes nothing.
    menu->started();
    EXPECT_EQ(e.store().getInt("UnlockedLevels"), c.after);
  }
}

TEST_F(MainMenuTest, PlayRestoresTimeAndLoadsTheGarage) {
  e.frame();
  // Time is stopped after the start code has run, so only OnClickPlay can be what restores it.
  e.time().setTimeScale(0);
  menu->OnClickPlay();
  EXPECT_EQ(e.time().timeScale(), 1.f);
  EXPECT_EQ(clicks(), 1);
  e.frame();
  EXPECT_EQ(scene(), "VehicleSelection");
  EXPECT_EQ(e.time().timeScale(), 1.f);
}

TEST_F(MainMenuTest, ButtonsClickAndDoWhatTheirNameSaysWithoutTouchingTheSteeringMode) {
  struct Case {
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*op)(MainMenu&);
    const char* name;
    bool dialogBefore, dialogAfter;
    const char* sceneAfter;
  };
  const Case cases[] = {
      {[](MainMenu& m) { m.SettingBtn(); }, "SettingBtn", false, true, "MainMenu"},
      {[](MainMenu& m) { m.CrossBtn(); }, "CrossBtn", true, false, "MainMenu"},
      {[](MainMenu& m) { m.BtnControl(); }, "BtnControl", true, true, "VehicleSelection"},
      {[](MainMenu& m) { m.SteeringControl(); }, "SteeringControl", true, true, "VehicleSelection"},
      {[](MainMenu& m) { m.TiltControl(); }, "TiltControl", true, true, "MainMenu"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Two of the buttons leave for the garage, so every row loads the menu scene and builds its
    // objects anew.
    e.loadSceneNow("MainMenu");
    menu = &make<MainMenu>("Menu");
    dialog = &object("SettingDialogue", c.dialogBefore);
    menu->SettingDialogue = dialog;
    // Both flags are turned on, the opposite of their resting state, so a button that cleared
    // either one would be noticed.
    SteeringSettings::useAccelerometer = true;
    SteeringSettings::useSteeringWheel = true;
    eng::audio().clearPlays();
    e.frame();

    c.op(*menu);
    EXPECT_EQ(clicks(), 1);
    // Checked before the frame, because a scene change there can destroy the dialog this pointer
    // refers to.
    EXPECT_EQ(dialog->activeSelf(), c.dialogAfter);
    e.frame();
    EXPECT_EQ(scene(), c.sceneAfter);
    EXPECT_TRUE(SteeringSettings::useAccelerometer);
    EXPECT_TRUE(SteeringSettings::useSteeringWheel);
  }
}

class StorePageTest : public MainMenuTest {
 protected:
  void SetUp() override {
    MainMenuTest::SetUp();
    // Addresses are only noted in a list, so the tests start no browser.
    eng::setUrlRecordOnly(true);
    eng::clearOpenedUrls();
    ::unsetenv("GAME_STORE_PAGE_URL");
    // The path is static, so the old value is kept here and put back in TearDown.
    saved = MainMenu::settingsFile;
    MainMenu::settingsFile = (dir / "settings.cfg").string();
  }
  void TearDown() override {
    ::unsetenv("GAME_STORE_PAGE_URL");
    MainMenu::settingsFile = saved;
    eng::clearOpenedUrls();
    MainMenuTest::TearDown();
  }
  std::string saved;
};

TEST_F(StorePageTest, MoreAndRateOpenTheBuildsStorePage) {
  // Comments, blank lines and other keys are passed over, and spaces around key and value are
  // trimmed. A # inside the value belongs to the address and does not start a comment.
  write("settings.cfg", "# comment\n\nadUnit = abc\n  storePageUrl =  https://store.example/app?id=our.game#top \n");
  menu->More();
  menu->Rate();
  EXPECT_EQ(clicks(), 2);
  EXPECT_EQ(eng::openedUrls(), (std::vector<std::string>{"https://store.example/app?id=our.game#top",
                                                         "https://store.example/app?id=our.game#top"}));

  ::setenv("GAME_STORE_PAGE_URL", "http://other.example/listing", 1);
  // The file still holds its address, so this shows that the environment variable goes first and
  // is read on each call.
  menu->Rate();
  EXPECT_EQ(eng::openedUrls().back(), "http://other.example/listing");
}

TEST_F(StorePageTest, BadSettingsOpenNothingAndSayWhere) {
  const std::string file = (dir / "settings.cfg").string();
  struct Case {
    const char* text;  // null: no file
    std::string line;
  };
  // Each row fails at a different step: no readable file, no such key, a line without an equals
  // sign, a file address, and an address with a space in it. The malformed line is reported with
  // its line number, 1.
  const Case cases[] = {
      {nullptr, "MainMenu: cannot read the settings file " + file + " for \"storePageUrl\""},
      {"storePage = https://x.example\n", "MainMenu: " + file + " has no \"storePageUrl\" value"},
      {"storePageUrl\n", file + ":1: expected \"key = value\"; line skipped"},
      {"storePageUrl = file:///etc/passwd\n", "Refused to open address: file:///etc/passwd"},
      {"storePageUrl = https://x.example/a b\n", "Refused to open address: https://x.example/a b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Removed so that the file of one row cannot serve another; a row without text then really has
    // no file.
    std::filesystem::remove(file);
    if (c.text) write("settings.cfg", c.text);
    // Cleared for each row, since the expected message must appear exactly once for a single call.
    eng::log().clear();
    menu->More();
    EXPECT_TRUE(eng::openedUrls().empty());
    EXPECT_EQ(eng::log().count(c.line), 1);
  }
}

}  // namespace
