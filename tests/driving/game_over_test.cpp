/*
 * Checks the results screen against a scene built by hand. Each test writes a finished run's
 * values to the store, builds the screen with its panels, labels and sounds, and steps one frame
 * so that the start code reads the store and shows the outcome. The tests then read back panels,
 * sounds, stored totals and the scene a button leads to. The store has to be filled before that
 * first frame, because that is when the outcome is shown and the earning credited.
 */
#include <gtest/gtest.h>

#include "driving/driving_fixture.h"
#include "driving/game_over.h"

using namespace driving_test;

namespace {

class GameOverTest : public DrivingTest {
 protected:
  // Sets every reference before a frame runs, so the start code finds them in place. It has to be
  // called again after each clearWorld, since the pointers it stores refer to objects of the
  // cleared world.
  void buildResults() {
    eng::SceneObject& cam = e.createObject("Main Camera");
    cam.setTag("MainCamera");
    source = &cam.addComponent<eng::AudioSource>();
    board = &cam.addComponent<AudioScript>();
    board->audioPlay = source;
    board->BtnClip = clip("click");
    board->SuccessClip = clip("win");
    board->FailClip = clip("lose");
    eng::SceneObject& canvas = e.createObject("Canvas");
    go = &canvas.addComponent<GameOver>();
    // Panels start shown: the screen itself hides the ones that do not apply.
    go->crash = panel("Crash", &canvas, true);
    go->timeUp = panel("TimeUp", &canvas, true);
    go->levelComplete = panel("LevelComplete", &canvas, true);
    go->dialog = panel("RateDialog", &canvas, true);
    go->timeTxt = label("Time", &canvas);
    go->earningTxt = label("Earning", &canvas);
  }
  // Writes the keys the start code is tested on. "UnlockedLevel", a separate key without the final
  // s, is left alone and set only by the test that needs it.
  void store(const char* outcome, int levels, int unlocked, int bank, int earning, int time) {
    auto& s = e.store();
    s.setString("GameOver", outcome);
    s.setInt("Levels", levels);
    s.setInt("UnlockedLevels", unlocked);
    s.setInt("TotalEarning", bank);
    s.setInt("Earning", earning);
    s.setInt("Time", time);
  }
  GameOver* go = nullptr;
};

TEST_F(GameOverTest, StartShowsTheOutcomeUnlocksAfterAWinAndCreditsEveryOutcome) {
  struct Case {
    const char* outcome;
    int levels, unlocked, bank, earning, time;
    const char* panel;  // the one shown
    const char* sound;
    // A win raises the count only in the rows where it is one above the played level: level 2 with
    // 3 unlocked gives 4, while level 2 with 5 unlocked is a replay and stays at 5.
    int unlockedAfter;
  };
  // Outcomes are matched exactly. "levelcomplete" in lower case counts as a crash, with the losing
  // sound and no unlock, yet its 500 is still credited.
  const Case cases[] = {
      {"LevelComplete", 2, 3, 100, 500, 42, "LevelComplete", "win", 4},
      {"LevelComplete", 2, 5, 100, 500, 42, "LevelComplete", "win", 5},
      {"LevelComplete", 13, 14, 0, 500, 7, "LevelComplete", "win", 15},
      {"Crash", 2, 3, 100, 0, 0, "Crash", "lose", 3},
      {"TimeUp", 2, 3, 100, 0, 0, "TimeUp", "lose", 3},
      {"", 2, 3, 100, 0, 0, "Crash", "lose", 3},
      {"levelcomplete", 2, 3, 100, 500, 9, "Crash", "lose", 3},
      // A bank at the int limit stays there instead of wrapping negative.
      {"LevelComplete", 0, 0, 2147483600, 500, 1, "LevelComplete", "win", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("outcome \"") + c.outcome + "\" unlocked " + std::to_string(c.unlocked));
    e.clearWorld();
    // Plays from the previous row would otherwise be compared with this row's single expected
    // sound.
    eng::audio().clearPlays();
    store(c.outcome, c.levels, c.unlocked, c.bank, c.earning, c.time);
    buildResults();
    e.frame();
    EXPECT_EQ(go->crash->activeSelf(), std::string(c.panel) == "Crash");
    EXPECT_EQ(go->timeUp->activeSelf(), std::string(c.panel) == "TimeUp");
    EXPECT_EQ(go->levelComplete->activeSelf(), std::string(c.panel) == "LevelComplete");
    EXPECT_EQ(plays(), std::vector<std::string>{c.sound});
    EXPECT_EQ(e.store().getInt("UnlockedLevels"), c.unlockedAfter);
    // The sum is made in 64 bits because 2147483600 + 500 is 2147484100, past the int limit of
    // 2147483647. The expected bank is then cut to that limit.
    const int64_t bank = std::min<int64_t>(int64_t{c.bank} + c.earning, 2147483647);
    EXPECT_EQ(e.store().getInt("TotalEarning"), bank);
    EXPECT_EQ(go->totalEarning, bank);
    EXPECT_EQ(go->timeTxt->text, " " + std::to_string(c.time) + " Sec");
    EXPECT_EQ(go->earningTxt->text, " $ " + std::to_string(c.earning));
    EXPECT_EQ(e.store().getInt("Levels"), c.levels);
  }
}

TEST_F(GameOverTest, ButtonsPlayTheClickResetTimeAndLoadTheirScene) {
  struct Case {
    const char* op;
    int levels;
    const char* scene;
    int levelsAfter;
  };
  // Next after the last level (13) has no level to run: the level screen.
  const Case cases[] = {{"NextButton", 12, "GamePlay", 13},
                        {"NextButton", 13, "LevelSelection", 13},
                        {"RestartButton", 13, "GamePlay", 13},
                        {"MenuButton", 13, "MainMenu", 13}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.op) + " from level " + std::to_string(c.levels));
    e.clearWorld();
    store("Crash", c.levels, 14, 0, 0, 0);
    buildResults();
    e.frame();
    // The start code has just played the losing sound, so it is dropped to leave only the click.
    eng::audio().clearPlays();
    // Stopped time makes the reset to 1 visible for each button.
    e.time().setTimeScale(0);
    const eng::OperationInfo* op = go->classInfo().operation(c.op, 0);
    ASSERT_NE(op, nullptr);
    std::string err;
    ASSERT_TRUE(eng::invoke(*op, go, {}, nullptr, err)) << err;
    EXPECT_EQ(plays(), std::vector<std::string>{"click"});
    EXPECT_EQ(e.time().timeScale(), 1.f);
    EXPECT_EQ(e.store().getInt("Levels"), c.levelsAfter);
    // The button only asks for the load, which this frame carries out, so the checks above still
    // see the results screen.
    e.frame();
    EXPECT_EQ(e.activeSceneName(), c.scene);
  }
}

