/*
 * Runs an Engine frame by frame and checks fixed steps, delayed calls and coroutine routines
 * against scaled and real time. Unless a test sets another duration, a frame lasts 1/60 s, so the
 * expected counts follow from the number of frames run. Recorder counts its calls, while Waiter
 * and Hopper note when their routines resume, Hopper in the shared journal as name and frame
 * number. Frame numbers start at 1 with the first frame; a routine started before that runs up to
 * its first wait in frame 0.
 */
#include <gtest/gtest.h>

#include "engine/core/assert.h"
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
    // Inside a fixed step deltaTime() gives the length of the step, 0.02 s, and not that of the
    // frame.
    dtSeen = gameTime().deltaTime();
  }
  static void bind(ClassBinder<StepCounter>&) {}
};

TEST_F(Timing, FixedStepsFollowScaledTime) {
  classes().add<StepCounter>();
  auto& s = e.createObject("s").addComponent<StepCounter>();
  e.runFrames(60);  // 1 s
  // 60 frames make 1 s, and 1 s / 0.02 s = 50 steps. At half speed the next 60 frames make 0.5 s
  // and add 25, which gives the 75 below; at scale 0 no step is added.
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
  // Scaled time stopped after the first 10 frames, while unscaled time went on through the 600
  // frozen ones.
  EXPECT_NEAR(e.time().time(), 10 / 60.0, 1e-5);
  EXPECT_NEAR(e.time().unscaledTime(), 610 / 60.0, 1e-4);
  e.time().setTimeScale(1);
  e.runFrames(20);  // 30 frames of scaled time = 0.5 s
  EXPECT_EQ(r.calls, 1);
}

TEST_F(Timing, DelayedCallFiresOnTheFrameItIsDue) {
  auto& r = e.createObject("r").addComponent<Recorder>();
  r.scheduleCall("Ping", 3.0f);
  // 179 frames are about 2.98 s, one frame short of the 3 s delay.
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
  // The other component's call goes on at 1.25, 1.5, 1.75 and 2.0 s, four more after its first
  // three.
  EXPECT_EQ(other.calls, 7) << "cancelling is per component";
}

TEST_F(Timing, CallsFireInDueThenScheduleOrderHoweverTheyWereScheduled) {
  // Calls scheduled in and out of due order, with ties, some repeating at
  // intervals of their own and some cancelled, against a plain model of the
  // rule: each frame fires what is due by (due, order of scheduling), a
  // repeat keeps its place among equal dues and moves on by its interval.
  struct Planned {
    float delay, interval;  // interval < 0: once
  };
  // The index in this list serves both as the label, such as c8, and as the order of scheduling
  // that settles ties.
  const std::vector<Planned> plan = {{0.5f, -1},  {0.25f, 0.75f}, {0.5f, -1},   {1.0f, 0.5f},  {0.25f, -1},
                                     {2.0f, -1},  {0.75f, 0.25f}, {0.5f, 0.5f}, {0.1f, -1},    {1.5f, -1},
                                     {0.25f, -1}, {3.0f, 1.0f},   {0.6f, -1},   {0.5f, 0.75f}, {1.25f, -1}};
  const std::vector<size_t> cancelled = {5, 13};
  e.setFrameDuration(0.25);  // exact in binary: the model's sums are the engine's
  // Each call gets a Recorder of its own, because cancelCalls() goes by operation name and would
  // drop every Ping of a shared component.
  std::vector<Recorder*> rs;
  struct Pending {
    double due;
    size_t seq;
    float interval;
  };
  std::vector<Pending> model;
  for (size_t k = 0; k < plan.size(); ++k) {
    rs.push_back(&e.createObject("r").addComponent<Recorder>());
    rs.back()->label = "c" + std::to_string(k);
    if (plan[k].interval < 0)
      rs.back()->scheduleCall("Ping", plan[k].delay);
    else
      rs.back()->scheduleCall("Ping", plan[k].delay, plan[k].interval);
    model.push_back({static_cast<double>(plan[k].delay), k, plan[k].interval});
  }
  for (size_t k : cancelled) {
    rs[k]->cancelCalls("Ping");
    std::erase_if(model, [&](const Pending& p) { return p.seq == k; });
  }
  journal().clear();
  std::vector<std::string> expected;
  double now = 0;
  for (int f = 0; f < 20; ++f) {
    now += 0.25;
    std::vector<Pending> due;
    // Due calls are taken out of the model before they fire and repeats are put back afterwards,
    // so a repeat fires at most once in a frame.
    std::erase_if(model, [&](const Pending& p) {
      if (p.due > now + 1e-6) return false;
      due.push_back(p);
      return true;
    });
    // In the first frame c8, due at 0.1, comes before c1, c4 and c10 at 0.25. In the second, c0,
    // c2 and c7 are all due at 0.5 and go by their scheduling order.
    std::sort(due.begin(), due.end(),
              [](const Pending& a, const Pending& b) { return a.due != b.due ? a.due < b.due : a.seq < b.seq; });
    for (Pending p : due) {
      expected.push_back("c" + std::to_string(p.seq) + ".Ping");
      if (p.interval < 0) continue;
      p.due += p.interval;
      // If the next due time has already been reached, the repeat starts afresh from now and does
      // not catch up. A call due at 0.3 with interval 0.1 that fires at 0.5 would next be due at
      // 0.4, so it moves to 0.6.
      if (p.due <= now + 1e-6) p.due = now + p.interval;
      model.push_back(p);
    }
    e.frame();
  }
  // The journal also holds the Recorders' other hooks, such as started and tick, so just the Ping
  // entries are compared.
  std::vector<std::string> fired;
  for (auto& j : journal())
    if (j.ends_with(".Ping")) fired.push_back(j);
  EXPECT_EQ(fired, expected);
}

