/*
 * Plays runs of GamePlay in a scene built by the fixture. A test fills the store, builds the run
 * and steps a frame, in which the start code and the first countdown step both happen; it then
 * calls operations by name and reads the store, labels, time scale, volume and active scene. The
 * countdown in GamePlay::targetTime and the pause count in StaticVariables::Alter are static, so
 * they carry over from one run to the next within a test. An operation that leaves the run only
 * requests the load, and the next frame performs it.
 */
#include <gtest/gtest.h>

#include "driving/driving_fixture.h"
#include "driving/recording_store.h"
#include "progress/static_variables.h"

using namespace driving_test;

namespace {

// Calls an operation through the registry, as a button or delayed call would.
eng::Value callOp(eng::Component* self, const std::string& op, eng::ValueList args = {}) {
  // The lookup uses both name and argument count, so passing the wrong number of arguments shows
  // up as an operation that is not found.
  const eng::OperationInfo* info = self->classInfo().operation(op, args.size());
  EXPECT_NE(info, nullptr) << op;
  eng::Value out;
  std::string err;
  // EXPECT_NE records a failure but does not return, so this check keeps a null entry from being
  // dereferenced. The caller then gets an empty value.
  if (info) {
    EXPECT_TRUE(eng::invoke(*info, self, args, &out, err)) << err;
  }
  return out;
}

std::string callText(eng::Component* self, const std::string& op, eng::Value arg) {
  auto v = callOp(self, op, {arg});
  return v.as<std::string>() ? *v.as<std::string>() : "<none>";
}

class GamePlayTest : public DrivingTest {
 protected:
  // The level has to be stored before the frame, because the start code reads it there to choose
  // the countdown, the level object and the spawn point.
  void startLevel(int level) {
    e.store().setInt("Levels", level);
    buildRun();
    e.frame();
  }
  std::string outcome() { return e.store().getString("GameOver"); }
};

TEST_F(GamePlayTest, CountdownTableSetsTheLengthByLevel) {
  struct Case {
    int level;
    float carried;  // targetTime left by an earlier run in this process
    float seconds;  // 0: the run ends at once
    const char* label;
  };
  // Levels without a length of their own keep the carried value: -1 stays at 75, and 1000 stays at
  // 0, which ends the run in its first frame. The labels are whole minutes and seconds, so 200 is
  // 3 * 60 + 20, or "03:20".
  const Case cases[] = {
      {0, 180, 90, "01:30"},   {1, 180, 200, "03:20"},  {9, 180, 350, "05:50"},
      {13, 180, 230, "03:50"}, {14, 180, 240, "04:00"}, {21, 180, 230, "03:50"},
      {22, 180, 180, "03:00"}, {-1, 75, 75, "01:15"},   {1000, 0, 0, "00:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    e.clearWorld();
    // The level 1 row leaves time stopped behind its objective screen, so each row begins with the
    // clock running again.
    e.time().setTimeScale(1);
    GamePlay::targetTime = c.carried;
    e.store().setInt("Levels", c.level);
    buildRun();
    // The row with 0 seconds moves on to the results within the frame. Without this the label
    // would go with the old scene and its last text could not be read.
    gp->TimeText->object().root()->setSurvivesLoads(true);
    EXPECT_EQ(callText(gp, "ToHourseMinutesSeconds", c.seconds), c.label);
    eng::Ref<eng::Text> time = gp->TimeText;
    e.frame();
    // The first frame's countdown step follows the start in the same frame.
    EXPECT_NEAR(GamePlay::targetTime, c.seconds > 0 ? c.seconds - 1.0f / 60 : 0, 1e-3);
    if (c.seconds == 0) {
      EXPECT_EQ(time->text, "00:00");
      EXPECT_EQ(outcome(), "Crash");
    }
  }
}

// Fractions of a second are dropped, so 59.9 reads "00:59". The wording with units leaves out the
// seconds when they are zero: 180 gives "03Minutes" but 90 gives "01Min, 30Sec". For the huge
// input the expected 35791394 minutes is 2147483647 / 60, rounded down.
TEST_F(GamePlayTest, TimeFormats) {
  buildRun();
  struct Case {
    float seconds;
    const char* colon;
    const char* words;
  };
  const Case cases[] = {
      {180, "03:00", "03Minutes"},      {90, "01:30", "01Min, 30Sec"},  {59.9f, "00:59", "00Min, 59Sec"},
      {0, "00:00", "00Minutes"},        {605, "10:05", "10Min, 05Sec"}, {6000, "100:00", "100Minutes"},
      {42.7f, "00:42", "00Min, 42Sec"}, {-0.4f, "00:00", "00Minutes"},
      // A long last frame leaves the countdown well below zero before it is
      // clamped: the label still reads zero, not "00:0-1".
      {-1.5f, "00:00", "00Minutes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(callText(gp, "ToHourseMinutesSeconds", c.seconds), c.colon);
    if (c.words) {
      EXPECT_EQ(callText(gp, "ToMinutesSeconds", c.seconds), c.words);
    }
  }
  // Beyond the int range the minutes stop at its end instead of overflowing.
  EXPECT_EQ(callText(gp, "ToHourseMinutesSeconds", 3e38f).rfind("35791394:", 0), 0u);
  // Two digits are a minimum width and not a limit: 7 is padded to "07", while 120 keeps all three
  // digits.
  const std::pair<int, const char*> digits[] = {{0, "00"}, {7, "07"}, {9, "09"}, {10, "10"}, {45, "45"}, {120, "120"}};
  for (auto [v, s] : digits) EXPECT_EQ(callText(gp, "ToDualDigit", v), s);
}


TEST_F(GamePlayTest, EveryEndingWritesEarningTimeAndOutcomeInThatOrderBeforeTheLoad) {
  using V = std::vector<std::string>;
  struct Case {
    const char* op;
    V writes;
  };
  const Case cases[] = {
      {"SuccessFun", {"Earning=500", "Time=42", "GameOver=LevelComplete"}},
      {"FuelNoButton", {"Earning=0", "Time=0", "GameOver=Crash"}},
      {"OkButton", {"Earning=0", "Time=0", "GameOver=Crash"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    e.clearWorld();
    std::vector<std::string> writes;
    // A new store for each row also means that no level is stored, and the run starts without
    // values left by the row before.
    e.setStore(std::make_unique<RecordingStore>(writes));
    buildRun();
    e.frame();
    // The fraction shows that the stored time is cut and not rounded: a success writes 42. The
    // other two endings write 0 for both earning and time.
    GamePlay::targetTime = 42.7f;
    // Whatever was written during start is dropped, so the list holds the ending's own writes in
    // their exact order.
    writes.clear();
    callOp(gp, c.op);
    EXPECT_EQ(writes, c.writes);
    // At this point the load is only requested. The three values are already stored, so the
    // results screen can read them when it starts.
    EXPECT_TRUE(e.loadPending());
    e.frame();
    EXPECT_EQ(e.activeSceneName(), "GameOver");
    EXPECT_EQ(e.time().timeScale(), 1.f) << "endings leave the time scale alone";
  }
}

TEST_F(GamePlayTest, ChosenVehicleIsActivatedAndPlacedAtTheLevelsSpawnPoint) {
  struct Case {
    int v;
    int vehicle;  // store "Vehicle"
    int active;   // expected driven entry; -1: the scene's own state stays
  };
  // The first column decides whenever it names an entry, so 6 wins over a stored "Vehicle" of 5.
  // When it names none, as with 9, a "Vehicle" of 5 selects entry 4. With neither, nothing is
  // switched.
  const Case cases[] = {{0, 0, 0}, {1, 0, 1}, {2, 0, 2}, {3, 0, 3},  {4, 0, 4},  {5, 0, 5},
                        {6, 0, 6}, {9, 5, 4}, {6, 5, 6}, {9, 0, -1}, {-3, 0, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE("v " + std::to_string(c.v) + " Vehicle " + std::to_string(c.vehicle));
    e.clearWorld();
    e.store().setInt("v", c.v);
    e.store().setInt("Vehicle", c.vehicle);
    e.store().setInt("Levels", 3);
    buildRun();
    e.frame();
    for (int k = 0; k < 7; ++k) {
      // With no choice made, the scene keeps the state it was built with, where only entry 0 is
      // on.
      const bool want = c.active < 0 ? k == 0 : k == c.active;
      EXPECT_EQ(gp->vehicles[k]->activeSelf(), want) << "vehicle " << k;
    }
    if (c.active < 0)
      EXPECT_FALSE(gp->Vehicle.isSet());
    else
      EXPECT_TRUE(gp->Vehicle == gp->vehicles[c.active]);
    // The player object stays the same whichever vehicle is chosen, and it is this object that is
    // moved to the spawn point.
    EXPECT_TRUE(gp->Player == eng::Ref<eng::SceneObject>(player));
    EXPECT_EQ(player->position(), gp->Positions[3]->position());
    EXPECT_TRUE(gp->Levels[3]->activeSelf());
    EXPECT_FALSE(gp->Levels[2]->activeSelf());
  }
}

// Notes each vehicle's enabled/disabled hook, to see the order of the switch.
class SwitchRecorder : public eng::ScriptComponent {
 public:
  // Static because the engine creates the components, so a list cannot be handed to each one.
  // While it is null the hooks record nothing.
  static inline std::vector<std::string>* out = nullptr;
  void enabled() override { note("+"); }
  void disabled() override { note("-"); }
  static void bind(eng::ClassBinder<SwitchRecorder>&) {}

 private:
  void note(const char* what) {
    if (out) out->push_back(what + object().name());
  }
};

TEST_F(GamePlayTest, VehicleSwitchRunsInEntryOrder) {
  struct Case {
    int v, vehicle, chosen;
  };
  // The chosen entry starts off and the others on, so every step shows.
  const Case cases[] = {{0, 0, 0}, {1, 0, 1}, {2, 0, 2}, {3, 0, 3}, {9, 5, 4}, {6, 0, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE("v " + std::to_string(c.v));
    e.clearWorld();
    e.store().setInt("v", c.v);
    e.store().setInt("Vehicle", c.vehicle);
    buildRun();
    // Every entry is put in the opposite of its final state, since setting a state it already has
    // would give no hook to record.
    for (int k = 0; k < 7; ++k) gp->vehicles[k]->setActive(k != c.chosen);
    std::vector<std::string> seen;
    eng::classes().add<SwitchRecorder>();
    for (auto& v : gp->vehicles) v->addComponent<SwitchRecorder>();
    // Set only after the recorders are attached, so hooks that run while attaching them are not
    // taken for part of the switch.
    SwitchRecorder::out = &seen;
    e.frame();
    // The list is local to this pass of the loop. Hooks that run later, for example when the world
    // is cleared, must not write to it.
    SwitchRecorder::out = nullptr;
    std::vector<std::string> want;
    // A choice among the first five touches only entries 0 to 4, while the choice of 6 walks all
    // seven. For choice 1 the expected list is -Vehicle0, +Vehicle1, -Vehicle2, -Vehicle3,
    // -Vehicle4.
    const int n = c.chosen < 5 ? 5 : 7;
    for (int k = 0; k < n; ++k) want.push_back((k == c.chosen ? "+Vehicle" : "-Vehicle") + std::to_string(k));
    EXPECT_EQ(seen, want);
  }
}

TEST_F(GamePlayTest, StartShowsTheBankAndLogsVehicle2ForTheSecondVehicle) {
  e.store().setInt("v", 1);
  e.store().setInt("Vehicle2", 1);
  e.store().setInt("TotalEarning", 1234);
  startLevel(0);
  // The logged line is just the stored value of "Vehicle2", which is 1 here.
  EXPECT_EQ(eng::log().count("1"), 1);
  EXPECT_EQ(gp->TotalEarnig->text, " $ 1234");
  EXPECT_EQ(gp->earning, 500);
  EXPECT_EQ(gp->objText->text, "Avoid collision with wall, enemy dogs & sea animals to safely reach at finish point");
  EXPECT_TRUE(gp->tractorCam == eng::Ref<eng::SceneObject>(e.findWithTag("OtherCamera")));
}

TEST_F(GamePlayTest, LevelBeyondTheLastActivatesNothingAndLeavesThePlayerWhereItWas) {
  // The countdown table reaches further than the list of levels: 14 still gets its 240 seconds
  // although no level object or spawn point belongs to it.
  e.store().setInt("Levels", 14);
  buildRun();
  // A position unlike any default, set before the start code runs, so that any move would show.
  player->setPosition({7, 8, 9});
  e.frame();
  for (auto& l : gp->Levels) EXPECT_FALSE(l->activeSelf());
  EXPECT_EQ(player->position(), eng::Vec3(7, 8, 9));
  EXPECT_NEAR(GamePlay::targetTime, 240 - 1.0f / 60, 1e-3);
}

TEST_F(GamePlayTest, ObjectiveScreenOfLevelOneHoldsTimeUntilOk) {
  startLevel(1);
  EXPECT_TRUE(gp->ObjectiveScreen->activeSelf());
  EXPECT_FALSE(gp->Controls->activeSelf());
  EXPECT_EQ(e.time().timeScale(), 0.f);
  // Read back instead of written as 200, because the first frame has already taken its step off
  // the countdown.
  const float held = GamePlay::targetTime;
  e.runFrames(30);
  EXPECT_EQ(GamePlay::targetTime, held);
  callOp(gp, "Ok");
  EXPECT_FALSE(gp->ObjectiveScreen->activeSelf());
  EXPECT_TRUE(gp->Controls->activeSelf());
  e.runFrames(2);
  EXPECT_EQ(e.time().timeScale(), 1.f);
  EXPECT_LT(GamePlay::targetTime, held);
}

TEST_F(GamePlayTest, OnlyLevelOneShowsTheObjective) {
  for (int level : {0, 2, 13}) {
    e.clearWorld();
    startLevel(level);
    EXPECT_FALSE(gp->ObjectiveScreen->activeSelf()) << level;
  }
}

TEST_F(GamePlayTest, PauseMutesFreezesAndCountsAcrossRuns) {
  startLevel(0);
  callOp(gp, "pauseFunction");
  EXPECT_EQ(eng::audio().volume(), 0.f);
  EXPECT_EQ(e.time().timeScale(), 0.f);
  EXPECT_TRUE(gp->pauseMenu->activeSelf());
  EXPECT_EQ(gp->score->text, " $ 0");
  // The count has to be 0 when the test begins. The two pauses of this run and the one after
  // clearWorld then add up to 3.
  EXPECT_EQ(StaticVariables::Alter, 1);
  const float held = GamePlay::targetTime;
  e.runFrames(10);
  EXPECT_EQ(GamePlay::targetTime, held);
  EXPECT_FALSE(gp->Controls->activeSelf());

  callOp(gp, "Resume");
  EXPECT_EQ(eng::audio().volume(), 1.f) << "sound returns at once";
  EXPECT_EQ(e.time().timeScale(), 0.f) << "time returns with the next frame";
  e.frame();
  EXPECT_EQ(e.time().timeScale(), 1.f);
  EXPECT_FALSE(gp->pauseMenu->activeSelf());

  e.store().setInt("score", 30);
  callOp(gp, "pauseFunction");
  EXPECT_EQ(gp->score->text, " $ 30");
  // Unlike Resume, which leaves time stopped until the next frame, resumeFunction brings the time
  // scale back within the call.
  callOp(gp, "resumeFunction");
  EXPECT_EQ(e.time().timeScale(), 1.f);
  // A second run in the same process keeps counting.
  e.clearWorld();
  startLevel(0);
  callOp(gp, "pauseFunction");
  EXPECT_EQ(StaticVariables::Alter, 3);
}

// The price is 50, but a bank of exactly 50 is refused and the game stays paused and silent. With
// 51 the purchase goes through, leaves 1 and also ends the pause.
TEST_F(GamePlayTest, MoreTimeNeedsMoreThanFiftyAndRestoresTheFullLength) {
  startLevel(2);  // 240 s
  e.store().setInt("TotalEarning", 50);
  callOp(gp, "pauseFunction");
  GamePlay::targetTime = 12;
  callOp(gp, "FuelYesButton");
  EXPECT_TRUE(gp->insufficientCash->activeSelf());
  EXPECT_TRUE(gp->pauseMenu->activeSelf());
  EXPECT_EQ(e.store().getInt("TotalEarning"), 50);
  EXPECT_EQ(GamePlay::targetTime, 12);
  EXPECT_EQ(eng::audio().volume(), 0.f);

  // The notice is closed by hand, so the check after the second try shows that a successful
  // purchase does not open it.
  gp->insufficientCash->setActive(false);
  e.store().setInt("TotalEarning", 51);
  callOp(gp, "FuelYesButton");
  EXPECT_FALSE(gp->insufficientCash->activeSelf());
  EXPECT_EQ(e.store().getInt("TotalEarning"), 1);
  EXPECT_EQ(GamePlay::targetTime, 240);
  EXPECT_FALSE(gp->pauseMenu->activeSelf());
  EXPECT_EQ(e.time().timeScale(), 1.f);
  EXPECT_EQ(eng::audio().volume(), 1.f);

  // Reset, not added: more than the full length left still comes back to it.
  e.store().setInt("TotalEarning", 500);
  GamePlay::targetTime = 300;
  callOp(gp, "FuelYesButton");
  EXPECT_EQ(GamePlay::targetTime, 240);
  EXPECT_EQ(e.store().getInt("TotalEarning"), 450);
}

TEST_F(GamePlayTest, CountdownAtZeroEndsTheRunAsACrash) {
  startLevel(0);
  // Kept through the load to the results, to read what it showed last.
  gp->TimeText->object().root()->setSurvivesLoads(true);
  eng::Ref<eng::Text> time = gp->TimeText;
  // Less than one frame of 1/60 s, so the next step goes past zero. The value must then be exactly
  // 0 and not slightly negative.
  GamePlay::targetTime = 0.01f;
  e.frame();
  EXPECT_EQ(GamePlay::targetTime, 0);
  EXPECT_EQ(time->text, "00:00");
  EXPECT_EQ(outcome(), "Crash");
  EXPECT_EQ(e.store().getInt("Earning"), 0);
  EXPECT_EQ(e.store().getInt("Time"), 0);
  EXPECT_EQ(e.activeSceneName(), "GameOver");
}

TEST_F(GamePlayTest, EndingWhilePausedCarriesMuteAndFrozenTimeIntoTheResults) {
  startLevel(0);
  callOp(gp, "pauseFunction");
  // This ending does not resume first, so the results scene begins silent and with time stopped.
  callOp(gp, "OkButton");
  e.frame();
  EXPECT_EQ(e.activeSceneName(), "GameOver");
  EXPECT_EQ(e.time().timeScale(), 0.f);
  EXPECT_EQ(eng::audio().volume(), 0.f);
}

TEST_F(GamePlayTest, MenuAndRestartWriteNothing) {
  for (const char* op : {"MenuMenu", "RestartFunction"}) {
    SCOPED_TRACE(op);
    e.clearWorld();
    // The test relies on "GameOver" being absent, so the store is emptied before each operation.
    e.store().clearAll();
    startLevel(0);
    // Pausing first separates the two effects: both operations bring the sound back but leave time
    // stopped.
    callOp(gp, "pauseFunction");
    callOp(gp, op);
    EXPECT_EQ(eng::audio().volume(), 1.f);
    e.frame();
    EXPECT_EQ(e.activeSceneName(), std::string(op) == "MenuMenu" ? "MainMenu" : "GamePlay");
    EXPECT_FALSE(e.store().hasKey("GameOver"));
    EXPECT_EQ(e.time().timeScale(), 0.f) << "the next scene sets the time scale";
  }
}

TEST_F(GamePlayTest, FirstEndingOfAFrameWins) {
  startLevel(0);
  callOp(gp, "FuelNoButton");
  // The first ending has already requested its load, so this one must not replace the crash or
  // store its earning of 500.
  callOp(gp, "SuccessFun");
  EXPECT_EQ(outcome(), "Crash");
  EXPECT_EQ(e.store().getInt("Earning"), 0);
}

TEST_F(GamePlayTest, CameraSwitch) {
  startLevel(0);
  eng::Camera* mainCam = gp->mainCamera->getComponent<eng::Camera>();
  eng::Camera* other = gp->tractorCam->getComponent<eng::Camera>();
  callOp(gp, "TractorCamera");
  EXPECT_FALSE(isOn(*mainCam));
  EXPECT_TRUE(isOn(*other));
  // Each view shows only the button that leads to the other view.
  EXPECT_TRUE(gp->mainCameraBtn->activeSelf());
  EXPECT_FALSE(gp->TractorCameraBtn->activeSelf());
  callOp(gp, "BasicCamera");
  EXPECT_TRUE(isOn(*mainCam));
  EXPECT_FALSE(isOn(*other));
  EXPECT_FALSE(gp->mainCameraBtn->activeSelf());
  EXPECT_TRUE(gp->TractorCameraBtn->activeSelf());
}

TEST_F(GamePlayTest, MissingSceneReferencesAreSkipped) {
  e.store().setInt("Levels", 1);
  eng::SceneObject& cam = e.createObject("Main Camera");
  cam.setTag("MainCamera");
  // Only the component and its camera exist, with no panels, labels, vehicles or levels assigned.
  // Every operation has to cope with these unset references.
  gp = &cam.addComponent<GamePlay>();
  e.runFrames(3);
  for (const char* op :
       {"pauseFunction", "Resume", "resumeFunction", "FuelYesButton", "Ok", "TractorCamera", "BasicCamera"})
    callOp(gp, op);
  e.frame();
  // Level 1 starts at 200 and only four frames are run, about 0.07 s, so the countdown must have
  // moved but still be above 199.
  EXPECT_LT(GamePlay::targetTime, 200);
  EXPECT_GT(GamePlay::targetTime, 199);
}

}  // namespace
