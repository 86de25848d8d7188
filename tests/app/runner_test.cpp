// The scenario runner on fixture scenes: references, commands, failures and
// their lines, fresh starts, restart and crash.

#include <gtest/gtest.h>

#include "app/app_test_support.h"

using app_test::FixtureScenes;
using app_test::runScript;

namespace {

// googletest builds a new fixture object for each test, so each one gets its own FixtureScenes. A
// test may therefore rewrite a scene file without disturbing the others.
class RunnerTest : public ::testing::Test {
 protected:
  FixtureScenes scenes;
  // Runs the script with fresh default options. Messages name the script `t.scn`, which is why the
  // expected texts in this file start with that name. A test that needs other options calls
  // runScript itself.
  app_test::Outcome run(const std::string& script) { return runScript(script, scenes.options()); }
};

// Reads values through the forms a reference can take, without stepping a frame, so what it sees
// is the state right after loading.
TEST_F(RunnerTest, EveryReferenceFormReadsWhatItNames) {
  // `Probe` is the first component of its class and `#1` the second, so numbering starts at 0, and
  // inactive objects count: `#2` is the one on Hidden. Names with spaces need quotes. `position`
  // is in world space and `localPosition` relative to the parent. A missing store key reads as 0,
  // or as "" with `:string`, and so does a key that holds the other type.
  auto r = run(R"(load Main
expect Probe.label == "root"
expect Probe#1.label == "child"
expect Probe#2.label == "hidden"
expect Probe@Child.label == "child"
expect Probe@Hidden.count == 0
expect Probe.secret == 42
expect Probe.shared == 7
expect Probe.sharedName == "start"
expect Probe.numbers[2] == 3
expect Probe.numbers.count == 3
expect Probe.inners[0].b ~ 6
expect Probe.target == object:Root/Child
expect Probe.peer == Probe@Child
expect Probe.target.Probe.label == "child"
expect Probe.peer.position == (1, 3, 3)
expect Probe.target.localPosition.y == 1
expect object:Root.childCount == 2
expect object:Root/Hidden.active == false
expect object:Hidden.activeSelf == false
expect object:Root/Child.parent == object:Root
expect object:Root.parent == none
expect object:"Other Thing".layer == 5
expect object:"Other Thing".Button.interactable == true
expect object:"Other Thing"/Label.Text.text == "Go"
expect Button@"Other Thing".enabled == true
expect tagged:Enemy.name == "Other Thing"
expect tagged:Boss.Probe.speed ~ 1.5
expect object:Root.rotation == (0, 0, 0, 1)
expect object:Root.scale.x == 1
expect object:Root.euler ~ (0, 0, 0)
expect count tag Boss == 1
expect count name Label == 1
expect count class Probe == 4
expect scene.name == "Main"
expect scene.index == 0
expect time.scale == 1
expect time.frame == 0
expect time.now == 0
expect store.Missing == 0
expect store.Missing:string == ""
store set Empty ""
store set Zero 0
expect store.Empty == ""
expect store.Empty:string == ""
expect store.Zero == 0
expect store.Zero:string == ""
)");
  EXPECT_TRUE(r.ok) << r.out;
}

// Writes each kind of value first and reads them all back afterwards, so a later write that
// spoiled an earlier one would show.
TEST_F(RunnerTest, SetWritesFieldsStaticsMembersAndFlags) {
  // Setting `position.y` to 7 after (4, 5, 6) must give (4, 7, 6), leaving the other two parts
  // alone. A fill of 3 reads back as 1, because the image limits it. `activeSelf` is written but
  // `active` is read: Hidden becomes active because its parent already is. The angles pass through
  // a quaternion, so they are compared with a tolerance.
  auto r = run(R"(load Main
set Probe.count 5
set Probe.speed 2
set Probe.label "a \"quoted\" \\ word"
set Probe.offset (1, 2, 3)
set Probe.tint (0.5, 0.25, 1, 1)
set Probe.turn (0, 0, 0, 1)
set Probe.numbers[0] 9
set Probe.inners[0].a -4
set Probe.secret 1
set Probe.shared 8
set Probe.peer none
set Probe@Child.target object:Title
set object:Root.position (4, 5, 6)
set object:Root.position.y 7
set object:Root/Child.localPosition (0, 0, 2)
set object:Root.euler (0, 90, 0)
set object:Root.scale (2, 2, 2)
set object:Root/Hidden.activeSelf true
set object:Title.Text.text "Bye"
set object:"Other Thing".Image.fill 3
set object:"Other Thing".Button.interactable false
set Probe@Child.enabled false
set time.scale 0.5
expect Probe.count == 5
expect Probe.speed == 2.0
expect Probe.label == "a \"quoted\" \\ word"
expect Probe.offset == (1, 2, 3)
expect Probe.tint.g == 0.25
expect Probe.numbers[0] == 9
expect Probe.inners[0].a == -4
expect Probe.secret == 1
expect Probe.shared == 8
expect Probe.peer == none
expect Probe@Child.target.Text.text == "Bye"
expect object:Root.position == (4, 7, 6)
expect object:Root.euler ~ (0, 90, 0) 0.001
expect object:Root/Child.localPosition.z == 2
expect object:Root.scale == (2, 2, 2)
expect object:Root/Hidden.active == true
expect object:"Other Thing".Image.fill == 1
expect object:"Other Thing".Button.interactable == false
expect Probe@Child.enabled == false
expect time.scale == 0.5
)");
  EXPECT_TRUE(r.ok) << r.out;
}

// Separates what happens at once from what waits for a frame: fields, log lines and contacts
// change immediately, while scene loads and destruction take effect during the next frame.
TEST_F(RunnerTest, CallsPressesAndContactsActAsIfAtTheEndOfTheLastFrame) {
  // Contacts and zones reach both objects, each hearing the other's name. Title hears one contact
  // and three zone events, so its count is 4. A press on a button that is not interactable, or
  // whose object is inactive, adds no ping. At 1/60 second per frame, `seconds 0.48` runs 29
  // frames, just short of the 0.5 second delay, and frame 30 fires it.
  auto r = run(R"(load Main
call Probe.Add 2
call Probe@Child.Add 3
call Probe.SetLabel "x"
call Probe.ResetShared
expect Probe.count == 2
expect Probe@Child.count == 3
expect Probe.label == "x"
expect Probe.shared == 0
call Probe.Half 3
print Probe.inners
print object:Root/Child
press object:"Other Thing"
expect log "ping x"
expect logcount "ping x" == 1
set object:"Other Thing".Button.interactable false
press object:"Other Thing"
expect logcount "ping x" == 1
set object:"Other Thing".Button.interactable true
set object:"Other Thing".activeSelf false
press object:"Other Thing"
expect logcount "ping x" == 1
contact object:Root object:Title
expect Probe.heard[0] == "contact Title"
contact object:Root/Child object:Root
expect Probe@Child.heard[0] == "contact Root"
expect Probe.heard.count == 2
expect Probe.heard[1] == "contact Child"
zone enter object:Root object:Title
zone stay object:Root object:Title
zone exit object:Root object:Title
expect Probe.heard[2] == "enter Title"
expect Probe.heard[4] == "exit Title"
expect Probe@Title.heard[0] == "contact Root"
expect Probe@Title.heard[1] == "enter Root"
expect Probe@Title.heard[2] == "stay Root"
expect Probe@Title.heard.count == 4
call Probe.Later 0.5
seconds 0.48
expect logcount "ping x" == 1
frames 1
expect logcount "ping x" == 2
expect time.frame == 30
call object:Root/Child.Load "Second"
expect scene.name == "Main"
frames 1
expect scene.name == "Second"
expect scene.index == 1
expect Probe.label == "second"
log clear
expect nolog "ping x"
call Probe.Vanish
expect count class Probe == 1
frames 1
expect count class Probe == 0
expect count name Lone == 0
)");
  EXPECT_TRUE(r.ok) << r.out;
  // `call` prints what an operation returns, and `print` shows nested lists and object references
  // in readable form. As one string, it also requires the three lines to follow each other
  // directly.
  EXPECT_NE(r.out.find("Probe.Half returned 1.5\nProbe.inners = [[5, 6]]\nobject:Root/Child = object:Root/Child\n"),
            std::string::npos)
      << r.out;
}

// Comparing with `none` is the one question that may be asked about something absent; other uses
// of an absent thing are errors.
TEST_F(RunnerTest, ComparingWithNoneAsksWhetherTheObjectOrComponentIsThere) {
  // The first two lines run before any scene is loaded and still pass. After Vanish the child is
  // there until the frame ends, and only then do Probe's stored references to it read as none. The
  // last line is meant to fail, because Title never goes away.
  auto r = run(R"(expect Probe == none
expect object:Root == none
load Main
expect Probe != none
expect Probe#3 != none
expect Probe#4 == none
expect Probe@Nobody == none
expect object:Root/Child != none
expect object:Nowhere == none
expect tagged:Boss != none
expect tagged:Nobody == none
expect object:Speaker.Probe == none
expect object:Root.Probe != none
expect Probe.target != none
call Probe@Child.Vanish
expect object:Root/Child != none
frames 1
expect Probe.target == none
expect Probe.peer == none
expect object:Root/Child == none
expect Probe@Child == none
until object:Title == none within 0.1
)");
  // The failure is expected. The line number below, 22, is that of the last command, so it proves
  // that the 21 lines before it passed.
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.out.find("t.scn:22: not within 0.1 s: expected object:Title == none, found object:Title"),
            std::string::npos)
      << r.out;
  // Only the question "is it there" reads an absent thing as none.
  for (const char* script : {"load Main\nexpect object:Nowhere.name == \"\"\n",
                             "load Main\nexpect object:Nowhere != object:Root\n", "print Probe\n"}) {
    // The second script would be true if an absent object simply counted as none, so its failure
    // shows that a mistyped name cannot make a `!=` check pass by accident.
    auto bad = run(script);
    EXPECT_FALSE(bad.ok) << script;
    EXPECT_NE(bad.out.find("t.scn:"), std::string::npos) << bad.out;
  }
}

