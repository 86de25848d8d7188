/*
 * Nests one Runtime inside another and checks what starts anew, what is shared and what returns
 * when the inner one ends. The log, statics, parts, random source and current engine are reached
 * through the current runtime, while class registration spans the program.
 */
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/platform/url_opener.h"

using namespace eng;

namespace {

struct Counter : ScriptComponent {
  static int total;
  static void bind(ClassBinder<Counter>& b) { b.staticField("total", &Counter::total); }
};
int Counter::total = 3;

struct Piece {
  int uses = 0;
};

TEST(Runtime, ANewRuntimeStartsFreshAndTheOuterOneComesBack) {
  classes().add<Counter>();
  logInfo("outer line");
  // Moves the static off its start value of 3, so the inner check can tell a reset from an
  // untouched value.
  Counter::total = 10;
  Runtime::current().part<Piece>().uses = 5;
  Engine outer;
  Ref<SceneObject> outerObject(&outer.createObject("outer"));
  // Declared outside the block so that it outlives the run whose object it names.
  Ref<SceneObject> innerObject;
  {
    // Becomes current on construction and hands back to the outer runtime at the end of the block,
    // after e, declared later, is destroyed.
    Runtime inner;
    EXPECT_EQ(&Runtime::current(), &inner);
    EXPECT_FALSE(Engine::exists()) << "a runtime starts without an engine";
    EXPECT_TRUE(log().lines().empty());
    EXPECT_EQ(Counter::total, 3) << "statics start at their start values";
    EXPECT_NE(classes().find("Counter"), nullptr) << "classes are registered once for the program";
    EXPECT_EQ(eng::random().range(0, 1 << 30), Random().range(0, 1 << 30)) << "the random source starts at seed 1";
    EXPECT_EQ(Runtime::current().part<Piece>().uses, 0);
    EXPECT_FALSE(outerObject) << "handles of another run name nothing";
    Engine e;
    innerObject = &e.createObject("inner");
    logInfo("inner line");
  }
  EXPECT_EQ(&Engine::current(), &outer);
  EXPECT_TRUE(outerObject);
  EXPECT_FALSE(innerObject) << "a handle of an ended run names nothing, even if its slot is reused";
  // A new object may land in the slot that innerObject used.
  outer.createObject("reuses a slot");
  EXPECT_FALSE(innerObject);
  EXPECT_EQ(log().count("outer line"), 1);
  EXPECT_EQ(log().count("inner line"), 0);
  EXPECT_EQ(Runtime::current().part<Piece>().uses, 5);
}

}  // namespace
