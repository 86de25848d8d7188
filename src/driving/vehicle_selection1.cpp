/*
 * Runs the garage: browsing the vehicles, buying them from the stored bank, and storing the chosen
 * index before the level screen loads. Each tick rebuilds the arrows, the lock state and the bank
 * label from selectedVehicle and the store, so a step or a purchase reaches them on the next
 * frame. Models and spec sheets are switched directly by the arrow handlers. NextButton relies on
 * isLocked as the last refresh or purchase left it.
 */
#include "driving/vehicle_selection1.h"

#include <algorithm>
#include <string>

#include "driving/scene_helpers.h"
#include "engine/audio/audio_service.h"

using driving::buttonSound;
using driving::setActive;
using driving::setText;

namespace {

// The number of vehicles with an ownership key, kept apart from the length of List, which sets the
// range of the arrows.
constexpr int kVehicles = 7;

// "Vehicle1" for index 0 ... "Vehicle7" for index 6.
std::string ownershipKey(int index) { return "Vehicle" + std::to_string(index + 1); }

// Returns null for an index outside the list, so callers can skip it. The sign is tested first
// because a negative index cast to size_t would become a huge number.
const eng::Ref<eng::SceneObject>* entry(const std::vector<eng::Ref<eng::SceneObject>>& list, int32_t i) {
  return i >= 0 && static_cast<size_t>(i) < list.size() ? &list[static_cast<size_t>(i)] : nullptr;
}

}  // namespace

void VehicleSelection1::started() {
  eng::SaveStore& s = eng::store();
  // Written on every start, so the first vehicle counts as owned even on a fresh store.
  s.setInt("Vehicle1", 1);
  isLocked = false;
  showBank();
  if (s.getInt("volume") == 0) startRoutine(Delay());
}

// Mutes the sound for two seconds of scaled time. While muting_ is set, disabled() knows that the
// volume still has to be restored.
eng::TimedRoutine VehicleSelection1::Delay() {
  eng::audio().setVolume(0);
  muting_ = true;
  co_await eng::waitSeconds(2.0f);
  muting_ = false;
  eng::audio().setVolume(1);
}

void VehicleSelection1::disabled() {
  // The routine ends with the garage's object, before its unmute: the main
  // menu (which sets no volume) would otherwise stay silent.
  if (!muting_) return;
  muting_ = false;
  eng::audio().setVolume(1);
}

void VehicleSelection1::tick() {
  // The size is made signed before the subtraction, so an empty list gives -1 and not a huge
  // value.
  setLeftRightButtons(selectedVehicle, 0, static_cast<int32_t>(List.size()) - 1);
  setLocks();
  showBank();
}

void VehicleSelection1::showBank() {
  setText(totalEarningTxt, " $ " + std::to_string(eng::store().getInt("TotalEarning")));
}

// With seven entries the range is 0 to 6: index 0 shows only the right arrow, index 6 only the
// left, and index 3 both.
void VehicleSelection1::setLeftRightButtons(int32_t number, int32_t min, int32_t max) {
  if (number != min && number != max) {
    setActive(rightButton, true);
    setActive(leftButton, true);
  }
  if (number == min) {
    setActive(leftButton, false);
    setActive(rightButton, true);
  }
  if (number == max) {
    setActive(rightButton, false);
    setActive(leftButton, true);
  }
}

// Starts from "not locked, nothing to buy" and then reads the shown vehicle's ownership. An index
// without a key, or a stored value other than 0 or 1, leaves that state and does not touch the
// select button.
void VehicleSelection1::setLocks() {
  setActive(buyBtn, false);
  isLocked = false;
  if (selectedVehicle < 0 || selectedVehicle >= kVehicles) return;
  const int owned = eng::store().getInt(ownershipKey(selectedVehicle));
  if (owned != 0 && owned != 1) return;
  // Only the first two vehicles report the refresh.
  if (selectedVehicle <= 1) eng::logInfo("SetLock");
  if (owned == 0) {
    setActive(buyBtn, true);
    setActive(selectButton, false);
    // NextButton tests this flag, so an unowned vehicle cannot be taken to the level screen.
    isLocked = true;
  } else {
    setActive(buyBtn, false);
    setActive(selectButton, true);
    isLocked = false;
  }
}

// Sells the shown vehicle when the bank covers its price. The bank and the ownership key are
// written only after that check, so a refused sale changes neither.
void VehicleSelection1::unlockFunction() {
  int32_t price = 0;
  switch (selectedVehicle) {
    case 1:
      price = Vehicle2Price;
      break;
    case 2:
      price = Vehicle3Price;
      break;
    case 3:
      price = Vehicle4Price;
      break;
    case 4:
      price = Vehicle5Price;
      break;
    // The sixth and seventh vehicles share one price field.
    case 5:
    case 6:
      price = Vehicle6Price;
      break;
    default:
      return;  // the first vehicle is never sold
  }
  eng::SaveStore& s = eng::store();
  const int32_t bank = s.getInt("TotalEarning");
  // A bank equal to the price is enough and drops to 0.
  if (bank < price) {
    setActive(insuficientCash, true);
    return;
  }
  if (selectedVehicle == 1) eng::logInfo("Unlock");
  // Widened: a negative price in the scene data must not overflow the bank.
  const int64_t left = static_cast<int64_t>(bank) - price;
  // Only the upper end needs a limit, since the check above keeps the remainder at zero or more. A
  // bank of 500 and a price of 200 leave 300; a price of -200 would give 700.
  s.setInt("TotalEarning", static_cast<int32_t>(std::min<int64_t>(left, INT32_MAX)));
  s.setInt(ownershipKey(selectedVehicle), 1);
  // Holds NextButton back until the next tick reads the new ownership and clears the flag.
  isLocked = true;
}

