#include <gtest/gtest.h>

#include "engine/core/recorder.h"

using namespace eng;
using testing_support::journal;
using testing_support::Recorder;

namespace {

class Timing : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::registerTestClasses();
    journal().clear();
  }
  Engine e;
};

struct StepCounter : ScriptComponent {
  int steps = 0;
  float dtSeen = -1;
  void physicsTick() override {
    ++steps;
    dtSeen = gameTime().deltaTime();
  }
  static void bind(ClassBinder<StepCounter>&) {}
};

TEST_F(Timing, FixedStepsFollowScaledTime) {
  classes().add<StepCounter>();
  auto& s = e.createObject("s").addComponent<StepCounter>();
  e.runFrames(60);  // 1 s
  EXPECT_EQ(s.steps, 50);
  EXPECT_FLOAT_EQ(s.dtSeen, 0.02f);
  e.time().setTimeScale(0.5f);
  e.runFrames(60);
  EXPECT_EQ(s.steps, 75);
  e.time().setTimeScale(0);
  e.runFrames(60);
  EXPECT_EQ(s.steps, 75);
  EXPECT_EQ(gameTime().deltaTime(), 0.0f);
}

TEST_F(Timing, TimeScaleZeroFreezesCallsAndRoutines) {
  auto& r = e.createObject("r").addComponent<Recorder>();
  r.scheduleCall("Ping", 0.5f);
  e.runFrames(10);
  e.time().setTimeScale(0);
  e.runFrames(600);
  EXPECT_EQ(r.calls, 0);
  EXPECT_NEAR(e.time().time(), 10 / 60.0, 1e-5);
  EXPECT_NEAR(e.time().unscaledTime(), 610 / 60.0, 1e-4);
  e.time().setTimeScale(1);
  e.runFrames(20);  // 30 frames of scaled time = 0.5 s
  EXPECT_EQ(r.calls, 1);
}

TEST_F(Timing, DelayedCallFiresOnTheFrameItIsDue) {
  auto& r = e.createObject("r").addComponent<Recorder>();
  r.scheduleCall("Ping", 3.0f);
  e.runFrames(179);
  EXPECT_EQ(r.calls, 0);
  e.frame();  // frame 180 = 3 s exactly
  EXPECT_EQ(r.calls, 1);
  e.runFrames(300);
  EXPECT_EQ(r.calls, 1) << "once only";
}

TEST_F(Timing, RepeatingCallsAndCancelByName) {
  auto& r = e.createObject("r").addComponent<Recorder>();
  auto& other = e.createObject("o").addComponent<Recorder>();
  r.scheduleCall("Ping", 0.5f, 0.25f);
  other.scheduleCall("Ping", 0.5f, 0.25f);
  e.runFrames(60);  // fires at 0.5, 0.75, 1.0
  EXPECT_EQ(r.calls, 3);
  EXPECT_TRUE(r.isCallPending("Ping"));
  r.cancelCalls("Ping");
  EXPECT_FALSE(r.isCallPending("Ping"));
  e.runFrames(60);
  EXPECT_EQ(r.calls, 3);
  EXPECT_EQ(other.calls, 7) << "cancelling is per component";
}

TEST_F(Timing, CallsOfRemovedComponentAreDropped) {
  auto& r = e.createObject("r").addComponent<Recorder>();
  r.scheduleCall("Ping", 0.1f, 0.1f);
  e.remove(r.object());
  e.frame();
  EXPECT_EQ(e.pendingCallCount(), 1u);
  e.runFrames(30);
  EXPECT_EQ(e.pendingCallCount(), 0u);
}

TEST_F(Timing, UnknownOperationIsLoggedNotScheduled) {
  auto& r = e.createObject("r").addComponent<Recorder>();
  log().clear();
  r.scheduleCall("NoSuchThing", 0.1f);
  EXPECT_EQ(e.pendingCallCount(), 0u);
  ASSERT_FALSE(log().lines().empty());
  EXPECT_NE(log().lines().back().text.find("NoSuchThing"), std::string::npos);
}

struct Waiter : ScriptComponent {
  std::vector<std::string> seen;
  TimedRoutine run() {
    seen.push_back("begin");
    co_await waitFrame();
    seen.push_back("frame " + std::to_string(gameTime().frameCount()));
    co_await waitSeconds(1);
    seen.push_back("1s at frame " + std::to_string(gameTime().frameCount()));
  }
  static void bind(ClassBinder<Waiter>&) {}
};

TEST_F(Timing, RoutinesWaitFramesAndScaledSeconds) {
  classes().add<Waiter>();
  auto& w = e.createObject("w").addComponent<Waiter>();
  e.frame();
  w.startRoutine(w.run());
  EXPECT_EQ(w.seen, (std::vector<std::string>{"begin"})) << "runs at once up to its first wait";
  e.frame();
  EXPECT_EQ(w.seen.back(), "frame 2");
  e.time().setTimeScale(0);
  e.runFrames(100);
  EXPECT_EQ(w.seen.size(), 2u);
  e.time().setTimeScale(1);
  e.runFrames(60);
  EXPECT_EQ(w.seen.back(), "1s at frame 162");
  EXPECT_EQ(e.routineCount(), 0u);
}

TEST_F(Timing, RoutineEndsWithDeactivationAndRemoval) {
  classes().add<Waiter>();
  auto& w = e.createObject("w").addComponent<Waiter>();
  w.startRoutine(w.run());
  w.object().setActive(false);
  e.runFrames(120);
  w.object().setActive(true);
  e.runFrames(120);
  EXPECT_EQ(w.seen.size(), 1u) << "a deactivated routine never resumes";

  auto& w2 = e.createObject("w2").addComponent<Waiter>();
  w2.startRoutine(w2.run());
  e.remove(w2.object());
  e.runFrames(120);
  EXPECT_EQ(e.routineCount(), 0u);
}

}  // namespace