TEST_F(GameOverTest, RatingDialogAndTheSeparateLevelCounter) {
  store("Crash", 4, 5, 0, 0, 0);
  buildResults();
  e.frame();
  eng::audio().clearPlays();
  go->RateusNoBtn();
  EXPECT_FALSE(go->dialog->activeSelf());
  EXPECT_EQ(e.store().getInt("RateUs"), 0);
  // The "No" answer has closed the dialog, so it is opened again to show that "Yes" closes it too.
  go->dialog->setActive(true);
  go->RateusYesBtn();
  EXPECT_FALSE(go->dialog->activeSelf());
  EXPECT_EQ(e.store().getInt("RateUs"), 1);
  EXPECT_EQ(plays(), (std::vector<std::string>{"click", "click"}));

  // `loadLevel`: "UnlockedLevel" follows "Levels" only when they are equal,
  // and never touches "UnlockedLevels".
  e.store().setInt("UnlockedLevel", 4);
  // First call: "Levels" and "UnlockedLevel" are both 4, so both become 5.
  const eng::OperationInfo* op = go->classInfo().operation("loadLevel", 0);
  ASSERT_NE(op, nullptr);
  std::string err;
  ASSERT_TRUE(eng::invoke(*op, go, {}, nullptr, err)) << err;
  EXPECT_EQ(e.store().getInt("UnlockedLevel"), 5);
  EXPECT_EQ(e.store().getInt("Levels"), 5);
  EXPECT_EQ(e.store().getInt("UnlockedLevels"), 5);
  EXPECT_EQ(plays().size(), 2u) << "loadLevel plays nothing";
  // Second call: 2 differs from the 5 now in "Levels", so only "Levels" moves on, to 6.
  e.store().setInt("UnlockedLevel", 2);
  ASSERT_TRUE(eng::invoke(*op, go, {}, nullptr, err)) << err;
  EXPECT_EQ(e.store().getInt("UnlockedLevel"), 2);
  EXPECT_EQ(e.store().getInt("Levels"), 6);
  e.frame();
  EXPECT_EQ(e.activeSceneName(), "GamePlay");
}

}  // namespace
