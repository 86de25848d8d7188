/*
 * Drives an Engine frame by frame and checks which component hooks run, in what order and when,
 * along with removal, reparenting and lookup. Recorder components write each hook as "label.hook"
 * into one journal shared by the whole program; tests change the scene, run frames and compare the
 * journal, clearing it to leave setup out. A frame lasts 1/60 s by default and a fixed step 0.02
 * s, so whether physicsTick is expected depends on how many frames have run before.
 */
#include <gtest/gtest.h>

#include "engine/core/recorder.h"
#include "engine/data/internal/scene_builder.h"

using namespace eng;
using testing_support::hooksOf;
using testing_support::journal;
using testing_support::Recorder;
using V = std::vector<std::string>;

namespace {

// Gives each test a new Engine and an empty journal.
class Lifecycle : public ::testing::Test {
 protected:
  // The journal is a static that outlives the tests, so lines of the previous test would otherwise
  // show up in this one.
  void SetUp() override {
    testing_support::registerTestClasses();
    journal().clear();
  }
  // Adds an object with one Recorder, as a root when parent is null. Its first two hooks are in
  // the journal as "r.created" and "r.enabled", so hooksOf(label) does not list them.
  Recorder& make(const std::string& label, SceneObject* parent = nullptr) {
    SceneObject& o = e.createObject(label, parent);
    auto& r = o.addComponent<Recorder>();
    r.label = label;  // set after add: created/enabled already ran under "r"
    return r;
  }
  Engine e;
};

TEST_F(Lifecycle, HooksRunInContractOrderOnSpawnAndFirstFrame) {
  SceneObject& o = e.createObject("a");
  auto& r = o.addComponent<Recorder>();
  EXPECT_EQ(hooksOf("r"), (V{"created", "enabled"}));
  r.label = "a";
  e.frame();
  // 1/60 s: no fixed step yet (0.0167 < 0.02).
  EXPECT_EQ(hooksOf("a"), (V{"started", "tick", "lateTick"}));
  journal().clear();
  // The second frame brings the time to 0.033 s, past 0.02, so one fixed step runs, ahead of tick.
  e.frame();
  EXPECT_EQ(hooksOf("a"), (V{"physicsTick", "tick", "lateTick"}));
}

TEST_F(Lifecycle, DeactivationAndReactivationRunDisabledAndEnabledOnly) {
  Recorder& a = make("a");
  Recorder& child = make("c", &a.object());
  a.label = "a";
  child.label = "c";
  e.frame();
  journal().clear();
  a.object().setActive(false);
  // Switching an object off reaches its children at once, parent first, without waiting for a
  // frame.
  EXPECT_EQ(journal(), (V{"a.disabled", "c.disabled"}));
  e.frame();
  EXPECT_EQ(journal().size(), 2u) << "inactive objects get no frame hooks";
  a.object().setActive(true);
  EXPECT_EQ(journal(), (V{"a.disabled", "c.disabled", "a.enabled", "c.enabled"}));
  journal().clear();
  // Time went on while the objects were inactive: three frames make 0.05 s, and the second fixed
  // step falls due in this one.
  e.frame();
  EXPECT_EQ(hooksOf("a"), (V{"physicsTick", "tick", "lateTick"})) << "started runs once only";
}

TEST_F(Lifecycle, CreatedWaitsForFirstActivationAndStartedForTheNextFrame) {
  SceneObject& o = e.createObject("x");
  // Must come before addComponent; on an active object created and enabled would run right there.
  o.setActive(false);
  auto& r = o.addComponent<Recorder>();
  r.label = "x";
  EXPECT_TRUE(journal().empty());
  e.frame();
  EXPECT_TRUE(journal().empty());
  o.setActive(true);
  EXPECT_EQ(journal(), (V{"x.created", "x.enabled"}));
  e.frame();
  // Index 2 follows created and enabled, which setActive already wrote.
  EXPECT_EQ(hooksOf("x")[2], "started");
}

TEST_F(Lifecycle, SwitchedOffComponentGetsNoHooksUntilSwitchedOn) {
  Recorder& a = make("a");
  a.setEnabled(false);
  // Drops the "a.disabled" just written, so an empty journal means that the three frames ran
  // nothing.
  journal().clear();
  e.runFrames(3);
  EXPECT_TRUE(journal().empty());
  a.setEnabled(true);
  e.frame();
  // The component was switched off before its first frame, so started is still owed. The fourth
  // frame reaches 0.067 s and passes the step due at 0.06.
  EXPECT_EQ(hooksOf("a"), (V{"enabled", "started", "physicsTick", "tick", "lateTick"}));
}

TEST_F(Lifecycle, SwitchingDuringTickIsSeenWhenTheFrameReachesEachComponent) {
  // The first one's tick switches "b" off and "c" on, both later in scene
  // order: this very frame already skips "b" and ticks "c".
  struct Switcher : ScriptComponent {
    Component* off = nullptr;
    Component* on = nullptr;
    void tick() override {
      journal().push_back("s.tick");
      if (off) off->setEnabled(false);
      if (on) on->setEnabled(true);
      // Cleared so that the switch happens in one tick only; later frames leave b and c alone
      // until the test sets the pointers again.
      off = on = nullptr;
    }
    static void bind(ClassBinder<Switcher>&) {}
  };
  classes().add<Switcher>();
  // Created before b and c, which puts its tick ahead of theirs.
  auto& s = e.createObject("s").addComponent<Switcher>();
  Recorder& b = make("b");
  Recorder& c = make("c");
  b.label = "b";
  c.label = "c";
  e.frame();
  c.setEnabled(false);
  journal().clear();
  s.off = &b;
  s.on = &c;
  e.frame();
  // c has no physicsTick because fixed steps ran before s switched it on, and b has one but gets
  // neither tick nor lateTick afterwards.
  EXPECT_EQ(journal(), (V{"b.physicsTick", "s.tick", "b.disabled", "c.enabled", "c.tick", "c.lateTick"}));
  journal().clear();
  b.setEnabled(true);
  s.off = &c;
  e.frame();
  // The reverse case: b is switched on before the frame and gets everything, while c loses its
  // tick and lateTick after its physicsTick.
  EXPECT_EQ(journal(),
            (V{"b.enabled", "b.physicsTick", "c.physicsTick", "s.tick", "c.disabled", "b.tick", "b.lateTick"}));
}

TEST_F(Lifecycle, ObjectSpawnedDuringTickWaitsForNextFrame) {
  struct Spawner : ScriptComponent {
    // Limits the spawning to one object; otherwise each frame would add another "late".
    bool done = false;
    void tick() override {
      if (done) return;
      done = true;
      auto& r = engine().createObject("late").addComponent<Recorder>();
      r.label = "late";
    }
    static void bind(ClassBinder<Spawner>&) {}
  };
  classes().add<Spawner>();
  e.createObject("s").addComponent<Spawner>();
  e.frame();
  // The label is set after created and enabled have run under "r", so an empty list shows that the
  // rest of the spawning frame passed the object by.
  EXPECT_TRUE(hooksOf("late").empty());
  e.frame();
  EXPECT_EQ(hooksOf("late"), (V{"started", "physicsTick", "tick", "lateTick"}));
}

TEST_F(Lifecycle, RemovalTakesEffectAtEndOfFrameAndUnsetsHandles) {
  Recorder& a = make("a");
  Recorder& c = make("c", &a.object());
  a.label = "a";
  c.label = "c";
  Ref<SceneObject> obj(&a.object());
  Ref<Recorder> comp(&c);
  // Removing the parent takes the child along, so both handles have to come unset.
  e.remove(a.object());
  EXPECT_TRUE(obj) << "still answers reads until the end of the frame";
  e.frame();
  EXPECT_FALSE(obj);
  EXPECT_FALSE(comp);
  EXPECT_EQ(hooksOf("a").back(), "disabled");
  EXPECT_EQ(hooksOf("c").back(), "disabled");
  EXPECT_EQ(e.roots().size(), 0u);
}

TEST_F(Lifecycle, DelayedRemovalOfObjectAndComponentCountsScaledTime) {
  Recorder& a = make("a");
  Recorder& b = make("b");
  Ref<SceneObject> obj(&a.object());
  Ref<Recorder> comp(&b);
  // Taken now because b is gone by the time its object is checked, and b.object() could not be
  // called then.
  SceneObject& bObj = b.object();
  // The delays count from here: 15 frames make the component's 0.25 s and 30 frames the object's
  // 0.5 s. Reaching the delay exactly is enough.
  e.remove(a.object(), 0.5f);
  b.object().removeComponent(b, 0.25f);
  e.runFrames(14);  // 0.233 s
  EXPECT_TRUE(obj);
  EXPECT_TRUE(comp);
  e.frame();  // 0.25 s
  EXPECT_FALSE(comp);
  EXPECT_EQ(bObj.componentCount(), 0u);
  e.time().setTimeScale(0);
  e.runFrames(100);
  EXPECT_TRUE(obj) << "paused time does not advance a removal";
  e.time().setTimeScale(1);
  // 15 frames before the pause and 15 after it make 0.5 s; the 100 paused ones add nothing.
  e.runFrames(15);
  EXPECT_FALSE(obj);
}

TEST_F(Lifecycle, ReparentingKeepsWorldPose) {
  SceneObject& p = e.createObject("p");
  p.setPosition({10, 0, 0});
  p.setEulerAngles({0, 90, 0});
  p.setLocalScale({2, 2, 2});
  SceneObject& c = e.createObject("c");
  c.setPosition({10, 0, 5});
  // The new local position is worked out from the world offset (0, 0, 5): undoing the yaw gives -5
  // on x, and undoing the scale -2.5.
  c.setParent(&p);
  EXPECT_NEAR(c.position().x, 10, 1e-4);
  EXPECT_NEAR(c.position().z, 5, 1e-4);
  EXPECT_NEAR(c.localPosition().x, -2.5f, 1e-4) << "yaw 90 turns +z into +x; scale 2 halves";
  EXPECT_NEAR(c.lossyScale().x, 1, 1e-5);
  c.setParent(nullptr);
  EXPECT_NEAR(c.position().z, 5, 1e-4);
  // An object without a parent is a root again.
  EXPECT_EQ(e.roots().size(), 2u);
}

TEST_F(Lifecycle, FindingByTagNameAndClassSkipsInactive) {
  SceneObject& a = e.createObject("a");
  a.setTag("Player");
  SceneObject& b = e.createObject("b");
  b.setTag("Player");
  e.createObject("kid", &b);
  auto& r = a.addComponent<Recorder>();
  EXPECT_EQ(e.findWithTag("Player"), &a);
  EXPECT_EQ(e.findAllWithTag("Player").size(), 2u);
  EXPECT_EQ(e.find("b/kid")->name(), "kid");
  a.setActive(false);
  // With a inactive, the search goes on to the next object of that tag.
  EXPECT_EQ(e.findWithTag("Player"), &b);
  EXPECT_EQ(e.findComponent<Recorder>(), nullptr);
  // The argument true includes inactive objects.
  EXPECT_EQ(e.findComponent<Recorder>(true), &r);
  EXPECT_EQ(e.find("a"), nullptr);
}

// A service keeping track of Recorders (and their kind) and one hearing
// of every removal; each notes what it was told of.
struct RecorderKin : Recorder {
  using Base = Recorder;
  // Base names Recorder as the parent class, so a service keeping Recorders should hear of this
  // kind too.
  static void bind(ClassBinder<RecorderKin>&) {}
};
// Unrelated to Recorder, so only a service without a filter hears of its removal.
struct Bystander : ScriptComponent {
  static void bind(ClassBinder<Bystander>&) {}
};
// Writes "name object" into the journal for each removal it is told of. An empty kept list asks
// for all classes.
struct RemovalWatcher : EngineService {
  std::string name;
  std::vector<std::type_index> kept;
  explicit RemovalWatcher(std::string n, std::vector<std::type_index> k) : name(std::move(n)), kept(std::move(k)) {}
  void componentRemoved(Component& c) override { journal().push_back(name + " " + c.object().name()); }
  std::vector<std::type_index> keptClasses() const override { return kept; }
};

TEST_F(Lifecycle, RemovalIsToldToTheServicesKeepingTheComponentsKind) {
  classes().add<RecorderKin, Bystander>();
  e.addService(std::make_unique<RemovalWatcher>("recorders", std::vector<std::type_index>{typeid(Recorder)}));
  SceneObject& a = e.createObject("a");
  a.addComponent<Bystander>();
  SceneObject& b = e.createObject("b", &a);
  b.addComponent<RecorderKin>();
  SceneObject& c = e.createObject("c");
  c.addComponent<Bystander>();
  e.addService(std::make_unique<RemovalWatcher>("all", std::vector<std::type_index>{}));  // added late: both hear
  e.remove(a);
  e.frame();
  e.remove(*c.getComponent<Bystander>());
  e.frame();
  std::vector<std::string> told;
  // The Recorder writes its own hooks into the same journal, so only the services' lines are
  // picked out.
  for (auto& s : journal())
    if (s.starts_with("recorders ") || s.starts_with("all ")) told.push_back(s);
  // Children are told of before their parent, and for one component the services hear in the order
  // they were added. Nothing reaches "recorders" for a or c, which hold only Bystanders.
  EXPECT_EQ(told, (V{"recorders b", "all b", "all a", "all c"}));
}

}  // namespace
