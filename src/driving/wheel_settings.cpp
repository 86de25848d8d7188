/*
 * Each of the three mode buttons writes both static flags of SteeringSettings and then closes the
 * dialog, so choosing one mode also clears the other. The opening button and the cross touch only
 * the dialog, which leaves the mode as it was.
 */
#include "driving/wheel_settings.h"

#include "driving/scene_helpers.h"
#include "packages/vehicles/steering_settings.h"

using driving::setActive;
using vehicles::SteeringSettings;

void WheelSettings::SettingBtn() { setActive(SettingDialogue, true); }

void WheelSettings::BtnControl() {
  // Button steering has no flag of its own here: it is the state with both flags false.
  SteeringSettings::useAccelerometer = false;
  SteeringSettings::useSteeringWheel = false;
  setActive(SettingDialogue, false);
}

void WheelSettings::SteeringControl() {
  SteeringSettings::useSteeringWheel = true;
  SteeringSettings::useAccelerometer = false;
  setActive(SettingDialogue, false);
}

void WheelSettings::TiltControl() {
  SteeringSettings::useSteeringWheel = false;
  SteeringSettings::useAccelerometer = true;
  setActive(SettingDialogue, false);
}

void WheelSettings::CrossBtn() { setActive(SettingDialogue, false); }

void WheelSettings::bind(eng::ClassBinder<WheelSettings>& b) {
  b.field("SettingDialogue", &WheelSettings::SettingDialogue)
      .op("SettingBtn", &WheelSettings::SettingBtn)
      .op("BtnControl", &WheelSettings::BtnControl)
      .op("SteeringControl", &WheelSettings::SteeringControl)
      .op("TiltControl", &WheelSettings::TiltControl)
      .op("CrossBtn", &WheelSettings::CrossBtn);
}
