/*
 * Checks the level choice screen with fourteen buttons, each holding its own lock. The start code
 * opens as many levels as the store allows; a press then stores the level, shows the loading image
 * and loads the run half a second later. Some tests call the screen's methods directly, others go
 * through the buttons' bindings. The unlocked count has to be stored before the start code runs,
 * as the locks are set there.
 */
#include "driving/level_selection.h"

#include <utility>
#include "driving/front_fixture.h"

#include "engine/ui/button.h"

namespace {

using front_test::FrontFixture;

class LevelSelectionTest : public FrontFixture {
 protected:
  void SetUp() override {
    FrontFixture::SetUp();
    // The scene is loaded before the screen is built, because a later load would take the new
    // objects away with the old scene.
    e.loadSceneNow("LevelSelection");
    screen = &make<LevelSelection>("LevelScreen");
    eng::SceneObject& canvas = object("Canvas");
    for (int k = 0; k < 14; ++k) {
      eng::SceneObject& b = e.createObject("Level" + std::to_string(k + 1), &canvas);
      eng::Button& button = b.addComponent<eng::Button>();
      // The bound argument counts from 0 while the object names count from 1, so the button
      // "Level1" calls LevelFun with 0.
      button.bindings = {"LevelSelection LevelFun " + std::to_string(k)};
      buttons.push_back(&button);
      screen->LevelButtons.emplace_back(b);
      screen->Locks.emplace_back(e.createObject("Lock", &b));
    }
    screen->loadingIMG = &e.createObject("Loading", &canvas);
    screen->loadingIMG->setActive(false);
  }
  int hiddenLocks() const {
    int n = 0;
    for (auto& l : screen->Locks) n += !l->activeSelf();
    return n;
  }
  int enabledButtons() const {
    int n = 0;
    for (const eng::Button* b : buttons) n += b->isEnabled();
    return n;
  }
  LevelSelection* screen = nullptr;
  std::vector<eng::Button*> buttons;
};

TEST_F(LevelSelectionTest, UnlocksTheFirstLevelsAndNoMore) {
  struct Case {
    int stored;
    int open;  // locks hidden and buttons enabled, counted from level 0
  };
  // The count is held to the range 0 to 14. A stored -1 opens nothing, and 15, the value after
  // winning the last level, opens all fourteen.
  for (Case c : {Case{-1, 0}, Case{0, 0}, Case{1, 1}, Case{5, 5}, Case{14, 14}, Case{15, 14}, Case{1000, 14}}) {
    SCOPED_TRACE("UnlockedLevels " + std::to_string(c.stored));
    // The locks hidden by the previous row are shown again, so each row proves which ones the
    // start code hides.
    for (auto& l : screen->Locks) l->setActive(true);
    e.store().setInt("UnlockedLevels", c.stored);
    screen->started();
    EXPECT_EQ(hiddenLocks(), c.open);
    EXPECT_EQ(enabledButtons(), c.open);
    // Always the first ones, and every button stays visible.
    for (int k = 0; k < 14; ++k) {
      EXPECT_EQ(screen->Locks[k]->activeSelf(), k >= c.open) << k;
      EXPECT_EQ(buttons[k]->isEnabled(), k < c.open) << k;
      EXPECT_TRUE(buttons[k]->object().activeInHierarchy());
    }
  }
}

TEST_F(LevelSelectionTest, StartRestoresSoundAndTime) {
  e.time().setTimeScale(0);
  eng::audio().setVolume(0);
  e.frame();
  EXPECT_EQ(e.time().timeScale(), 1.f);
  EXPECT_EQ(eng::audio().volume(), 1.f);
}

TEST_F(LevelSelectionTest, APressedLevelIsStoredAndItsRunLoadsHalfASecondLater) {
  e.store().setInt("UnlockedLevels", 3);
  e.frame();
  // Three unlocked levels are indexes 0 to 2, so index 5 is locked and 2 is the last one that
  // responds.
  EXPECT_FALSE(buttons[5]->press()) << "a locked level does not respond";
  ASSERT_TRUE(buttons[2]->press());
  EXPECT_EQ(clicks(), 1);
  EXPECT_TRUE(screen->loadingIMG->activeSelf());
  EXPECT_EQ(e.store().getInt("Levels"), 2);
  const float pressedAt = e.time().time();
  // The scene must not change before the half second is over. The loop checks this on every frame
  // up to 0.49 s, and the two frames after it cover the wait's end and the load.
  while (e.time().time() - pressedAt < 0.49f) {
    ASSERT_EQ(scene(), "LevelSelection");
    e.frame();
  }
  e.runFrames(2);
  EXPECT_EQ(scene(), "GamePlay");
  EXPECT_EQ(e.store().getInt("Levels"), 2);
}

TEST_F(LevelSelectionTest, TheLastPressBeforeTheLoadDecidesTheLevel) {
  e.store().setInt("UnlockedLevels", 14);
  e.frame();
  screen->LevelFun(4);
  e.runFrames(10);
  screen->LevelFun(9);
  // 10 + 22 frames are about 0.53 s after the first press but only 0.37 s after the second. The
  // load therefore comes from the first press, while the stored level is already 9.
  e.runFrames(22);  // the first routine's half second is over
  EXPECT_EQ(scene(), "GamePlay");
  EXPECT_EQ(e.store().getInt("Levels"), 9);
}

TEST_F(LevelSelectionTest, PressingALevelWhileTimeStoodStillStillLoadsTheRun) {
  e.time().setTimeScale(0);
  e.store().setInt("UnlockedLevels", 1);
  // The start code sets time running again in this frame. Otherwise the half-second wait after the
  // press would not end.
  e.frame();
  ASSERT_TRUE(buttons[0]->press());
  e.runFrames(32);
  EXPECT_EQ(scene(), "GamePlay");
}

TEST_F(LevelSelectionTest, BackReturnsToTheGarage) {
  e.frame();
  screen->backbtnfun();
  EXPECT_EQ(clicks(), 1);
  e.frame();
  EXPECT_EQ(scene(), "VehicleSelection");
}

TEST_F(LevelSelectionTest, ShortListsAreReportedAndNeverReadPast) {
  screen->LevelButtons.resize(3);
  screen->Locks.resize(2);
  // All fourteen buttons are turned off first, so the three found enabled later are exactly those
  // still in the shortened list.
  for (auto* b : buttons) b->setEnabled(false);
  e.store().setInt("UnlockedLevels", 15);
  e.frame();
  EXPECT_EQ(
      eng::log().count("LevelSelection: LevelButtons has 3 entries for 14 levels; the missing levels cannot be chosen"),
      1);
  EXPECT_EQ(enabledButtons(), 3);
  EXPECT_EQ(hiddenLocks(), 2);
}

}  // namespace