// Follows the clock and the input devices through whole frames, since Probe sees input only while
// a frame runs.
TEST_F(RunnerTest, FramesTimeAndInput) {
  // With the time scale at 0, frames still count but time stands still: 10 frames plus 5 leave the
  // time at 1. Five more of 0.02 reach 1.1 at frame 20. A tap is seen for exactly one frame, while
  // a key held down stays until its `up`. Just after the tap heldE is still false, because no
  // frame has run yet.
  auto r = run(R"(load Main
dt 0.1
seconds 1
expect time.frame == 10
expect time.now ~ 1
set time.scale 0
frames 5
expect time.now ~ 1
set time.scale 1
dt 0.02
until time.now >= 1.1 within 1
expect time.frame == 20
key tap E
expect Probe.heldE == false
frames 1
expect Probe.heldE == true
frames 1
expect Probe.heldE == false
key down E
frames 3
expect Probe.heldE == true
key up E
frames 1
expect Probe.heldE == false
mouse at 320 200
mouse tap 1
axis Horizontal -0.5
button down Fire3
frames 1
expect Probe.pointer == (320, 200, 0)
expect Probe.mouse1 == true
expect Probe.horizontal ~ -0.5
expect Probe.fire3 == true
button up Fire3
axis Horizontal 0
frames 1
expect Probe.mouse1 == false
expect Probe.fire3 == false
expect Probe.horizontal == 0
mouse down 1
frames 1
expect Probe.mouse1 == true
mouse up 1
frames 1
expect Probe.mouse1 == false
load 1
expect scene.name == "Second"
)");
  EXPECT_TRUE(r.ok) << r.out;
}

