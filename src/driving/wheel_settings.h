#pragma once
// The main menu's steering settings: opens and closes the settings dialog
// and switches the vehicle package's process-wide steering mode between
// buttons, an on-screen steering wheel and tilting the device. The mode is
// not stored; it lasts until the app ends. No button sound of its own.

#include "engine/engine.h"

class WheelSettings : public eng::ScriptComponent {
 public:
  eng::Ref<eng::SceneObject> SettingDialogue;

  // Buttons.
  void SettingBtn();
  void BtnControl();
  void SteeringControl();
  void TiltControl();
  void CrossBtn();

  static void bind(eng::ClassBinder<WheelSettings>& b);
};
