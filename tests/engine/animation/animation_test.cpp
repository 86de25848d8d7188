/*
 * Checks the two animation components, which play no real motion here but keep a record that can
 * be asked afterwards. Animator stores parameters and states and counts how often each was set or
 * played. Animation runs named clips against scaled game time and reports when one ends.
 * Components come either straight from the engine or from scene JSON, so the loading of their
 * fields is tested too. The log is shared by all tests and is cleared before each one, because
 * some compare it whole.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/animation_classes.h"
#include "engine/module.h"
#include "engine/data/internal/scene_builder.h"
#include "engine/engine.h"

using namespace eng;

namespace {

// The engine owns what the tests build, so references from build() end with the fixture.
class AnimationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::registerModule(eng::engineModule());
    log().clear();
  }
  // Builds one object from scene data and returns its component of class T.
  template <class T>
  T& build(const std::string& componentJson) {
    // The JSON is placed in a scene with a single object named "Door", the name the log messages
    // below expect. The object becomes active as the engine adopts it, so a clip that plays
    // automatically has started before this returns. The search goes by class, so a test should
    // build only one component of a kind.
    auto built = SceneBuilder::buildSceneText(
        R"({"objects": [{"name": "Door", "components": [)" + componentJson + "]}]}", "anim.json");
    EXPECT_EQ(built.error, "");
    e.adoptRoots(std::move(built.roots));
    T* c = e.findComponent<T>();
    EXPECT_NE(c, nullptr);
    return *c;
  }
  // Whole lines in order, so a comparison also fails on a message nobody expected.
  std::vector<std::string> logLines() const {
    std::vector<std::string> out;
    for (auto& l : log().lines()) out.push_back(l.text);
    return out;
  }
  Engine e;
};

TEST_F(AnimationTest, AnimatorKeepsValuesAndCountsEverySet) {
  auto& a = e.createObject("Door").addComponent<Animator>();
  // The second set finds the trigger already on and still counts, giving 2. The reset turns it off
  // but takes nothing from the count.
  a.setTrigger("Open");
  a.setTrigger("Open");
  a.resetTrigger("Open");
  a.setTrigger("Close");
  a.setBool("Locked", true);
  a.setFloat("Speed", 2.5f);
  a.setFloat("Speed", 3.0f);
  a.setInteger("Stage", 4);
  // Resetting a name that was never set must not make it look as if it had been.
  a.resetTrigger("Never");

  EXPECT_EQ(a.triggerCount("Open"), 2);
  EXPECT_FALSE(a.isTriggerSet("Open")) << "reset";
  EXPECT_TRUE(a.isTriggerSet("Close"));
  EXPECT_EQ(a.triggerCount("Never"), 0);
  EXPECT_EQ(a.setCount("Speed"), 2);
  EXPECT_EQ(a.setCount("Open"), 2) << "a reset is not a set";
  EXPECT_EQ(a.setCount("Never"), 0);

  struct Case {
    const char* name;
    std::string value;  // Value::toString of param()
    bool b;
    float f;
    int32_t i;
  };
  // Each getter answers only for its own type and gives false or 0 otherwise: "Stage" holds the
  // integer 4, yet getFloat returns 0. "Open" holds a stored false after its reset, unlike
  // "Unset", which holds no value at all.
  const Case cases[] = {
      {"Locked", Value(true).toString(), true, 0, 0},       {"Speed", Value(3.0f).toString(), false, 3.0f, 0},
      {"Stage", Value(int32_t{4}).toString(), false, 0, 4}, {"Open", Value(false).toString(), false, 0, 0},
      {"Unset", Value().toString(), false, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(a.param(c.name).toString(), c.value) << c.name;
    EXPECT_EQ(a.getBool(c.name), c.b) << c.name;
    EXPECT_EQ(a.getFloat(c.name), c.f) << c.name;
    EXPECT_EQ(a.getInteger(c.name), c.i) << c.name;
  }
  EXPECT_TRUE(a.param("Unset").isNone());
}

TEST_F(AnimationTest, AnimatorRecordsStatesAndAnswersThroughTheRegistry) {
  Animator& a = build<Animator>(R"({"class": "Animator", "speed": 0.5})");
  EXPECT_EQ(a.speed, 0.5f);
  const ClassInfo& cls = a.classInfo();
  std::string err;
  // Operations are found by name and number of arguments. They must reach the same records as the
  // direct calls: "Idle" is played once each way and counts 2.
  ASSERT_TRUE(invoke(*cls.operation("SetTrigger", 1), &a, {Value("Jump")}, nullptr, err)) << err;
  ASSERT_TRUE(invoke(*cls.operation("Play", 1), &a, {Value("Idle")}, nullptr, err)) << err;
  a.play("Run");
  a.play("Idle");
  EXPECT_EQ(a.triggerCount("Jump"), 1);
  EXPECT_EQ(a.currentState(), "Idle");
  EXPECT_EQ(a.playCount("Idle"), 2);
  EXPECT_EQ(a.playCount("Walk"), 0);
}

TEST_F(AnimationTest, LegacyClipEndsAfterItsLengthInScaledTime) {
  Animation& an = build<Animation>(R"({"class": "Animation", "playAutomatically": false,
      "clips": [{"name": "Swing", "length": 0.5}, {"name": "Spin", "length": 1, "loop": true}]})");
  EXPECT_FALSE(an.isPlaying());
  // Half a second is 30 frames. Ten run before the pause and 19 after it, so the clip still plays
  // at 29 and ends with the next frame; the 100 paused frames add nothing.
  ASSERT_TRUE(an.play("Swing"));
  e.runFrames(10);
  e.time().setTimeScale(0);  // paused game: the clip holds
  e.runFrames(100);
  EXPECT_TRUE(an.isPlaying("Swing"));
  e.time().setTimeScale(1);
  e.runFrames(19);
  EXPECT_EQ(an.currentClip(), "Swing");
  e.frame();  // 0.5 scaled s
  EXPECT_FALSE(an.isPlaying());
  EXPECT_EQ(an.currentClip(), "");

  ASSERT_TRUE(an.play("Spin"));
  // Ten passes of the one-second clip.
  e.runFrames(600);
  EXPECT_TRUE(an.isPlaying("Spin")) << "looping";
  EXPECT_FALSE(an.isPlaying("Swing"));
  an.stop();
  EXPECT_FALSE(an.isPlaying());
  EXPECT_EQ(an.playCount("Swing"), 1);
}

TEST_F(AnimationTest, LegacyPlayAutomaticallyAndDisablingStops) {
  // "Idle" comes first in the list, so "Wave" can only be playing because the "clip" field names
  // it. No frame has run yet.
  Animation& an = build<Animation>(R"({"class": "Animation", "clip": "Wave",
      "clips": [{"name": "Idle", "length": 2}, {"name": "Wave", "length": 2}]})");
  EXPECT_TRUE(an.isPlaying("Wave"));
  an.setEnabled(false);
  EXPECT_FALSE(an.isPlaying());
  // A play refused while disabled must not change what the next enable starts, which is "Wave"
  // again.
  EXPECT_FALSE(an.play("Idle"));
  an.setEnabled(true);
  EXPECT_TRUE(an.isPlaying("Wave")) << "again at the next enable";
  EXPECT_EQ(logLines(), (std::vector<std::string>{"Animation Door: can not play \"Idle\" while disabled"}));
}

TEST_F(AnimationTest, LegacyBadNamesAndLengthsAreLoggedAndSafe) {
  // A length of -3 is taken as 0, so the automatic play is over as soon as it begins. The log has
  // one line for each bad request, in the order they were made.
  Animation& an = build<Animation>(R"({"class": "Animation",
      "clips": [{"name": "Broken", "length": -3}]})");
  EXPECT_FALSE(an.isPlaying()) << "played automatically as 0 s";
  EXPECT_FALSE(an.play("Missing"));
  EXPECT_EQ(an.playCount("Missing"), 0);
  // With the list empty, a play without a name has nothing to fall back on and must report it
  // rather than read a missing entry.
  an.clips.clear();
  EXPECT_FALSE(an.play());
  EXPECT_EQ(logLines(),
            (std::vector<std::string>{"Animation Door: clip \"Broken\" has a bad length; played as 0 s",
                                      "Animation Door: no clip named \"Missing\"", "Animation Door: no clip to play"}));
}

}  // namespace