// The sheet and the model share an index but are looked up separately, so a missing sheet does not
// hide the model.
void VehicleSelection1::setObjectActive(const std::vector<eng::Ref<eng::SceneObject>>& mlist, int32_t n) {
  if (auto* sheet = entry(Car_Specs, n)) setActive(*sheet, true);
  if (auto* model = entry(mlist, n)) setActive(*model, true);
}

void VehicleSelection1::setAllObjectsFalse(const std::vector<eng::Ref<eng::SceneObject>>& mlist) {
  for (int32_t k = 0; k < static_cast<int32_t>(mlist.size()); ++k) {
    setActive(mlist[static_cast<size_t>(k)], false);
    if (auto* sheet = entry(Car_Specs, k)) setActive(*sheet, false);
  }
}

void VehicleSelection1::LeftButton() {
  buttonSound();
  // No clamp of its own: the hidden arrow holds the index in range. A call
  // past the ends shows nothing rather than reading outside the lists.
  if (selectedVehicle > INT32_MIN) --selectedVehicle;
  // Hiding comes first; in the other order the newly chosen model would be hidden again.
  setAllObjectsFalse(List);
  setObjectActive(List, selectedVehicle);
}

void VehicleSelection1::RightButton() {
  buttonSound();
  // Stops at the largest value, so the step cannot overflow.
  if (selectedVehicle < INT32_MAX) ++selectedVehicle;
  setAllObjectsFalse(List);
  setObjectActive(List, selectedVehicle);
}

void VehicleSelection1::NextButton() {
  buttonSound();
  if (isLocked) return;
  // The stored index counts from 0 while the ownership keys count from 1: the vehicle owned under
  // "Vehicle3" is stored as 2.
  eng::store().setInt("v", selectedVehicle);
  eng::engine().loadScene("LevelSelection");
}

void VehicleSelection1::HomeButton() {
  buttonSound();
  eng::engine().loadScene("MainMenu");
}

// Only opens the question; the bank is untouched until yesButton.
void VehicleSelection1::BuyButton() {
  buttonSound();
  setActive(unlockDialog, true);
}

void VehicleSelection1::yesButton() {
  buttonSound();
  // Runs before the label is written, so the text already shows the bank after the sale.
  unlockFunction();
  // Number first until the next frame's refresh puts the dollar sign in front.
  setText(totalEarningTxt, " " + std::to_string(eng::store().getInt("TotalEarning")) + " $");
  // Closes after a refused sale too; the notice opened by unlockFunction stays up until OKButton.
  setActive(unlockDialog, false);
}

void VehicleSelection1::noButton() {
  buttonSound();
  setActive(unlockDialog, false);
}

void VehicleSelection1::OKButton() {
  buttonSound();
  setActive(insuficientCash, false);
}

// The field "OkButton" and the op "OKButton" differ only in case and are separate entries.
void VehicleSelection1::bind(eng::ClassBinder<VehicleSelection1>& b) {
  b.field("leftButton", &VehicleSelection1::leftButton)
      .field("rightButton", &VehicleSelection1::rightButton)
      .field("backButton", &VehicleSelection1::backButton)
      .field("selectButton", &VehicleSelection1::selectButton)
      .field("totalEarningTxt", &VehicleSelection1::totalEarningTxt)
      .field("unlockDialog", &VehicleSelection1::unlockDialog)
      .field("unlockDialogYesButton", &VehicleSelection1::unlockDialogYesButton)
      .field("unlockDialogNoButton", &VehicleSelection1::unlockDialogNoButton)
      .field("insuficientCash", &VehicleSelection1::insuficientCash)
      .field("OkButton", &VehicleSelection1::OkButton)
      .privateField("isLocked", &VehicleSelection1::isLocked)
      .field("buyBtn", &VehicleSelection1::buyBtn)
      .field("List", &VehicleSelection1::List)
      .field("Vehicle2Price", &VehicleSelection1::Vehicle2Price)
      .field("Vehicle3Price", &VehicleSelection1::Vehicle3Price)
      .field("Vehicle4Price", &VehicleSelection1::Vehicle4Price)
      .field("Vehicle5Price", &VehicleSelection1::Vehicle5Price)
      .field("Vehicle6Price", &VehicleSelection1::Vehicle6Price)
      .field("selectedVehicle", &VehicleSelection1::selectedVehicle)
      .field("Car_Specs", &VehicleSelection1::Car_Specs)
      .op("LeftButton", &VehicleSelection1::LeftButton)
      .op("RightButton", &VehicleSelection1::RightButton)
      .op("NextButton", &VehicleSelection1::NextButton)
      .op("HomeButton", &VehicleSelection1::HomeButton)
      .op("BuyButton", &VehicleSelection1::BuyButton)
      .op("yesButton", &VehicleSelection1::yesButton)
      .op("noButton", &VehicleSelection1::noButton)
      .op("OKButton", &VehicleSelection1::OKButton);
}