TEST_F(Timing, CallsOfRemovedComponentAreDropped) {
  auto& r = e.createObject("r").addComponent<Recorder>();
  r.scheduleCall("Ping", 0.1f, 0.1f);
  e.remove(r.object());
  e.frame();
  // Removing the component does not take its call out at once: it is still counted after one
  // frame, well before its 0.1 s are up. The count is expected to be 0 once that time has passed.
  EXPECT_EQ(e.pendingCallCount(), 1u);
  e.runFrames(30);
  EXPECT_EQ(e.pendingCallCount(), 0u);
}

TEST_F(Timing, UnknownOperationIsLoggedNotScheduled) {
  auto& r = e.createObject("r").addComponent<Recorder>();
  // The check below reads the last log line, so lines from earlier work must not be able to stand
  // in for it.
  log().clear();
  r.scheduleCall("NoSuchThing", 0.1f);
  EXPECT_EQ(e.pendingCallCount(), 0u);
  ASSERT_FALSE(log().lines().empty());
  EXPECT_NE(log().lines().back().text.find("NoSuchThing"), std::string::npos);
}

struct Waiter : ScriptComponent {
  std::vector<std::string> seen;
  // As a member coroutine it keeps a pointer to its component across the waits, so it must not be
  // resumed once the component is gone.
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
  // Two frames have run, then 100 frozen ones, then the 60 that make up one second of scaled time:
  // 2 + 100 + 60 = 162.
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
  // The one entry is "begin". Activating the object again does not bring the routine back, even
  // after 120 frames, twice the time it would have needed.
  EXPECT_EQ(w.seen.size(), 1u) << "a deactivated routine never resumes";

  auto& w2 = e.createObject("w2").addComponent<Waiter>();
  w2.startRoutine(w2.run());
  e.remove(w2.object());
  e.runFrames(120);
  EXPECT_EQ(e.routineCount(), 0u);
}

