/*
 * Checks the settings menu that switches between tilt, wheel and button steering. The choice lives
 * in two static flags that belong to no menu object, so SetUp clears both before each test and
 * mode() reads them as a pair. Choosing a mode writes the flags and closes the dialog.
 */
#include "driving/wheel_settings.h"

#include "driving/front_fixture.h"
#include "packages/vehicles/steering_settings.h"

namespace {

using front_test::FrontFixture;
using vehicles::SteeringSettings;

class WheelSettingsTest : public FrontFixture {
 protected:
  void SetUp() override {
    FrontFixture::SetUp();
    wheel = &make<WheelSettings>("Menu");
    dialog = &object("SettingDialogue", false);
    wheel->SettingDialogue = dialog;
    SteeringSettings::useAccelerometer = false;
    SteeringSettings::useSteeringWheel = false;
  }
  std::pair<bool, bool> mode() const {
    return {SteeringSettings::useAccelerometer, SteeringSettings::useSteeringWheel};
  }
  WheelSettings* wheel = nullptr;
  eng::SceneObject* dialog = nullptr;
};

TEST_F(WheelSettingsTest, SwitchesTheSteeringModeSilently) {
  using Mode = std::pair<bool, bool>;  // tilt, wheel
  struct Step {
    void (*op)(WheelSettings&);
    Mode after;
  };
  // Wheel and tilt follow each other in both directions, and buttons follow each of them. A method
  // that set its own flag without clearing the other would fail here.
  const Step steps[] = {
      {[](WheelSettings& w) { w.SteeringControl(); }, Mode{false, true}},
      {[](WheelSettings& w) { w.TiltControl(); }, Mode{true, false}},
      {[](WheelSettings& w) { w.SteeringControl(); }, Mode{false, true}},
      {[](WheelSettings& w) { w.BtnControl(); }, Mode{false, false}},
      {[](WheelSettings& w) { w.TiltControl(); }, Mode{true, false}},
      {[](WheelSettings& w) { w.BtnControl(); }, Mode{false, false}},
  };
  int n = 0;
  for (const Step& s : steps) {
    wheel->SettingBtn();
    ASSERT_TRUE(dialog->activeSelf());
    s.op(*wheel);
    EXPECT_EQ(mode(), s.after) << "step " << n++;
    EXPECT_FALSE(dialog->activeSelf());
  }
  wheel->SettingBtn();
  wheel->CrossBtn();
  EXPECT_FALSE(dialog->activeSelf());
  // Closing with the cross keeps the mode of the last step.
  EXPECT_EQ(mode(), std::make_pair(false, false));
  EXPECT_EQ(clicks(), 0);
}

TEST_F(WheelSettingsTest, TheModeIsNotStoredAndOutlivesASceneLoad) {
  wheel->TiltControl();
  e.loadSceneNow("GamePlay");
  // The flags are static, so the load that replaces the scene does not reset them.
  EXPECT_EQ(mode(), std::make_pair(true, false));
  EXPECT_TRUE(e.store().keys().empty());
}

}  // namespace
