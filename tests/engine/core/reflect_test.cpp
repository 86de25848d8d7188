/*
 * Checks access to C++ classes by name through their reflection data, and beside it object handles
 * and the random source. A class lists its fields, statics and operations in bind; the tests look
 * these up in its ClassInfo and read, write or call them with Value arguments, and a refusal comes
 * back as false with a text in err. Registered classes and their statics are shared by the whole
 * program, so values set in one test outlast it unless reset.
 */
#include <gtest/gtest.h>

#include "engine/core/recorder.h"

using namespace eng;

namespace {

// A plain record, not a component: it describes itself through reflect, so Game can hold it as a
// field and in a vector.
struct Stats {
  int hp = 10;
  std::string label;
  static void reflect(RecordBinder<Stats>& b) { b.field("hp", &Stats::hp).field("label", &Stats::label); }
};

enum class Mode { Walk, Run };
// The argument is there only to pick the overload by type; its value is not read. The names are
// the texts by which a Mode is read and written.
[[maybe_unused]] inline auto enumValues(Mode) {
  return std::vector<std::pair<const char*, Mode>>{{"Walk", Mode::Walk}, {"Run", Mode::Run}};
}

struct Game : ScriptComponent {
  static float targetTime;
  static int Alter;
  static int cache;
  Stats stats;
  std::vector<Stats> team;
  Mode mode = Mode::Walk;
  int secret = 3;
  // -1 shows that LevelFun has not run yet.
  int lastLevel = -1;
  void LevelFun(int level) { lastLevel = level; }
  int Twice(int v) const { return v * 2; }
  static void reset() { Alter = 0; }
  // The private variants only mark a member; access by name still works, as the test does with
  // secret.
  static void bind(ClassBinder<Game>& b) {
    b.staticField("targetTime", &Game::targetTime)
        .staticField("Alter", &Game::Alter)
        .privateStaticField("cache", &Game::cache)
        .field("stats", &Game::stats)
        .field("team", &Game::team)
        .field("mode", &Game::mode)
        .privateField("secret", &Game::secret)
        .op("LevelFun", &Game::LevelFun)
        .op("Twice", &Game::Twice)
        .staticOp("reset", &Game::reset);
  }
};
float Game::targetTime = 180;
int Game::Alter = 0;
int Game::cache = 0;

TEST(Reflection, FieldsStaticsOperationsAndRecords) {
  Engine e;
  const ClassInfo& ci = classes().add<Game>("Game");
  auto& g = e.createObject("g").addComponent<Game>();
  std::string err;

  EXPECT_TRUE(ci.field("secret")->isPrivate);
  EXPECT_TRUE(ci.staticField("cache")->isPrivate);
  EXPECT_FALSE(ci.staticField("Alter")->isPrivate);
  // The cast passes the address of the Component part; fields are reached through an untyped
  // pointer, which could not adjust it later.
  EXPECT_TRUE(ci.field("secret")->write(static_cast<Component*>(&g), Value(7), err));
  EXPECT_EQ(g.secret, 7);
  EXPECT_FALSE(ci.field("secret")->write(static_cast<Component*>(&g), Value("x"), err));
  EXPECT_NE(err.find("expected int"), std::string::npos);

  const FieldInfo* stats = ci.field("stats");
  // A nested field takes two steps: the address of stats inside g, then the field hp of the record
  // type read at that address.
  void* rec = stats->address(static_cast<Component*>(&g));
  EXPECT_EQ(stats->type->field("hp")->read(rec).toString(), "10");

  // An enum reads as its name, and toString puts text in quotes.
  EXPECT_EQ(ci.field("mode")->read(static_cast<Component*>(&g)).toString(), "\"Walk\"");
  EXPECT_TRUE(ci.field("mode")->write(static_cast<Component*>(&g), Value("Run"), err));
  EXPECT_EQ(g.mode, Mode::Run);

  Value r;
  // Operations are looked up by name and number of arguments.
  ASSERT_TRUE(invoke(*ci.operation("LevelFun", 1), &g, {Value(3)}, &r, err)) << err;
  EXPECT_EQ(g.lastLevel, 3);
  EXPECT_FALSE(invoke(*ci.operation("LevelFun", 1), &g, {Value("three")}, &r, err));
  EXPECT_EQ(g.lastLevel, 3) << "a bad argument calls nothing";
  ASSERT_TRUE(invoke(*ci.operation("Twice", 1), &g, {Value(21)}, &r, err));
  EXPECT_EQ(r.toString(), "42");

  Game::targetTime = 12;
  Game::Alter = 5;
  // A static operation needs no object, hence the null.
  ASSERT_TRUE(invoke(*ci.operation("reset", 0), nullptr, {}, &r, err));
  EXPECT_EQ(Game::Alter, 0);
  // The operation just set Alter to 0, so it needs another value for resetStatics to have
  // something to undo.
  Game::Alter = 9;
  classes().resetStatics();
  EXPECT_EQ(Game::targetTime, 180);
  EXPECT_EQ(Game::Alter, 0);
}

TEST(Reflection, HookMaskListsOnlyOverriddenFrameHooks) {
  testing_support::registerTestClasses();
  const ClassInfo& rec = classInfoOf<testing_support::Recorder>();
  EXPECT_TRUE(rec.hooks & kHookTick);
  EXPECT_TRUE(rec.hooks & kHookSceneLoaded);
  const ClassInfo& g = classes().add<Game>("Game");
  // Game overrides no hook, so its mask is empty.
  EXPECT_EQ(g.hooks, 0u);
}

TEST(Handles, RemovedThingsTestUnsetAndSlotsAreReused) {
  // No engine owns these objects, so the test deletes them itself.
  auto* a = new SceneObject("a");
  Ref<SceneObject> ra(a);
  EXPECT_TRUE(ra);
  delete a;
  EXPECT_FALSE(ra);
  auto* b = new SceneObject("b");
  Ref<SceneObject> rb(b);
  EXPECT_FALSE(ra) << "a reused slot does not revive an old handle";
  // The ids differ even if b took over the slot of a, which is how ra stays unset.
  EXPECT_NE(ra.id(), rb.id());
  delete b;
}

TEST(Random, RangesAndSeeding) {
  Random r;
  r.seed(7);
  int first = r.range(0, 1000);
  r.seed(7);
  EXPECT_EQ(r.range(0, 1000), first);
  bool sawMax = false;
  for (int i = 0; i < 2000; ++i) {
    int v = r.range(0, 3);
    // The upper bound is left out for int and allowed for float.
    ASSERT_TRUE(v >= 0 && v < 3);
    float f = r.range(0.0f, 1.0f);
    ASSERT_TRUE(f >= 0 && f <= 1);
    ASSERT_LE(r.insideUnitSphere().sqrLength(), 1.0f);
  }
  for (int i = 0; i < 100000 && !sawMax; ++i) sawMax = r.range(2, 3) == 2;
  EXPECT_TRUE(sawMax);
  // An empty range gives its lower bound.
  EXPECT_EQ(r.range(5, 5), 5);
  // The width, 2^32-1, does not fit into an int.
  EXPECT_EQ(r.range(INT32_MIN, INT32_MAX) < INT32_MAX, true) << "no overflow on the widest range";
}

}  // namespace