// Routines that note each resume as "name@frame".
struct Hopper : ScriptComponent {
  static void note(const std::string& name) {
    journal().push_back(name + "@" + std::to_string(gameTime().frameCount()));
  }
  // The name is taken by value because the coroutine keeps its parameters across the waits. A
  // reference to a caller's temporary string would dangle after the first one.
  TimedRoutine frames(std::string name, int n) {
    for (int k = 0; k < n; ++k) {
      co_await waitFrame();
      note(name);
    }
  }
  TimedRoutine seconds(std::string name, float s) {
    co_await waitSeconds(s);
    note(name);
  }
  TimedRoutine realSeconds(std::string name, float s) {
    co_await waitRealSeconds(s);
    note(name);
  }
  // The flag is read through the pointer while the routine waits, so a test can change it between
  // frames and has to keep it alive that long.
  TimedRoutine until(std::string name, const bool* flag) {
    co_await WaitUntil{[flag] { return *flag; }};
    note(name);
    co_await WaitUntil{};  // no condition: the next phase
    note(name);
  }
  // At its second resume stops `others` (and, with `self`, itself first),
  // then goes on waiting frames.
  std::vector<Component*> others;
  bool self = false;
  TimedRoutine stopper(std::string name) {
    co_await waitFrame();
    note(name);
    co_await waitFrame();
    note(name);
    // Stopping itself does not cut the body short: it runs on through the loop below to its next
    // wait, and is not resumed from there.
    if (self) stopAllRoutines();
    for (Component* c : others) c->stopAllRoutines();
    for (;;) {
      co_await waitFrame();
      note(name);
    }
  }
  TimedRoutine thrower() {
    co_await waitFrame();
    note("throw");
    ENG_ASSERT(false, "a routine's contract error");
  }
  TimedRoutine throwsAtStart() {
    note("start");
    ENG_ASSERT(false, "a routine's contract error before its first wait");
    // Not reached when the assertion throws, but the co_await is what makes this function a
    // coroutine.
    co_await waitFrame();
  }
  // Waits until `*flag`; the test of it throws while `*faulty` holds.
  TimedRoutine untilChecked(std::string name, const bool* flag, const bool* faulty) {
    co_await WaitUntil{[flag, faulty] {
      // The error leaves from the condition, while the engine tests it, and not from the routine's
      // body, so the routine is still waiting and can go on later.
      ENG_ASSERT(!*faulty, "an until condition's contract error");
      return *flag;
    }};
    note(name);
  }
  // Starts `name+` (frame waits) at its first resume.
  TimedRoutine spawner(std::string name) {
    co_await waitFrame();
    note(name);
    // The new routine runs at once, but just up to its first wait, so it notes nothing in this
    // frame.
    startRoutine(frames(name + "+", 2));
    co_await waitFrame();
    note(name);
  }
  static void bind(ClassBinder<Hopper>&) {}
};

// Picks the notes of one frame, in journal order. The "@" is part of the compared ending, so frame
// 1 does not also match "b@31".
std::vector<std::string> notesAt(int frame) {
  std::vector<std::string> out;
  const std::string at = "@" + std::to_string(frame);
  for (auto& s : journal())
    if (s.size() > at.size() && s.compare(s.size() - at.size(), at.size(), at) == 0) out.push_back(s);
  return out;
}

TEST_F(Timing, RoutinesResumeInStartOrderWhateverTheyWaitFor) {
  classes().add<Hopper>();
  auto& h = e.createObject("h").addComponent<Hopper>();
  bool flag = false;
  h.startRoutine(h.seconds("long", 0.5f));  // sleeps apart until it nears its time
  h.startRoutine(h.frames("frames", 40));
  h.startRoutine(h.seconds("near", 0.05f));
  h.startRoutine(h.realSeconds("real", 0.5f));
  h.startRoutine(h.until("until", &flag));
  // Stops one frame short of 0.5 s, so that the scaled wait, the real-time wait and the flag all
  // come through together in frame 30.
  e.runFrames(29);
  // 0.05 s is three frames of 1/60 s.
  EXPECT_EQ(notesAt(3), (std::vector<std::string>{"frames@3", "near@3"}));
  flag = true;
  e.frame();
  EXPECT_EQ(notesAt(30), (std::vector<std::string>{"long@30", "frames@30", "real@30", "until@30"}));
  e.frame();
  EXPECT_EQ(notesAt(31), (std::vector<std::string>{"frames@31", "until@31"}));
  // Frame 40 is the last that "frames" waits for, so no routine is left.
  e.runFrames(9);
  EXPECT_EQ(e.routineCount(), 0u);
}

TEST_F(Timing, RoutinesStoppedInTheRoutinePhaseNeverResumeAgain) {
  classes().add<Hopper>();
  auto& a = e.createObject("a").addComponent<Hopper>();
  auto& b = e.createObject("b").addComponent<Hopper>();
  auto& c = e.createObject("c").addComponent<Hopper>();
  auto& d = e.createObject("d").addComponent<Hopper>();
  a.startRoutine(a.frames("a", 100));  // resumed before b stops it
  b.others = {&a, &c};
  b.startRoutine(b.stopper("b"));
  c.startRoutine(c.frames("c", 100));  // stopped before its turn
  d.self = true;
  d.startRoutine(d.stopper("d"));  // stops itself and waits on
  e.runFrames(2);
  // a had its turn before b stopped it and so still notes frame 2. c was next in line and does
  // not, and d notes the frame before it stops itself.
  EXPECT_EQ(notesAt(2), (std::vector<std::string>{"a@2", "b@2", "d@2"}));
  EXPECT_EQ(e.routineCount(), 1u) << "only b's goes on";
  e.runFrames(2);
  EXPECT_EQ(notesAt(3), (std::vector<std::string>{"b@3"}));
  EXPECT_EQ(notesAt(4), (std::vector<std::string>{"b@4"}));
}

