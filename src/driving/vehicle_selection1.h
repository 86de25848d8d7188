#pragma once
// The garage's screen controller (scene "VehicleSelection"): shows one of the
// seven vehicles with its data sheet, keeps the arrows, the buy and
// select buttons and the bank label in step with the store every frame, buys
// the shown vehicle from the bank, and hands the chosen index on under "v".
//
// Vehicle index i (0..6) is owned when "Vehicle<i+1>" holds 1; index 0 is
// made owned on every start. `List` and `Car_Specs` hold one entry per
// index, in the same order. Indices outside the lists touch nothing.

#include <cstdint>
#include <vector>

#include "engine/engine.h"
#include "engine/ui/text.h"

class VehicleSelection1 : public eng::ScriptComponent {
 public:
  eng::Ref<eng::SceneObject> leftButton;
  eng::Ref<eng::SceneObject> rightButton;
  // Held for the scene; the logic does not touch it.
  eng::Ref<eng::SceneObject> backButton;
  eng::Ref<eng::SceneObject> selectButton;
  eng::Ref<eng::Text> totalEarningTxt;
  eng::Ref<eng::SceneObject> unlockDialog;
  eng::Ref<eng::SceneObject> unlockDialogYesButton;
  eng::Ref<eng::SceneObject> unlockDialogNoButton;
  eng::Ref<eng::SceneObject> insuficientCash;
  eng::Ref<eng::SceneObject> OkButton;

 private:
  // The shown vehicle is not owned: the select button does nothing.
  bool isLocked = false;

 public:
  eng::Ref<eng::SceneObject> buyBtn;
  // The vehicle models, one per index.
  std::vector<eng::Ref<eng::SceneObject>> List;
  int32_t Vehicle2Price = 0;
  int32_t Vehicle3Price = 0;
  int32_t Vehicle4Price = 0;
  int32_t Vehicle5Price = 0;
  // Also the price of index 6, which has no price of its own.
  int32_t Vehicle6Price = 0;
  int32_t selectedVehicle = 0;
  // The vehicles' data sheets, parallel to `List`.
  std::vector<eng::Ref<eng::SceneObject>> Car_Specs;

  void started() override;
  void tick() override;
  void disabled() override;

  // Buttons.
  void LeftButton();
  void RightButton();
  void NextButton();
  void HomeButton();
  void BuyButton();
  void yesButton();
  void noButton();
  void OKButton();

  static void bind(eng::ClassBinder<VehicleSelection1>& b);

 private:
  void setLeftRightButtons(int32_t number, int32_t min, int32_t max);
  void setLocks();
  void unlockFunction();
  void setObjectActive(const std::vector<eng::Ref<eng::SceneObject>>& mlist, int32_t n);
  void setAllObjectsFalse(const std::vector<eng::Ref<eng::SceneObject>>& mlist);
  eng::TimedRoutine Delay();

  void showBank();

  // The two-second mute is under way; leaving the garage before it is over
  // must not carry the silence into the next screen.
  bool muting_ = false;
};
