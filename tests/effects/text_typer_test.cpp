// The typewriter label: timing per character, key sounds and their volume,
// the already-typing line, stop and restart, and an empty label.

#include "effects/text_typer.h"

#include <string>
#include <vector>

#include "effects_fixture.h"
#include "engine/ui/ui.h"

using namespace effects_test;

namespace {

// label and source point at the parts of the caption made last, so a test with several typers can
// only read the newest through them.
class TextTyperTest : public ExplosionTest {
 protected:
  // A label holding `text`, typed with the given private settings.
  TextTyper& typer(const std::string& text, float delay, float speed, bool onAwake = true, float variation = 0) {
    // The settings are written after the component is added, which is early enough because the
    // typer starts in the next frame. A test must therefore call this before running the frames it
    // counts.
    eng::SceneObject& o = e.createObject("Caption");
    label = &o.addComponent<eng::Text>();
    label->text = text;
    source = &o.addComponent<eng::AudioSource>();
    // Left on, an enable could add a play of its own to the key sounds being counted.
    source->playOnAwake = false;
    source->clip = clip("Key");
    source->setVolume(0.5f);
    auto& t = o.addComponent<TextTyper>();
    set(t, "startDelay", delay);
    set(t, "typeSpeed", speed);
    set(t, "startOnAwake", onAwake);
    set(t, "volumeVariation", variation);
    return t;
  }
  // ASSERT_TRUE needs a void function and leaves only this one. After a failed write typer()
  // carries on, and the test is reported as failed.
  static void set(TextTyper& t, const char* field, eng::Value v) {
    std::string err;
    ASSERT_TRUE(t.classInfo().field(field)->write(&t, v, err)) << err;
  }
  // Label text after each of n frames.
  std::vector<std::string> labels(int n) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) {
      e.frame();
      out.push_back(label->text);
    }
    return out;
  }

  eng::Text* label = nullptr;
  eng::AudioSource* source = nullptr;
};

// Frames of 0.05 s, started in the first: "a" 1 s later (frame 21), "ab"
// 1.1 s later, "abc" 1.2 s later.
TEST_F(TextTyperTest, TypesOneCharacterPerIntervalAfterTheDelayWithAKeySoundEach) {
  e.setFrameDuration(0.05);
  TextTyper& t = typer("abc", 1, 0.1f);
  e.frame();
  EXPECT_EQ(label->text, "");
  e.runFrames(19);
  EXPECT_EQ(label->text, "");
  // Reads frames 21 to 26. An interval of 0.1 s is two frames of 0.05 s, so each new text shows
  // twice.
  std::vector<std::string> got = labels(6);
  EXPECT_EQ(got, (std::vector<std::string>{"a", "a", "ab", "ab", "abc", "abc"}));
  EXPECT_FALSE(t.IsTyping());
  EXPECT_FALSE(t.isCallPending("Type"));
  EXPECT_EQ(plays(), (std::vector<std::string>{"Key", "Key", "Key"}));
  // Variation 0: the first key plays at the source's own volume, the rest at 1.
  std::vector<float> volumes;
  for (const auto& p : eng::audio().plays()) volumes.push_back(p.volume);
  EXPECT_EQ(volumes, (std::vector<float>{0.5f, 1, 1}));
}

TEST_F(TextTyperTest, StartingWhileTypingOnlyLogsTheObjectsName) {
  e.setFrameDuration(0.1);
  TextTyper& t = typer("abcdef", 0, 0.1f);
  // With no delay and one character per frame, two frames give "ab", and four characters are still
  // to come.
  e.runFrames(2);
  ASSERT_TRUE(t.IsTyping());
  t.StartTyping();
  EXPECT_EQ(eng::log().count("Caption : Is already typing!"), 1);
  // More frames than the rest of the text needs. A second run started by the refused call would
  // show up as repeated letters.
  e.runFrames(10);
  EXPECT_EQ(label->text, "abcdef");
}

TEST_F(TextTyperTest, StopRewindsWithoutClearingSoARestartTypesFromTheFirstCharacterAgain) {
  e.setFrameDuration(0.1);
  TextTyper& t = typer("abcd", 0, 0.1f);
  e.runFrames(2);
  ASSERT_EQ(label->text, "ab");
  t.StopTyping();
  EXPECT_FALSE(t.IsTyping());
  e.runFrames(3);
  EXPECT_EQ(label->text, "ab");
  // Typing appends to whatever the label holds. The "ab" left by the stop stays in front, and the
  // restart adds all of "abcd" after it.
  t.StartTyping();
  e.runFrames(6);
  EXPECT_EQ(label->text, "ababcd");
}

TEST_F(TextTyperTest, TheKeyVolumeVariesWithinItsRange) {
  e.setFrameDuration(0.1);
  typer("abcdefghijklmnopqrst", 0, 0.1f, true, 0.2f);
  e.runFrames(25);
  const auto& p = eng::audio().plays();
  ASSERT_EQ(p.size(), 20u);
  // Starts at 1 because the first key plays at the source's own volume of 0.5, below the range
  // tested here.
  for (size_t i = 1; i < p.size(); ++i) {
    EXPECT_GE(p[i].volume, 0.8f);
    EXPECT_LE(p[i].volume, 1.0f);  // the source clamps to 0..1
  }
}

TEST_F(TextTyperTest, AnEmptyLabelTypesNothingAndIsNeverTyping) {
  e.setFrameDuration(0.1);
  TextTyper& t = typer("", 0, 0.1f);
  e.runFrames(3);
  EXPECT_EQ(label->text, "");
  EXPECT_FALSE(t.IsTyping());
  EXPECT_FALSE(t.isCallPending("Type"));
  EXPECT_TRUE(plays().empty());
}

TEST_F(TextTyperTest, TheFirstTyperToStartIsRecordedAndKeptUntilItGoes) {
  TextTyper& first = typer("one", 0, 0.1f, false);
  // Typing is switched off, so being recorded depends on starting alone. The frame lets this one
  // start before the second exists, and the frame after the removal lets it go before the third
  // starts.
  e.frame();
  typer("two", 0, 0.1f, false);
  e.frame();
  EXPECT_EQ(TextTyper::ins.get(), &first);
  eng::remove(first.object());
  e.frame();
  TextTyper& third = typer("three", 0, 0.1f, false);
  e.frame();
  EXPECT_EQ(TextTyper::ins.get(), &third);
}

TEST_F(TextTyperTest, MultiByteCharactersAreTypedWhole) {
  e.setFrameDuration(0.1);
  // The three characters take 2, 3 and 1 bytes in UTF-8. Typing by bytes would need six frames and
  // show broken characters on the way.
  typer("é€a", 0, 0.1f);
  EXPECT_EQ(labels(3), (std::vector<std::string>{"é", "é€", "é€a"}));
}

}  // namespace