TEST_F(Timing, RoutineThatThrowsEndsAndTheOthersGoOn) {
  classes().add<Hopper>();
  auto& h = e.createObject("h").addComponent<Hopper>();
  h.startRoutine(h.thrower());
  h.startRoutine(h.frames("after", 3));
  {
    // While the trap is in scope, a failed ENG_ASSERT comes out as a ContractViolation that the
    // test can catch.
    ContractTrap trap;
    EXPECT_THROW(e.frame(), ContractViolation);
  }
  EXPECT_EQ(notesAt(1), (std::vector<std::string>{"throw@1"})) << "the ones after it were not reached";
  e.runFrames(3);
  // "after" missed its turn in frame 1, so its three waits end in frame 4 and not in frame 3.
  EXPECT_EQ(journal(), (std::vector<std::string>{"throw@1", "after@2", "after@3", "after@4"}));
  EXPECT_EQ(e.routineCount(), 0u);
}

TEST_F(Timing, RoutineStartedByARoutineResumesFromTheNextPhaseAfterTheOthers) {
  classes().add<Hopper>();
  auto& h = e.createObject("h").addComponent<Hopper>();
  h.startRoutine(h.spawner("s"));
  h.startRoutine(h.frames("b", 3));
  e.runFrames(3);
  // "s+" starts during frame 1 but first resumes in frame 2, behind b, which was started before
  // it.
  EXPECT_EQ(journal(), (std::vector<std::string>{"s@1", "b@1", "s@2", "b@2", "s+@2", "b@3", "s+@3"}));
  EXPECT_EQ(e.routineCount(), 0u);
}

TEST_F(Timing, ThrowsBeforeTheFirstWaitAndInAnUntilConditionLoseNothingElse) {
  classes().add<Hopper>();
  auto& h = e.createObject("h").addComponent<Hopper>();
  bool flag = false, faulty = false;
  h.startRoutine(h.frames("a", 3));
  h.startRoutine(h.untilChecked("until", &flag, &faulty));
  h.startRoutine(h.frames("c", 3));
  {
    ContractTrap trap;
    EXPECT_THROW(h.startRoutine(h.throwsAtStart()), ContractViolation);
    // The three are a, until and c, which were started before the one that threw.
    EXPECT_EQ(e.routineCount(), 3u) << "the one that threw is not kept";
    faulty = true;
    EXPECT_THROW(e.frame(), ContractViolation);
  }
  faulty = false;
  e.frame();
  flag = true;
  e.frame();
  EXPECT_EQ(journal(), (std::vector<std::string>{"start@0", "a@1", "a@2", "c@2", "a@3", "until@3", "c@3"}))
      << "the until wait stays in its place; the ones after it wait for the next phase";
  // c was not reached in frame 1, when the condition threw ahead of it, so its third note falls in
  // frame 4, one frame after a is done.
  e.frame();
  EXPECT_EQ(journal().back(), "c@4");
  EXPECT_EQ(e.routineCount(), 0u);
}

TEST_F(Timing, RoutineOfAnOwnerOutsideTheWorldEndsWhenItIsDeactivated) {
  classes().add<Hopper>();
  // This object is never handed to the engine, which still runs its routine. As a local it is
  // destroyed before the fixture's engine, so its routine has to have ended by then.
  SceneObject loose("loose");
  auto& h = loose.addComponent<Hopper>();
  h.startRoutine(h.frames("loose", 10));
  e.runFrames(2);
  loose.setActive(false);
  e.runFrames(2);
  EXPECT_EQ(journal(), (std::vector<std::string>{"loose@1", "loose@2"}));
  EXPECT_EQ(e.routineCount(), 0u);
}

}  // namespace