// Checks how durations turn into frame counts, with values such as 0.1 and 0.3 whose binary forms
// are slightly off.
TEST_F(RunnerTest, SecondsCountWholeFramesOfTheDurationAsWritten) {
  // Durations that are not exact in binary must not cost an extra frame.
  auto r = run(R"(seconds 0.1
expect time.frame == 6
dt 0.02
seconds 1
expect time.frame == 56
dt 0.1
seconds 0.3
expect time.frame == 59
seconds 0.25
expect time.frame == 62
until time.frame == 100 within 0.7
)");
  EXPECT_FALSE(r.ok);
  // The last line fails by design, and the value found tells how long it waited: 62 plus 7 frames
  // for 0.7 seconds makes 69.
  EXPECT_NE(r.out.find("t.scn:11: not within 0.7 s: expected time.frame == 100, found 69"), std::string::npos) << r.out;
}

TEST_F(RunnerTest, FrameDurationOptionSetsEveryFile) {
  app::SessionOptions o = scenes.options();
  // Replaces the default duration for the whole session, as `--dt` does on the command line.
  o.frameDuration = 0.02;
  // Five frames of 0.02 make 0.1 seconds, and one more second adds 50 frames, so the count is 55.
  // After `restart` the clock begins at 0 again, but the option's duration stays, so one frame
  // gives 0.02.
  auto r = runScript(
      "frames 5\nexpect time.now ~ 0.1\nseconds 1\nexpect time.frame == 55\nrestart\nframes 1\n"
      "expect time.now ~ 0.02\n",
      o);
  EXPECT_TRUE(r.ok) << r.out;
}

