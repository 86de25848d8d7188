// Broken contracts caught through the settable handler: a second class under
// a taken name, and the operations a running phase refuses. Each used to free
// memory that was still being walked.
#include <gtest/gtest.h>

#include "engine/core/assert.h"
#include "engine/engine.h"

using namespace eng;

namespace first {
// The same short name as second::Dup but a different type. The field lets the test see that this
// class is still the one on record.
struct Dup : ScriptComponent {
  int a = 1;
  static void bind(ClassBinder<Dup>& b) { b.field("a", &Dup::a); }
};
}  // namespace first
namespace second {
struct Dup : ScriptComponent {
  static void bind(ClassBinder<Dup>&) {}
};
}  // namespace second

namespace {

// While the trap is alive, a broken contract arrives as an exception instead of ending the
// process. If f breaks none, the fixed text returned matches no expected message, so the caller's
// check fails.
std::string violation(const std::function<void()>& f) {
  ContractTrap trap;
  try {
    f();
  } catch (const ContractViolation& v) {
    return v.what();
  }
  return "(no contract error)";
}

TEST(Contract, SecondClassUnderATakenNameIsRefusedAndTheFirstStays) {
  // A registry of the test's own, so the clash does not touch the one shared by the engine.
  ClassRegistry r;
  r.add<first::Dup>();
  const ClassInfo* kept = r.find("Dup");
  std::string msg = violation([&] { r.add<second::Dup>(); });
  EXPECT_NE(msg.find("two classes registered as \"Dup\""), std::string::npos) << msg;
  EXPECT_NE(msg.find("first::Dup"), std::string::npos) << msg;
  EXPECT_NE(msg.find("second::Dup"), std::string::npos) << msg;
  // The first record is whole: lookups that held it still work.
  ASSERT_EQ(r.find("Dup"), kept);
  // Classes are found by type as well as by name, and a refused add must leave no trace in either.
  EXPECT_EQ(r.find(typeid(first::Dup)), kept);
  EXPECT_EQ(r.find(typeid(second::Dup)), nullptr);
  EXPECT_EQ(r.all().size(), 1u);
  auto c = kept->create();
  EXPECT_EQ(kept->field("a")->read(static_cast<void*>(c.get())).toString(), "1");
}

// Must stay out of every registry, or the test that uses it proves nothing.
struct Unlisted : ScriptComponent {
  static void bind(ClassBinder<Unlisted>&) {}
};
struct Parent : ScriptComponent {
  static void bind(ClassBinder<Parent>&) {}
};
struct Child : Parent {
  using Base = Parent;
  static void bind(ClassBinder<Child>&) {}
};
// Inherits Parent's bind and declares none of its own.
struct Borrower : Parent {
  // Without a bind of its own, registering this class would describe Parent and leave this field
  // out.
  int own = 0;
};
static_assert(BindableClass<Child>);
static_assert(!BindableClass<Borrower>, "an inherited bind is not the class's own");
static_assert(!BindableClass<Component>);

// Looking up the class and adding it as a component are both tried, and neither may register it on
// the way. The shared registry is checked after each.
TEST(Contract, AClassNobodyRegisteredIsNotRegisteredBehindOnesBack) {
  std::string msg = violation([] { classInfoOf<Unlisted>(); });
  EXPECT_EQ(msg, "reflect: class \"Unlisted\": is used but not registered; add it to its module's r.add<...>()");
  EXPECT_EQ(classes().find("Unlisted"), nullptr);
  Engine e;
  msg = violation([&] { e.createObject("o").addComponent<Unlisted>(); });
  EXPECT_NE(msg.find("\"Unlisted\": is used but not registered"), std::string::npos) << msg;
  EXPECT_EQ(classes().find("Unlisted"), nullptr);
}

TEST(Contract, AClassBeforeItsBaseIsRefused) {
  ClassRegistry r;
  std::string msg = violation([&] { r.add<Child>(); });
  EXPECT_EQ(msg, "reflect: class \"Child\": its base Parent is not registered; register the base first");
  EXPECT_TRUE(r.all().empty());
  // The refused add left nothing behind, so the same registry takes both classes when the base is
  // named first.
  r.add<Parent, Child>();
  EXPECT_EQ(r.find("Child")->base, r.find("Parent"));
}

TEST(Contract, DefaultHandlerStopsTheProcess) {
  // No trap is set, so the default handler runs. The death test does this in a child process and
  // looks for the text in its error output.
  EXPECT_DEATH(ENG_ASSERT(1 + 1 == 3, "arithmetic"), "contract broken: arithmetic");
}

// Does `action` from the hook named `hook`, once.
struct Wrecker : ScriptComponent {
  std::string hook;
  std::function<void()> action;
  void fire(const char* where) {
    if (hook != where || !action) return;
    // The action is taken out and cleared before it runs. It may run a frame that comes back to
    // this same hook, and it may throw; either way it cannot run a second time.
    auto a = std::move(action);
    action = nullptr;
    a();
  }
  void enabled() override { fire("enabled"); }
  void disabled() override { fire("disabled"); }
  void tick() override { fire("tick"); }
  void lateTick() override { fire("lateTick"); }
  void physicsTick() override { fire("physicsTick"); }
  void sceneLoaded(int) override { fire("sceneLoaded"); }
  void Wreck() { fire("call"); }
  TimedRoutine later() {
    // Waiting one frame moves the action out of startRoutine() and into the phase that resumes
    // routines.
    co_await waitFrame();
    fire("routine");
  }
  // The operation is bound so that scheduleCall can find it by name.
  static void bind(ClassBinder<Wrecker>& b) { b.op("Wreck", &Wrecker::Wreck); }
};

// phase is the wording expected in the error message, which can differ from the hook's name:
// "call" runs in "delayed calls".
struct LockCase {
  const char* hook;
  const char* operation;  // clear, load, frame
  const char* phase;
};

class FrameLock : public ::testing::TestWithParam<LockCase> {};

TEST_P(FrameLock, OperationsThatFreeWhatAPhaseWalksAreRefusedNamingThePhase) {
  const LockCase& k = GetParam();
  Engine e;
  classes().add<Wrecker>();
  // These have no action and do nothing. They give each phase other objects to walk, and with the
  // wrecker they make the four roots counted at the end.
  for (int i = 0; i < 3; ++i) e.createObject("bystander").addComponent<Wrecker>();
  SceneObject& o = e.createObject("wrecker");
  // Held inactive until hook and action are set, because the "enabled" case goes off during
  // activation itself.
  o.setActive(false);
  auto& w = o.addComponent<Wrecker>();
  w.hook = k.hook;
  std::string op = k.operation;
  w.action = [&e, op] {
    if (op == "clear") e.clearWorld();
    if (op == "load") e.loadSceneNow("Anything");
    if (op == "frame") e.frame();
  };
  std::string msg = violation([&] {
    // Activation happens inside violation() so that its error is caught as well. The 0.01 s call
    // is shorter than a frame and comes due at once. The removal is deferred, so "disabled" runs
    // in the removals phase of a frame. Three frames are enough for each case to reach its phase.
    o.setActive(true);
    if (w.hook == "call") w.scheduleCall("Wreck", 0.01f);
    if (w.hook == "routine") w.startRoutine(w.later());
    if (w.hook == "disabled") e.remove(o);
    e.runFrames(3);
  });
  std::string want = std::string(op == "clear"  ? "clearWorld()"
                                 : op == "load" ? "loadSceneNow()"
                                                : "frame()") +
                     " inside the " + k.phase + " phase";
  EXPECT_NE(msg.find(want), std::string::npos) << msg;
  // Nothing was freed under the phase: the world is whole and runs on.
  EXPECT_EQ(e.phase(), FramePhase::None);
  // Still four in the "disabled" case too, where the error cut the wrecker's removal short.
  EXPECT_EQ(e.roots().size(), 4u);
  // Runs without a trap, so another broken contract here would stop the process.
  e.runFrames(2);
}

INSTANTIATE_TEST_SUITE_P(
    Phases, FrameLock,
    ::testing::Values(LockCase{"enabled", "clear", "activation"}, LockCase{"physicsTick", "load", "physicsTick"},
                      LockCase{"tick", "clear", "tick"}, LockCase{"tick", "load", "tick"},
                      LockCase{"tick", "frame", "tick"}, LockCase{"call", "clear", "delayed calls"},
                      LockCase{"routine", "load", "routines"}, LockCase{"lateTick", "clear", "lateTick"},
                      LockCase{"disabled", "clear", "removals"}),
    [](const auto& info) { return std::string(info.param.hook) + "_" + info.param.operation; });

TEST(FrameLock, HooksKeepTheDeferredForms) {
  Engine e;
  classes().add<Wrecker>();
  e.createObject("stays").addComponent<Wrecker>();
  SceneObject& gone = e.createObject("gone");
  auto& w = gone.addComponent<Wrecker>();
  w.hook = "tick";
  // Both calls only make a request and return, so they are allowed while the tick phase is still
  // walking the objects.
  w.action = [&e, &gone] {
    e.remove(gone);
    e.loadScene("NoSuchScene");
  };
  // If either call were refused, the exception would fail this test alone instead of stopping the
  // process.
  ContractTrap trap;
  e.frame();
  // Removed at the end of the frame; the load was tried after it (and failed
  // on the missing file, which is a data error, not a contract one).
  ASSERT_EQ(e.roots().size(), 1u);
  EXPECT_EQ(e.roots()[0]->name(), "stays");
  // A failed load must also drop the request, or it would be tried again on later frames.
  EXPECT_FALSE(e.loadPending());
  EXPECT_GT(log().count("Scene 'NoSuchScene' couldn't be loaded: no such scene in " + e.sceneFolder()), 0);
}

}  // namespace
