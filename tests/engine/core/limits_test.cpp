// Limits that keep any input from crashing or hanging the engine: how deep
// data may nest, how much of a bad value an error quotes, how large the time
// scale may be and how many fixed steps one frame may run.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/recorder.h"
#include "engine/data/internal/scene_builder.h"

using namespace eng;

namespace {

// Each object adds two levels of data, its own braces and the children array, on top of two for
// the outer object and its list: 100 objects make 202 levels, 20,000 make 40,002. Zero levels
// gives an empty object list.
std::string nestedObjects(int levels) {
  std::string s = R"({"objects": [)";
  for (int i = 0; i < levels; ++i) s += R"({"name": "n", "children": [)";
  for (int i = 0; i < levels; ++i) s += "]}";
  return s + "]}";
}

TEST(DataLimits, DeepNestingIsADataErrorNamingThePlaceAndLongValuesAreQuotedShort) {
  testing_support::registerTestClasses();
  // The depth sits inside a field's value here, not in the object tree, so the limit has to hold
  // for values as well.
  const std::string deepValue = R"({"objects": [{"components": [{"class": "Recorder", "ticks": )" +
                                std::string(100'000, '[') + std::string(100'000, ']') + "}]}]}";
  const struct {
    const char* what;
    std::string text;
    const char* error;  // "" when it loads
  } cases[] = {
      {"100 objects deep", nestedObjects(100), ""},
      {"20,000 objects deep", nestedObjects(20'000), "data nested deeper than 256 levels"},
      {"a 100,000 deep value", deepValue, "data nested deeper than 256 levels"},
      {"a long bad value", R"({"objects": [{"components": [{"class": "Recorder", "ticks": ")" +
                               std::string(1'000'000, 'x') + "\"}]}]}",
       "(1000002 characters)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The name serves as the prefix of the error, checked below.
    BuiltScene s = SceneBuilder::buildSceneText(c.text, "deep.json");
    if (!*c.error) {
      EXPECT_EQ(s.error, "");
      continue;
    }
    EXPECT_EQ(s.error.rfind("deep.json:", 0), 0u) << s.error.substr(0, 300);
    // For the long value the count in the message includes both quotes: 1,000,000 + 2. Failure
    // output is cut to 300 characters, since a broken limit could print the whole input.
    EXPECT_NE(s.error.find(c.error), std::string::npos) << s.error.substr(0, 300);
    EXPECT_LT(s.error.size(), 300u) << "an error quotes a short excerpt";
    // Nothing is built from refused data, not even the objects before the fault.
    EXPECT_TRUE(s.roots.empty());
  }
}

// Counts its fixed steps, so a test can read how many a frame ran.
struct Steps : ScriptComponent {
  int steps = 0;
  void physicsTick() override { ++steps; }
  static void bind(ClassBinder<Steps>& b) { b.field("steps", &Steps::steps); }
};

TEST(TimeLimits, TheScaleHasAMaximumNanIsRefusedAndAFrameRunsBoundedSteps) {
  Engine e;
  // The lines are checked by index below, so the log has to start empty.
  log().clear();
  classes().add<Steps>();
  auto& s = e.createObject("s").addComponent<Steps>();
  e.time().setTimeScale(1e16f);
  EXPECT_EQ(e.time().timeScale(), Time::kMaxTimeScale);
  e.time().setTimeScale(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(e.time().timeScale(), Time::kMaxTimeScale) << "nan leaves the scale as it was";
  // Guards the two indexes that follow, and shows that each refused scale wrote exactly one line.
  ASSERT_EQ(log().lines().size(), 2u);
  // 1e16 has no exact float; the nearest one is what the message prints.
  EXPECT_EQ(log().lines()[0].text, "time scale: 10000000272564224.000000 is above the maximum 100.000000; set to the maximum");
  EXPECT_EQ(log().lines()[1].text, "time scale: nan is not a number; the scale stays 100.000000");
  e.frame();  // 1/60 s at 100: 83 steps due
  EXPECT_EQ(s.steps, Time::kMaxFixedStepsPerFrame);
  e.frame();
  EXPECT_EQ(s.steps, 2 * Time::kMaxFixedStepsPerFrame) << "the rest was dropped, not carried on";
  e.time().setTimeScale(1);
  // 10 s at scale 1 would be 500 steps of 0.02 s, so the bound also holds for a long frame without
  // any scaling.
  e.setFrameDuration(10);
  e.frame();
  EXPECT_EQ(s.steps, 3 * Time::kMaxFixedStepsPerFrame);
  e.setFrameDuration(1.0 / 60);
  const int before = s.steps;
  e.runFrames(60);
  // 60 frames make 1 s, which is 50 steps of 0.02 s. Time left over from the three capped frames
  // would raise this count.
  EXPECT_EQ(s.steps - before, 50) << "ordinary frames are not touched";
}

}  // namespace