// Compares the next number drawn after each way of seeding with the one drawn after seeding the
// engine's source directly.
TEST_F(RunnerTest, SeedRepeatsTheRandomSource) {
  // Draws from the engine's shared source, which lives on after a session ends. That is why the
  // seed set inside a script can be observed from here.
  auto draw = [] { return eng::random().range(0, 1000000); };
  {
    auto r = run("seed 5\n");
    // Stops the test if the script failed, since the draw below would then say nothing about the
    // seed.
    ASSERT_TRUE(r.ok) << r.out;
  }
  int afterSeed5 = draw();
  // Both draws must come right after a seeding. One extra draw in between would move the sequence
  // on and break the comparison.
  eng::random().seed(5);
  EXPECT_EQ(afterSeed5, draw());
  app::SessionOptions o = scenes.options();
  o.seed = 9;
  { app::Session s(o, std::cout); }
  // This session ran no script at all, so the match below shows that creating it is enough to
  // apply the seed option.
  int afterSession = draw();
  eng::random().seed(9);
  EXPECT_EQ(afterSession, draw());
}

// One script that must fail and the text its failure must produce.
struct FailureCase {
  const char* script;
  const char* message;  // what the output must hold, "t.scn:LINE: ..." included
};

// googletest finds this function by its name and argument type and uses it to show the parameter.
// Without it, a failing case would be printed as raw bytes.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.script; }

// The parameterized cases need a base class of their own, so this fixture repeats the scene folder
// instead of deriving from RunnerTest.
class RunnerFailureTest : public ::testing::TestWithParam<FailureCase> {
 protected:
  FixtureScenes scenes;
};

