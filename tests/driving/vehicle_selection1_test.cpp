/*
 * Drives the garage screen through its buttons and fields, one frame at a time, and checks what it
 * shows, stores, logs and plays. The fixture builds the screen by hand and wires seven cars and
 * seven sheets to it; each test then runs the first frame itself. A button call changes the store
 * and the dialogs at once, while the buy and select buttons and the usual bank label follow on the
 * next frame. Ownership is held in store keys numbered one above the list index, so index 4 is
 * "Vehicle5".
 */
#include "driving/vehicle_selection1.h"

#include "driving/front_fixture.h"
#include "driving/vehicle_selection_rotation.h"

namespace {

using front_test::FrontFixture;

// The component has five price fields, filled from entries 1 to 5 in SetUp. Entry 6 has no field,
// so it must be kept equal to entry 5 by hand.
constexpr int kPrices[] = {0, 500, 1000, 1500, 2000, 3000, 3000};  // by index; 6 shares 5's price

class GarageTest : public FrontFixture {
 protected:
  void SetUp() override {
    FrontFixture::SetUp();
    e.loadSceneNow("VehicleSelection");
    g = &make<VehicleSelection1>("Garage");
    eng::SceneObject& canvas = object("Canvas");
    auto panel = [&](const char* name, bool on) {
      eng::SceneObject& o = e.createObject(name, &canvas);
      o.setActive(on);
      return &o;
    };
    g->leftButton = panel("Left", true);
    g->rightButton = panel("Right", true);
    g->backButton = panel("Back", true);
    g->selectButton = panel("Select", true);
    g->buyBtn = panel("Buy", true);
    g->unlockDialog = panel("UnlockDialog", false);
    g->insuficientCash = panel("InsufficientCash", false);
    g->totalEarningTxt = &panel("Bank", true)->addComponent<eng::Text>();
    eng::SceneObject& platform = object("Platform");
    for (int i = 0; i < 7; ++i) {
      g->List.emplace_back(e.createObject("Car" + std::to_string(i), &platform));
      g->Car_Specs.emplace_back(panel(("Sheet" + std::to_string(i)).c_str(), true));
      // Only car 0 and its sheet start visible, to match a selection that starts at index 0.
      g->List.back()->setActive(i == 0);
      g->Car_Specs.back()->setActive(i == 0);
    }
    g->Vehicle2Price = kPrices[1];
    g->Vehicle3Price = kPrices[2];
    g->Vehicle4Price = kPrices[3];
    g->Vehicle5Price = kPrices[4];
    g->Vehicle6Price = kPrices[5];
  }
  // Browses with the arrows to index i, then lets a frame refresh the screen.
  void showIndex(int i) {
    while (g->selectedVehicle < i) g->RightButton();
    while (g->selectedVehicle > i) g->LeftButton();
    // The arrows swap the cars by themselves; the buy and select buttons and the bank label need
    // this frame. Each arrow step also counts as one click.
    e.frame();
  }
  std::string bank() const { return g->totalEarningTxt->text; }
  bool on(const eng::Ref<eng::SceneObject>& o) const { return o->activeSelf(); }
  // Set by SetUp and owned by its scene object. Tests that load the garage scene again make a new
  // component rather than use this one.
  VehicleSelection1* g = nullptr;
};

TEST_F(GarageTest, AFreshStoreOwnsTheFirstVehicleAndOffersEveryOther) {
  e.frame();
  EXPECT_EQ(e.store().getInt("Vehicle1"), 1);
  EXPECT_EQ(bank(), " $ 0");
  EXPECT_TRUE(on(g->selectButton));
  EXPECT_FALSE(on(g->buyBtn));
  for (int i = 1; i <= 6; ++i) {
    SCOPED_TRACE(i);
    showIndex(i);
    EXPECT_TRUE(on(g->buyBtn));
    EXPECT_FALSE(on(g->selectButton));
    // Looks at all seven, so a car or sheet left on from the previous index is caught as well.
    for (int k = 0; k < 7; ++k) {
      EXPECT_EQ(on(g->List[k]), k == i) << k;
      EXPECT_EQ(on(g->Car_Specs[k]), k == i) << k;
    }
  }
  EXPECT_TRUE(e.store().hasKey("Vehicle1"));
  // Browsing over a vehicle that is not owned reads its key but must not create it.
  EXPECT_FALSE(e.store().hasKey("Vehicle2"));
}

TEST_F(GarageTest, ArrowsHideAtBothEnds) {
  e.frame();
  for (int i = 0; i < 7; ++i) {
    showIndex(i);
    EXPECT_EQ(on(g->leftButton), i != 0) << i;
    EXPECT_EQ(on(g->rightButton), i != 6) << i;
  }
  // Index 0 needs no step, so seven indices take six arrow calls with one click each.
  EXPECT_EQ(clicks(), 6);
}

TEST_F(GarageTest, PurchasesTakeThePriceOrOpenTheShortBankDialog) {
  struct Case {
    int index;
    int bank;
    bool bought;
  };
  // The exact price is enough: a bank of 500 buys index 1 and leaves 0, 499 is refused, and 1007
  // at index 2 leaves 7.
  const Case cases[] = {
      {1, kPrices[1], true},
      {1, kPrices[1] - 1, false},
      {2, kPrices[2] + 7, true},
      {5, kPrices[5] - 1, false},
      {6, kPrices[5], true},
      {6, kPrices[5] - 1, false},
      {3, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("index " + std::to_string(c.index) + " bank " + std::to_string(c.bank));
    // Wipes the ownership bought in earlier cases. The garage itself lives on through all cases,
    // so showIndex also has to browse down, as from 6 to 3.
    e.store().clearAll();
    e.store().setInt("TotalEarning", c.bank);
    g->insuficientCash->setActive(false);
    showIndex(c.index);
    eng::log().clear();
    const std::string key = "Vehicle" + std::to_string(c.index + 1);

    g->BuyButton();
    EXPECT_TRUE(on(g->unlockDialog));
    g->yesButton();
    EXPECT_FALSE(on(g->unlockDialog));
    EXPECT_EQ(e.store().getInt("TotalEarning"), c.bought ? c.bank - kPrices[c.index] : c.bank);
    EXPECT_EQ(e.store().hasKey(key), c.bought);
    EXPECT_EQ(e.store().getInt(key), c.bought ? 1 : 0);
    EXPECT_EQ(on(g->insuficientCash), !c.bought);
    // Only the purchase of index 1 logs this word; the refused try at 499 and the purchases of
    // other vehicles log none.
    EXPECT_EQ(eng::log().count("Unlock"), c.bought && c.index == 1 ? 1 : 0);

    e.frame();  // the next refresh shows the new ownership
    EXPECT_EQ(on(g->buyBtn), !c.bought);
    EXPECT_EQ(on(g->selectButton), c.bought);
  }
}

TEST_F(GarageTest, APurchaseDebitsTheBankBeforeItWritesOwnershipAndSelectWritesBeforeTheLoad) {
  using V = std::vector<std::string>;
  V writes;
  // The store appends to writes by reference, so clearing the vector before a call leaves just the
  // writes of that call.
  e.setStore(std::make_unique<front_test::RecordingStore>(writes));
  e.store().setInt("TotalEarning", 1999);
  showIndex(4);
  writes.clear();
  // Called without opening the dialog first: it buys whatever index is shown, here 4 at a price of
  // 2000.
  g->yesButton();
  EXPECT_EQ(writes, V{}) << "one short: nothing written";
  e.store().setInt("TotalEarning", 2600);
  writes.clear();
  g->yesButton();
  // The bank drops first, 2600 - 2000 = 600, and the ownership flag follows. Comparing whole
  // vectors pins the order and rules out further writes.
  EXPECT_EQ(writes, (V{"TotalEarning=600", "Vehicle5=1"}));
  e.frame();
  writes.clear();
  g->NextButton();
  // The entry has no "after load: " mark, so the choice was stored before the scene load was asked
  // for.
  EXPECT_EQ(writes, V{"v=4"});
}

TEST_F(GarageTest, TheBankLabelShowsTheNumberFirstUntilTheNextFrame) {
  e.store().setInt("TotalEarning", 1234);
  showIndex(1);
  EXPECT_EQ(bank(), " $ 1234");
  g->yesButton();
  // The purchase writes the label itself, 1234 - 500 = 734 with the dollar sign last; the refresh
  // of the next frame puts the sign back in front.
  EXPECT_EQ(bank(), " 734 $");
  e.frame();
  EXPECT_EQ(bank(), " $ 734");
  // A refused purchase rewrites the label the same way.
  showIndex(2);
  // Index 2 costs 1000, more than the 734 left, so the number does not change.
  g->yesButton();
  EXPECT_EQ(bank(), " 734 $");
}

TEST_F(GarageTest, OwnershipValuesOtherThanZeroAndOneLeaveTheVehicleUnlocked) {
  e.store().setInt("Vehicle3", 2);
  showIndex(1);  // buy shown, select hidden
  ASSERT_FALSE(on(g->selectButton));
  eng::log().clear();
  showIndex(2);
  // A value of 2 hides buy but does not touch select, which stays hidden from index 1. NextButton
  // still accepts the vehicle below.
  EXPECT_FALSE(on(g->buyBtn));
  EXPECT_FALSE(on(g->selectButton)) << "keeps the visibility it had";
  g->NextButton();
  EXPECT_EQ(e.store().getInt("v"), 2);
  e.frame();
  EXPECT_EQ(scene(), "LevelSelection");
}

TEST_F(GarageTest, SelectChoosesOnlyAnOwnedVehicle) {
  showIndex(1);
  g->NextButton();
  EXPECT_EQ(clicks(), 2);  // the arrow and the select button
  EXPECT_FALSE(e.store().hasKey("v"));
  // Gives a load the chance to happen, so that staying in the scene shows none was asked for.
  e.frame();
  EXPECT_EQ(scene(), "VehicleSelection");

  e.store().setInt("Vehicle2", 1);
  e.frame();
  g->NextButton();
  EXPECT_EQ(e.store().getInt("v"), 1);
  e.frame();
  EXPECT_EQ(scene(), "LevelSelection");
}

TEST_F(GarageTest, SetLockIsLoggedEachFrameForTheFirstTwoVehiclesOnly) {
  e.store().setInt("Vehicle2", 5);
  e.frame();
  eng::log().clear();
  e.runFrames(3);
  EXPECT_EQ(eng::log().count("SetLock"), 3);  // index 0
  showIndex(1);
  eng::log().clear();
  e.runFrames(3);
  EXPECT_EQ(eng::log().count("SetLock"), 0);  // key holds 5
  // Changed in the store alone, without browsing. The two frames that follow log twice, so the key
  // is read afresh each frame.
  e.store().setInt("Vehicle2", 0);
  e.runFrames(2);
  EXPECT_EQ(eng::log().count("SetLock"), 2);
  showIndex(2);
  eng::log().clear();
  e.runFrames(3);
  EXPECT_EQ(eng::log().count("SetLock"), 0);
}

TEST_F(GarageTest, DialogsAndHomeClickAndDoTheirOneThing) {
  e.frame();
  g->BuyButton();
  EXPECT_TRUE(on(g->unlockDialog));
  g->noButton();
  EXPECT_FALSE(on(g->unlockDialog));
  g->insuficientCash->setActive(true);
  g->OKButton();
  EXPECT_FALSE(on(g->insuficientCash));
  EXPECT_EQ(clicks(), 3);
  // The one key is the ownership flag from the first frame; opening and closing dialogs stores
  // nothing.
  EXPECT_TRUE(e.store().keys() == std::vector<std::string>{"Vehicle1"});
  g->HomeButton();
  e.frame();
  EXPECT_EQ(scene(), "MainMenu");
  EXPECT_EQ(clicks(), 4);
}

TEST_F(GarageTest, TheFirstTwoSecondsAreSilentUnlessVolumeIsStored) {
  for (float scale : {1.f, 0.5f}) {  // two seconds of game time
    SCOPED_TRACE(scale);
    e.loadSceneNow("VehicleSelection");
    e.time().setTimeScale(scale);
    make<VehicleSelection1>("Garage");
    e.frame();
    const float at = e.time().time();
    EXPECT_EQ(eng::audio().volume(), 0.f);
    while (e.time().time() - at < 1.99f) {
      ASSERT_EQ(eng::audio().volume(), 0.f) << e.time().time() - at;
      e.frame();
    }
    // Two frames step over the two-second mark, after which the volume must be back at full.
    e.runFrames(2);
    EXPECT_EQ(eng::audio().volume(), 1.f);
  }

  e.loadSceneNow("VehicleSelection");
  // With this key present the volume is already full after the first frame, with no silent period.
  e.store().setInt("volume", 1);
  make<VehicleSelection1>("Garage");
  e.frame();
  EXPECT_EQ(eng::audio().volume(), 1.f);
}

TEST_F(GarageTest, LeavingDuringTheMuteDoesNotCarryTheSilenceToTheMainMenu) {
  e.frame();
  e.runFrames(30);
  ASSERT_EQ(eng::audio().volume(), 0.f);
  g->HomeButton();
  e.frame();
  ASSERT_EQ(scene(), "MainMenu");
  EXPECT_EQ(eng::audio().volume(), 1.f);

  // Once the mute is over, leaving leaves the volume alone.
  e.loadSceneNow("VehicleSelection");
  auto& garage = make<VehicleSelection1>("Garage");
  e.runFrames(130);
  // Half volume is a value the garage does not set itself, so a restore on leaving would show up
  // as 1.
  eng::audio().setVolume(0.5f);
  garage.HomeButton();
  e.frame();
  EXPECT_EQ(eng::audio().volume(), 0.5f);
}

TEST_F(GarageTest, BrowsingPastTheEndsByCallShowsNothingAndReadsNothingOutside) {
  e.frame();
  // The left arrow is hidden at index 0 but can still be called, which takes the index to -1. The
  // lists must not be read there, and the frame below must cope with it too.
  g->LeftButton();
  EXPECT_EQ(g->selectedVehicle, -1);
  for (int k = 0; k < 7; ++k) EXPECT_FALSE(on(g->List[k]));
  e.frame();
  EXPECT_FALSE(on(g->buyBtn));
  g->RightButton();
  e.frame();
  EXPECT_TRUE(on(g->List[0]));
}

TEST_F(GarageTest, ThePlatformTurnsATenthOfADegreePerFrame) {
  auto& turn = make<VehicleSelectionRotation>("Platform");
  // Thirty steps of 0.1 degree give 3 degrees. These frames span 15 seconds, so a turn scaled by
  // time would be expected to end elsewhere.
  e.setFrameDuration(0.5);  // the step does not depend on the frame's length
  e.runFrames(30);
  EXPECT_NEAR(turn.object().localEulerAngles().z, 3.0f, 1e-3);
  EXPECT_NEAR(turn.object().localEulerAngles().x, 0.0f, 1e-3);
}

}  // namespace
