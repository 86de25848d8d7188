/*
 * Feeds scripted key, mouse, axis and button changes to an InputService and checks what can be
 * read back frame by frame. A change made on the ScriptedInput is not visible until the next
 * e.frame(), which takes one state from the source and keeps it for the whole frame. The tests
 * therefore set, run a frame and then read, often adding one letter per frame to a trace string.
 * Wrong names and values are expected to read as nothing and to leave one log line however often
 * they are used.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/input/input.h"

using namespace eng;

namespace {

class InputTest : public ::testing::Test {
 protected:
  // Several tests count how often a message was logged, so lines from earlier tests must be gone.
  void SetUp() override { log().clear(); }
  // "D" down, "H" held, "U" up, "-" none: one letter per frame.
  std::string keyTrace(Key k) {
    InputService& in = input();
    // "?" stands for a contradiction, a key that went down but is not held, or went up but still
    // is. No expected trace contains it, so such a state fails the test.
    if (in.getKeyDown(k)) return in.getKey(k) ? "D" : "?";
    if (in.getKeyUp(k)) return in.getKey(k) ? "?" : "U";
    return in.getKey(k) ? "H" : "-";
  }
  int logged(const std::string& text) { return log().count(text); }

  // The order of these members matters: they are built from top to bottom, installInput() needs
  // the engine, and the scripted source comes from the service.
  Engine e;
  InputService& in = installInput(e);
  ScriptedInput& script = in.scripted();
};

TEST_F(InputTest, HeldKeyIsDownInItsFirstFrameAndUpInTheFrameAfterRelease) {
  std::string trace = keyTrace(Key::E);  // before any frame
  script.setKey(Key::E, true);
  for (int i = 0; i < 3; ++i) {
    e.frame();
    trace += keyTrace(Key::E);
  }
  script.setKey(Key::E, false);
  for (int i = 0; i < 2; ++i) {
    e.frame();
    trace += keyTrace(Key::E);
  }
  // The first letter is read before any frame has run, the next three with the key held, and the
  // last two after its release.
  EXPECT_EQ(trace, "-DHHU-");
}

// Reads the same key in every phase of a frame and changes the source in
// the middle of it.
struct PhaseReader : ScriptComponent {
  std::vector<std::string> seen;
  void note(const char* phase) {
    seen.push_back(std::string(phase) + (input().getKey(Key::Space) ? "1" : "0") +
                   (input().getKeyDown(Key::Space) ? "d" : ""));
  }
  void physicsTick() override { note("p"); }
  void tick() override {
    note("t");
    // The release comes after tick has read the key, so lateTick in the same frame shows whether a
    // change can leak into a running frame.
    input().scripted().setKey(Key::Space, false);
  }
  void lateTick() override { note("l"); }
  static void bind(ClassBinder<PhaseReader>&) {}
};

TEST_F(InputTest, OneStateServesTheWholeFrame) {
  classes().add<PhaseReader>();
  auto& r = e.createObject("r").addComponent<PhaseReader>();
  // The fixed step is also 0.02 s, so physicsTick runs once per frame and each frame leaves three
  // entries.
  e.setFrameDuration(0.02);  // one fixed step per frame
  script.setKey(Key::Space, true);
  e.frame();
  e.frame();
  // The release made in the first tick is first seen in the second frame, and there by all three
  // phases, starting with the physics step.
  EXPECT_EQ(r.seen, (std::vector<std::string>{"p1d", "t1d", "l1d", "p0", "t0", "l0"}));
}

TEST_F(InputTest, TapIsDownForOneFrameAndUpInTheNext) {
  std::string keys, mouse, jump;
  script.tapKey(Key::Return);
  script.tapKey(Key::Return);  // a second press follows after a released frame
  EXPECT_TRUE(script.tapMouseButton(1));
  EXPECT_TRUE(script.tapButton("Jump"));
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      e.frame();
      keys += keyTrace(Key::Return);
      mouse += in.getMouseButtonDown(1) ? "D" : in.getMouseButtonUp(1) ? "U" : in.getMouseButton(1) ? "H" : "-";
      jump += in.getButtonDown("Jump") ? "D" : in.getButtonUp("Jump") ? "U" : in.getButton("Jump") ? "H" : "-";
    }
  };
  frames(5);
  // A press after frames in which nothing was in use still comes through.
  script.tapKey(Key::Return);
  frames(2);
  EXPECT_TRUE(script.tapMouseButton(1));
  frames(2);
  // The nine frames are run as 5, 2 and 2. The two queued taps take four of the first five, with
  // an up frame between them so that the second counts as a new press; the later tap takes the
  // sixth and seventh.
  EXPECT_EQ(keys, "DUDU-DU--");
  EXPECT_EQ(mouse, "DU-----DU");
  EXPECT_EQ(jump, "DU-------");
}

TEST_F(InputTest, HorizontalAndVerticalFollowArrowsAndWasdWithoutAnAxisValue) {
  struct Case {
    std::vector<Key> held;
    float h, v;
  };
  // Each direction counts once however many of its keys are held: in the last case D and
  // RightArrow together give 1, not 2, while S and UpArrow cancel to 0.
  const Case cases[] = {
      {{}, 0, 0},
      {{Key::RightArrow}, 1, 0},
      {{Key::A}, -1, 0},
      {{Key::D, Key::LeftArrow}, 0, 0},  // opposite keys cancel
      {{Key::W}, 0, 1},
      {{Key::DownArrow, Key::RightArrow}, 1, -1},
      {{Key::S, Key::UpArrow, Key::D, Key::RightArrow}, 1, 0},
  };
  for (const Case& c : cases) {
    // Keys stay held until released, so without this each case would add to the ones before it.
    script.releaseAll();
    for (Key k : c.held) script.setKey(k, true);
    e.frame();
    std::string what = c.held.empty() ? "none" : keyName(c.held.front());
    EXPECT_EQ(in.getAxisRaw("Horizontal"), c.h) << what;
    EXPECT_EQ(in.getAxisRaw("Vertical"), c.v) << what;
    // The plain axis has its full value in the first frame, the same as the raw one; keys are not
    // eased in.
    EXPECT_EQ(in.getAxis("Horizontal"), c.h) << what;
  }
}

TEST_F(InputTest, HeldAxisValueWinsOverKeysAndIsClamped) {
  script.setKey(Key::LeftArrow, true);
  script.setAxis(Axis::Horizontal, 0.25f);
  EXPECT_TRUE(script.setAxis("Vertical", -3.0f));
  e.frame();
  // The held LeftArrow alone would give -1, so 0.25 can come just from the axis value. It is the
  // full result, not added to the keys.
  EXPECT_FLOAT_EQ(in.getAxis("Horizontal"), 0.25f);
  EXPECT_FLOAT_EQ(in.getAxis("Vertical"), -1.0f);
  script.clearAxis(Axis::Horizontal);
  e.frame();
  EXPECT_FLOAT_EQ(in.getAxis("Horizontal"), -1.0f) << "back to the keys";

  script.setAxis(Axis::Horizontal, NAN);
  e.frame();
  // The second frame reads the same bad value again, which shows that the message is logged once
  // and not per frame.
  e.frame();
  EXPECT_EQ(in.getAxis("Horizontal"), 0.0f);
  EXPECT_EQ(logged("Input: axis \"Horizontal\" value is not a number; read as 0"), 1);
}

TEST_F(InputTest, MouseAxesFollowMovementAndPositionIsFrozenPerFrame) {
  script.setMousePosition({100, 50, 7});
  e.frame();
  // The z of 7 that was set is dropped; the position always reads back here with z = 0.
  EXPECT_EQ(in.mousePosition(), Vec3(100, 50, 0));
  EXPECT_EQ(in.getAxis("Mouse X"), 0.0f) << "no movement before the first sample";
  script.setMousePosition({130, 40, 0});
  EXPECT_EQ(in.mousePosition(), Vec3(100, 50, 0)) << "not before the next frame";
  e.frame();
  // The axis is a tenth of the movement: x goes from 100 to 130, which gives 3, and y from 50 to
  // 40, which gives -1. The 3 also shows that mouse movement is not clamped to 1 as a held axis
  // value is.
  EXPECT_FLOAT_EQ(in.getAxis("Mouse X"), 3.0f);
  EXPECT_FLOAT_EQ(in.getAxis("Mouse Y"), -1.0f);
  e.frame();
  EXPECT_EQ(in.getAxis("Mouse X"), 0.0f);
  script.setAxis("Mouse ScrollWheel", 0.5f);
  script.setAcceleration({0, -1, 0.5f});
  e.frame();
  EXPECT_FLOAT_EQ(in.getAxis("Mouse ScrollWheel"), 0.5f);
  EXPECT_EQ(in.acceleration(), Vec3(0, -1, 0.5f));
}

TEST_F(InputTest, NamedButtonsFollowTheirKeysAndMouseButtons) {
  script.setKey(Key::LeftControl, true);
  e.frame();
  EXPECT_TRUE(in.getButtonDown("Fire1"));
  script.setMouseButton(0, true);  // a second input of the same button
  script.setKey(Key::LeftControl, false);
  e.frame();
  EXPECT_TRUE(in.getButton("Fire1"));
  // The key is let go in the same frame in which the mouse button goes down. The button counts as
  // held while one of its inputs is, so the change from one to the other is neither a release nor
  // a new press.
  EXPECT_FALSE(in.getButtonDown("Fire1") || in.getButtonUp("Fire1")) << "still held through the mouse";
  script.setMouseButton(0, false);
  e.frame();
  EXPECT_TRUE(in.getButtonUp("Fire1"));

  const std::pair<const char*, Key> keyed[] = {{"Fire2", Key::LeftAlt},
                                               {"Fire3", Key::LeftShift},
                                               {"Jump", Key::Space},
                                               {"Submit", Key::Return},
                                               {"Cancel", Key::Escape}};
  for (auto [name, key] : keyed) {
    // Lets go of the key from the round before, so that each round has one key held and its button
    // is newly pressed.
    script.releaseAll();
    script.setKey(key, true);
    e.frame();
    EXPECT_TRUE(in.getButtonDown(name)) << name;
    EXPECT_FALSE(in.getButton("Fire1")) << name;
  }
  script.releaseAll();
  script.setButton(InputButton::Cancel, true);
  e.frame();
  e.frame();
  EXPECT_TRUE(in.getButton("Cancel"));
  EXPECT_FALSE(in.getKey(Key::Escape)) << "a held button holds no key";
}

TEST_F(InputTest, KeyNamesMatchWithoutCaseAndDigitsHaveTwoNames) {
  script.setKey("return", true);
  // Set under one name and read below as "7", so both names must lead to the same key.
  script.setKey("Alpha7", true);
  script.setKey("leftarrow", true);
  e.frame();
  EXPECT_TRUE(in.getKey("Return"));
  EXPECT_TRUE(in.getKey("7"));
  EXPECT_TRUE(in.getKeyDown("LeftArrow"));
  EXPECT_TRUE(in.anyKeyDown());
  EXPECT_FALSE(in.getKey("8"));
  // Key values run from 0 to kKeyCount - 1. Each must have a name that leads back to it, so a new
  // key without one, or with a name already taken, fails here.
  for (int i = 0; i < kKeyCount; ++i) {
    Key k = static_cast<Key>(i);
    EXPECT_EQ(keyFromName(keyName(k)), k) << keyName(k);
  }
}

TEST_F(InputTest, UnknownNamesReadAsNothingAndAreLoggedOnce) {
  // Horizontal is held at 1 so that the 0 read for "horizontal" below shows a name that did not
  // match, and not an axis at rest.
  script.setKey(Key::E, true);
  script.setAxis(Axis::Horizontal, 1);
  e.frame();
  // "Banana" is asked for by two methods in two rounds, four times in all, and is still logged
  // once. The mouse buttons 3 and -1 are separate unknowns with a message each.
  for (int i = 0; i < 2; ++i) {
    EXPECT_FALSE(in.getKey("Banana"));
    EXPECT_FALSE(in.getKeyDown("Banana"));
    EXPECT_EQ(in.getAxis("Speed"), 0.0f);
    EXPECT_EQ(in.getAxisRaw("horizontal"), 0.0f) << "axis names are exact";
    EXPECT_FALSE(in.getButton("Fire9"));
    EXPECT_FALSE(in.getMouseButton(3));
    EXPECT_FALSE(in.getMouseButtonDown(-1));
  }
  EXPECT_EQ(logged("Input: unknown key \"Banana\""), 1);
  EXPECT_EQ(logged("Input: unknown axis \"Speed\""), 1);
  EXPECT_EQ(logged("Input: unknown axis \"horizontal\""), 1);
  EXPECT_EQ(logged("Input: unknown button \"Fire9\""), 1);
  EXPECT_EQ(logged("Input: unknown mouse button 3"), 1);
  EXPECT_EQ(logged("Input: unknown mouse button -1"), 1);

  // The scripted source refuses them and changes nothing.
  EXPECT_FALSE(script.setKey("Banana", true));
  EXPECT_FALSE(script.tapButton("Fire9"));
  EXPECT_FALSE(script.setAxis("Speed", 1));
  EXPECT_FALSE(script.setMouseButton(5, true));
  EXPECT_EQ(logged("ScriptedInput: unknown key \"Banana\""), 1);
  EXPECT_EQ(logged("ScriptedInput: unknown mouse button 5 (0, 1 or 2)"), 1);
  e.frame();
  EXPECT_TRUE(in.getKey(Key::E));
  // E was already down before this frame, so it is held but not newly pressed, and the refused
  // calls have added no press of their own.
  EXPECT_FALSE(in.anyKeyDown());
}

// A source of another kind, as a window front end would plug in.
struct FixedSource : InputSource {
  // The source sets just what is held. That getKeyDown() is true afterwards shows that the service
  // works out presses itself, whatever the source.
  void poll(InputState& s) override { s.keys[indexOf(Key::Q)] = true; }
};

// Named actions are one-frame presses; a repeat of the same name waits a
// frame, another name shares it. The direction is held until changed,
// clamped, and a non-finite one reads as zero.
TEST_F(InputTest, NamedActionsLastOneFrameAndTheDirectionIsHeld) {
  std::string trace;
  // Each frame gets its own pair of brackets, so a frame without actions shows as "[]" instead of
  // vanishing from the trace.
  auto frame = [&] {
    e.frame();
    trace += "[";
    for (const std::string& a : in.actionsPressed()) trace += a + " ";
    trace += "]";
  };
  script.pressAction("PUNCH");
  script.pressAction("PUNCH");
  script.pressAction("KICK");
  frame();
  frame();
  frame();
  EXPECT_EQ(trace, "[PUNCH KICK ][PUNCH ][]");
  EXPECT_FALSE(in.actionPressed("PUNCH"));

  EXPECT_FALSE(in.direction().has_value());
  script.setDirection({3, -0.5f});
  e.frame();
  e.frame();
  ASSERT_TRUE(in.direction().has_value());
  // The x of 3 is clamped to 1, while -0.5 is within range and stays as it is.
  EXPECT_EQ(*in.direction(), Vec2(1, -0.5f));
  script.setDirection({NAN, 1});
  e.frame();
  // One bad component makes the whole direction zero; the y of 1 is not kept.
  EXPECT_EQ(*in.direction(), Vec2(0, 0));
  EXPECT_EQ(logged("Input: the held direction is not a number; read as (0, 0)"), 1);
  script.releaseAll();
  e.frame();
  // A released direction has no value at all, which differs from one held at (0, 0).
  EXPECT_FALSE(in.direction().has_value());
}

TEST_F(InputTest, ServicePollsWhicheverSourceIsSet) {
  in.setSource(std::make_unique<FixedSource>());
  e.frame();
  EXPECT_TRUE(in.getKeyDown(Key::Q));
  // Installing again on the same engine has to return the service already there, so references
  // such as the fixture's stay good.
  EXPECT_EQ(&installInput(e), &in) << "installed once";
}

}  // namespace