// Runs once for each case listed below.
TEST_P(RunnerFailureTest, StopsAtTheFirstFailureNamingItsLine) {
  const FailureCase& c = GetParam();
  // A line after the failing one that would fail differently proves the stop.
  auto r = runScript(std::string(c.script) + "\nexpect scene.name == \"never reached\"\n", scenes.options());
  EXPECT_FALSE(r.ok);
  // Searches for the message as a part of the output, so a case may leave out the file and line
  // when the wording is what matters.
  EXPECT_NE(r.out.find(c.message), std::string::npos) << "output: " << r.out;
  // The appended line would print its own text on failing, so finding none of it shows that the
  // run had already ended.
  EXPECT_EQ(r.out.find("never reached"), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RunnerFailureTest,
    ::testing::Values(
        FailureCase{"load Main\n# a comment\n\nexpect Probe.count == 1", "t.scn:4: expected Probe.count == 1, found 0"},
        FailureCase{"load Main\nexpect Probe.count != 0", "t.scn:2: expected Probe.count != 0, found 0"},
        FailureCase{"load Main\nexpect Probe.speed > 2", "t.scn:2: expected Probe.speed > 2, found 1.5"},
        FailureCase{"load Main\nexpect Probe.speed ~ 1.6 0.01", "t.scn:2: expected Probe.speed ~ 1.6 0.01, found 1.5"},
        FailureCase{"load Main\nexpect Probe.peer == Probe@Hidden",
                    "t.scn:2: expected Probe.peer == Probe@Hidden (Probe@Hidden is Probe@Root/Hidden), found "
                    "Probe@Root/Child"},
        FailureCase{"load Main\nexpect Probe.label < 3", "t.scn:2: Probe.label < 3: < compares numbers"},
        FailureCase{"print \"open", "t.scn:1: bad syntax: unterminated string"},
        FailureCase{"set Probe.label \"a\\n\"", "t.scn:1: bad syntax: unknown escape \\n"},
        FailureCase{"set Probe.offset (1, 2", "t.scn:1: bad syntax: unclosed parenthesis"},
        FailureCase{"frames x", "t.scn:1: the number of frames must be a whole number, found x"},
        FailureCase{"set time.scale nan", "t.scn:1: set time.scale: nan is not a finite number"},
        FailureCase{"frobnicate", "t.scn:1: unknown command 'frobnicate'"},
        FailureCase{"expect Probe.count = 1",
                    "t.scn:1: expected a comparison (==, !=, <, <=, >, >=, ~) after "
                    "Probe.count, found ="},
        FailureCase{"until Nope.x == 1 within 1", "t.scn:1: unknown class 'Nope'"},
        FailureCase{"load Main\nset Nope.x 1", "t.scn:2: Nope.x: unknown class 'Nope'"},
        FailureCase{"load Main\nset Probe.nothing 1", "t.scn:2: Probe.nothing: Probe has no field or member 'nothing'"},
        FailureCase{"expect Probe.count == 0", "t.scn:1: Probe.count: no Probe in the loaded scenes"},
        FailureCase{"expect Probe.nothing == 0", "t.scn:1: Probe.nothing: Probe has no field or static 'nothing'"},
        FailureCase{"load Main\ncall Probe.Nope", "t.scn:2: call Probe.Nope: Probe has no operation 'Nope'"},
        FailureCase{"load Main\ncall Probe.Add", "t.scn:2: call Probe.Add: Probe.Add takes 1 argument(s), given 0"},
        FailureCase{"load Main\ncall Probe.Add \"two\"",
                    "t.scn:2: call Probe.Add: argument 1 of Add: expected int, found string \"two\""},
        FailureCase{"load Main\ncall Probe.Add 1.5", "argument 1 of Add: expected int, found float 1.5"},
        FailureCase{"load Main\nset Probe.count \"x\"", "t.scn:2: set Probe.count: expected int, found string \"x\""},
        FailureCase{"load Main\nset Probe.flag 1", "t.scn:2: set Probe.flag: expected bool, found int 1"},
        FailureCase{"load Main\nset Probe.inners 1", "t.scn:2: Probe.inners cannot be set"},
        FailureCase{"load Main\nset object:Root.active true", "t.scn:2: object:Root.active cannot be set"},
        FailureCase{"load Main\nexpect Probe.numbers[3] == 0",
                    "t.scn:2: Probe.numbers[3]: index 3 is out of range (3 elements)"},
        FailureCase{"load Main\nexpect Probe.numbers[-1] == 0", "index -1 is out of range (3 elements)"},
        FailureCase{"load Main\nexpect Probe#4.count == 0",
                    "t.scn:2: Probe#4.count: Probe#4: only 4 Probe component(s)"},
        FailureCase{"load Main\nexpect Probe@Nobody.count == 0", "no Probe on an object named \"Nobody\""},
        FailureCase{"load Main\nexpect object:Root/Nope.name == \"\"", "no object \"Root/Nope\" in the loaded scenes"},
        FailureCase{"load Main\nexpect object:Speaker.Probe.count == 0", "object Speaker has no Probe"},
        FailureCase{"load Main\nexpect tagged:Nobody.name == \"\"", "no active object is tagged \"Nobody\""},
        FailureCase{"load Main\nexpect Probe.offset.q == 0", "a vector has no .q"},
        FailureCase{"load Main\npress object:Title", "t.scn:2: press: object Title has no Button"},
        FailureCase{"load Nowhere", "t.scn:1: Scene 'Nowhere' couldn't be loaded"},
        FailureCase{"load 7", "t.scn:1: build index 7 is out of range (the build list has 2 scenes)"},
        FailureCase{"load Main\nuntil Probe.count == 5 within 0.1",
                    "t.scn:2: not within 0.1 s: expected Probe.count == 5, found 0"},
        FailureCase{"expect log \"never\"", "t.scn:1: expected a log line \"never\", found none"},
        FailureCase{"load Main\npress object:\"Other Thing\"\nexpect nolog \"ping root\"",
                    "t.scn:3: expected no log line \"ping root\", found 1"},
        FailureCase{"expect logcount \"x\" > 0", "t.scn:1: expected logcount \"x\" > 0, found 0"},
        FailureCase{"store set Key 1.5", "t.scn:1: store set Key: the value is an int or a quoted string, found 1.5"},
        FailureCase{"store set Key 99999999999", "does not fit in an int"},
        FailureCase{"set time.scale -1", "t.scn:1: set time.scale: the time scale cannot be negative"},
        FailureCase{"dt 0", "t.scn:1: the frame duration must be above 0"},
        FailureCase{"key tap Nope", "t.scn:1: key tap Nope: unknown key 'Nope'"},
        FailureCase{"axis Sideways 1", "t.scn:1: axis Sideways: unknown axis 'Sideways'"},
        FailureCase{"mouse down 3", "t.scn:1: the mouse button is 0, 1 or 2, found 3"},
        FailureCase{"button tap Fire3", "t.scn:1: button tap: expected down, up"},
        FailureCase{"button down Fire9", "t.scn:1: button down Fire9: unknown button 'Fire9'"},
        FailureCase{"mouse at 1", "t.scn:1: mouse Y is missing"},
        FailureCase{"input SNEEZE", "t.scn:1: input needs one of PUNCH, KICK, JUMP, DEFEND, WEAPONATTACK"},
        FailureCase{"load Main\nzone enter object:Root object:Root/Child",
                    "t.scn:2: zone: object Root/Child has no Collider"},
        FailureCase{"load Main\nzone inside object:Root object:Title", "t.scn:2: zone needs: zone enter|stay|exit"},
        FailureCase{"load Main\ncontact object:Root object:Nope", "t.scn:2: contact: object:Nope: no object \"Nope\""},
        FailureCase{"restart now", "t.scn:1: unexpected now at the end of the line"}));

// Contrasts the two ways a session can end inside a script: `restart` quits properly, `crash`
// drops what was not yet committed.
TEST_F(RunnerTest, RestartKeepsWhatWasWrittenCrashLosesWhatWasNotCommitted) {
  // `restart` commits the pending key but resets statics, scenes and the clock, so Probe.shared is
  // 7 again. The end of a frame commits too, so Committed and the first Name survive the crash,
  // while Pending and the second Name, written after the frame, do not. `store clear` needs no
  // frame: the keys stay gone after an immediate crash.
  auto r = run(R"(load Main
set Probe.shared 99
store set Quit 1
restart
expect store.Quit == 1
expect Probe.shared == 7
expect count class Probe == 0
expect scene.name == ""
expect time.frame == 0
store set Committed 2
store set Name "kept"
frames 1
store set Pending 3
store set Name "lost"
crash
expect store.Committed == 2
expect store.Name:string == "kept"
expect store.Name == "kept"
expect store.Pending == 0
load Main
set Probe.writeStore true
frames 3
call Probe.Add 1
crash
expect store.Ticks == 3
store clear
expect store.Committed == 0
crash
expect store.Committed == 0
)");
  EXPECT_TRUE(r.ok) << r.out;
}

// Repeats the commit rules with a real file, and adds that a later session finds the same values
// there.
TEST_F(RunnerTest, SaveFileOutlivesTheSessionAndCrashesLoseOnlyPendingWrites) {
  app::SessionOptions o = scenes.options();
  // The path lies inside this test's own folder, so no other test can see the file.
  o.savePath = scenes.folder() + "/save/store.db";
  // A is committed by the frame, and B is lost because the crash comes before the next one. C is
  // committed by `restart`. D and the empty string E are still pending when the script ends.
  auto first = runScript(
      "store set A 1\nframes 1\nstore set B 2\ncrash\nexpect store.A == 1\nexpect store.B == 0\n"
      "store set C 3\nrestart\nexpect store.C == 3\nstore set D 4\nstore set E \"\"\n",
      o);
  // The second run depends on what this one stored, so there is no point in going on if it failed.
  ASSERT_TRUE(first.ok) << first.out;
  // The end of a file is a clean quit: D is kept.
  auto second = runScript(
      "expect store.A == 1\nexpect store.C == 3\nexpect store.D == 4\nexpect store.B == 0\nexpect store.E == \"\"\n",
      o);
  EXPECT_TRUE(second.ok) << second.out;

  std::string foreign = scenes.dir().write("foreign.db", "not a database at all, just text");
  // The same options now point at a file that is no store, to reach the failure before any command
  // runs.
  o.savePath = foreign;
  auto bad = runScript("frames 1\n", o);
  EXPECT_FALSE(bad.ok);
  // The message names the script but no line number, because not even the first line was executed.
  EXPECT_NE(bad.out.find("t.scn: the app could not start:"), std::string::npos) << bad.out;
}

// Runs several files in one call and checks that nothing leaks from one to the next.
TEST_F(RunnerTest, EachFileStartsFreshAndTheClosingLineCountsFiles) {
  const app_test::TempDir& d = scenes.dir();
  // Leaves behind as much as it can: a changed static, a store key, stopped time, a long frame
  // duration, a seed and a key that is still held down.
  std::string dirty = d.write("dirty.scn",
                              "load Main\nset Probe.shared 50\nstore set X 1\nset time.scale 0\ndt 1\nseed 3\n"
                              "key down E\nframes 1\n");
  // Has one check for most of what the dirty file left. The time of 0.016667 after one frame shows
  // both that the duration is back at 1/60 and that time is running again, and heldE shows that
  // the key was released.
  std::string clean = d.write("clean.scn",
                              "expect Probe.shared == 7\nexpect store.X == 0\nexpect time.scale == 1\n"
                              "expect scene.name == \"\"\nexpect nolog \"x\"\nload Main\nframes 1\n"
                              "expect time.now ~ 0.016667\nexpect Probe.heldE == false\n");
  // Doubles as a leak check: its message must say that X is 0, although the dirty file set X to 1
  // in the call before.
  std::string failing = d.write("failing.scn", "expect store.X == 1\n");
  // The two modes run the files in this process or in a child each. A child starts with its own
  // copy of the state, so the first mode is the harder test of the cleaning up between files.
  for (bool isolate : {false, true}) {
    std::ostringstream out;
    // The dirty file has to come first, or the clean one would have nothing to inherit.
    EXPECT_EQ(app::runFiles({dirty, clean}, scenes.options(), out, isolate), 0) << out.str();
    EXPECT_NE(out.str().find("2 passed, 0 failed\n"), std::string::npos) << out.str();

    std::ostringstream out2;
    // The clean file stands between two failing ones, so the count of one pass and two failures
    // shows that a failure stops only its own file.
    EXPECT_EQ(app::runFiles({failing, clean, failing}, scenes.options(), out2, isolate), 1);
    EXPECT_NE(out2.str().find(failing + ":1: expected store.X == 1, found 0"), std::string::npos) << out2.str();
    EXPECT_NE(out2.str().find("1 passed, 2 failed\n"), std::string::npos) << out2.str();
  }
  std::ostringstream out3;
  // The readable file comes first and still leaves no trace in the output, so the missing one is
  // noticed before any result is reported. The code is 2, as for other unusable arguments.
  EXPECT_EQ(app::runFiles({clean, d.path() + "/missing.scn"}, scenes.options(), out3), 2);
  EXPECT_EQ(out3.str(), "game run: cannot read " + d.path() + "/missing.scn\n");
}

TEST_F(RunnerTest, ACrashingFileIsReportedAndTheNextStillRuns) {
  // Contract failures abort the process; in a child that costs one file.
  std::string crashing = scenes.dir().write("abort.scn", "load Main\nprint Probe.label\ncall Probe.Abort\n");
  std::string fine = scenes.dir().write("fine.scn", "load Main\n");
  // A script component whose only operation ends the process. bind gives the operation the name
  // under which a script's `call` finds it.
  struct Aborter : eng::ScriptComponent {
    void Abort() { std::abort(); }
    static void bind(eng::ClassBinder<Aborter>& b) { b.op("Abort", &Aborter::Abort); }
  };
  // The class has to be registered before runFiles is called, because the scene file below names
  // it and is loaded during the run.
  eng::classes().add<Aborter>("Aborter");
  // Overwrites the fixture's Main scene in this test's own folder. Probe is given no label here,
  // so it prints its default, "p".
  scenes.dir().write("Main.json",
                     R"({"objects": [{"name": "A", "components": [{"class": "Probe"}, {"class": "Aborter"}]}]})");
  // The print comes before the abort, so the test can tell whether output already written survives
  // the death of the process.
  std::string script = scenes.dir().write("abort.scn", "load Main\nprint Probe.label\ncall Aborter.Abort\n");
  std::ostringstream out;
  // The last argument asks for a child process per file. Without it, the abort would end the test
  // program itself.
  EXPECT_EQ(app::runFiles({script, fine}, scenes.options(), out, true), 1);
  // Signal 6 is SIGABRT, raised by std::abort. The report must come directly after the printed
  // label, so the child's output may be neither lost nor placed after the report.
  EXPECT_NE(out.str().find("Probe.label = \"p\"\n" + script + ": the run ended by signal 6"), std::string::npos)
      << out.str();
  // The one pass belongs to the second file, which proves that the run went on after the crash.
  EXPECT_NE(out.str().find("1 passed, 1 failed"), std::string::npos) << out.str();
  (void)crashing;
}

}  // namespace
