#include "driving/main_menu.h"

#include <optional>

#include "driving/front_fixture.h"
#include "driving/wheel_settings.h"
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
  MainMenu* menu = nullptr;
  eng::SceneObject* dialog = nullptr;
};

TEST_F(MainMenuTest, SeedsTheFirstUnlockOnlyWhenTheKeyIsMissing) {
  struct Case {
    std::optional<int> stored;
    int after;
  };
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
    void (MainMenu::*op)();
    const char* name;
    bool dialogBefore, dialogAfter;
    const char* sceneAfter;
  };
  const Case cases[] = {
      {&MainMenu::SettingBtn, "SettingBtn", false, true, "MainMenu"},
      {&MainMenu::CrossBtn, "CrossBtn", true, false, "MainMenu"},
      {&MainMenu::BtnControl, "BtnControl", true, true, "VehicleSelection"},
      {&MainMenu::SteeringControl, "SteeringControl", true, true, "VehicleSelection"},
      {&MainMenu::TiltControl, "TiltControl", true, true, "MainMenu"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    e.loadSceneNow("MainMenu");
    menu = &make<MainMenu>("Menu");
    dialog = &object("SettingDialogue", c.dialogBefore);
    menu->SettingDialogue = dialog;
    SteeringSettings::useAccelerometer = true;
    SteeringSettings::useSteeringWheel = true;
    eng::audio().clearPlays();
    e.frame();

    (menu->*c.op)();
    EXPECT_EQ(clicks(), 1);
    EXPECT_EQ(dialog->activeSelf(), c.dialogAfter);
    e.frame();
    EXPECT_EQ(scene(), c.sceneAfter);
    EXPECT_TRUE(SteeringSettings::useAccelerometer);
    EXPECT_TRUE(SteeringSettings::useSteeringWheel);
  }
}

}  // namespace
