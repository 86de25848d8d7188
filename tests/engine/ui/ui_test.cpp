/*
 * Drives buttons, images, gradients, pointer hover and taps through a live Engine and checks the
 * results as text. Scenes come from JSON handed to the fixture's load or from objects created in
 * code. Bindings, listeners and hover callbacks append lines to one shared journal, and most
 * checks compare the full list, so order and repeats count as well as content. Reported problems
 * are read separately from the engine log. Journal and log both outlive a single test, so SetUp
 * empties them, and a test that needs a fresh list halfway clears the journal itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/data/internal/scene_builder.h"
#include "engine/engine.h"
#include "engine/module.h"
#include "engine/ui/ui.h"

using namespace eng;
using V = std::vector<std::string>;

namespace {

// A function-local static, created on first use, gives one journal to every target, to listeners
// written as lambdas and to the static operation, which has no instance to hold one.
V& uiJournal() {
  static V j;
  return j;
}

enum class Pace { Slow, Fast };
// Pairs the values of Pace with the names that binding text uses for them. A new enumerator needs
// a row here as well.
[[maybe_unused]] inline auto enumValues(Pace) {
  return std::vector<std::pair<const char*, Pace>>{{"Slow", Pace::Slow}, {"Fast", Pace::Fast}};
}

// A binding target that writes each call into the journal under its label.
struct UiTarget : ScriptComponent {
  std::string label = "t";
  void Hit() { note("Hit"); }
  void Level(int n) { note("Level " + std::to_string(n)); }
  // Value's own formatting keeps the expected text short: 0.5 is written as "0.5" and 2 as "2",
  // where std::to_string would give "0.500000" and "2.000000".
  void Ratio(float f) { note("Ratio " + Value(f).toString()); }
  void Menu(std::string s) { note("Menu " + s); }
  void Flag(bool b) { note(std::string("Flag ") + (b ? "true" : "false")); }
  void Speed(Pace p) { note(std::string("Speed ") + (p == Pace::Fast ? "Fast" : "Slow")); }
  void Show(std::shared_ptr<const Texture> t) { note("Show " + (t ? t->name : std::string("none"))); }
  // With no instance there is no label, hence the fixed prefix. The prefix also lets a test tell
  // that this ran without a target.
  static void Reset() { uiJournal().push_back("static.Reset"); }
  void uiPointerEntered() override { note("entered"); }
  void uiPointerExited() override { note("exited"); }
  void note(const std::string& s) { uiJournal().push_back(label + "." + s); }
  // The strings given here are the names that scene data and binding text must use. The two
  // pointer callbacks are absent because they are reached as virtual overrides, not by name.
  static void bind(ClassBinder<UiTarget>& b) {
    b.field("label", &UiTarget::label)
        .op("Hit", &UiTarget::Hit)
        .op("Level", &UiTarget::Level)
        .op("Ratio", &UiTarget::Ratio)
        .op("Menu", &UiTarget::Menu)
        .op("Flag", &UiTarget::Flag)
        .op("Speed", &UiTarget::Speed)
        .op("Show", &UiTarget::Show)
        .staticOp("Reset", &UiTarget::Reset);
  }
};

// Exists to give a gradient a place in scene data, so that reading one from JSON can be tested.
struct Fader : ScriptComponent {
  ColorGradient fade;
  static void bind(ClassBinder<Fader>& b) { b.field("fade", &Fader::fade); }
};

class Ui : public ::testing::Test {
 protected:
  // The log is cleared last, after registration, so errors() reports what happened during the test
  // itself.
  void SetUp() override {
    eng::registerModule(eng::engineModule());
    classes().add<UiTarget>("UiTarget");
    classes().add<Fader>("Fader");
    uiJournal().clear();
    log().clear();
  }
  // Adds the parsed objects to whatever the engine already holds, so it can follow objects created
  // in code. A failed assertion here returns from load alone; the calling test carries on.
  void load(const std::string& text) {
    BuiltScene s = SceneBuilder::buildSceneText(text, "ui.json");
    ASSERT_EQ(s.error, "");
    e.adoptRoots(std::move(s.roots));
  }
  // The path must name an object that has a Button, since both lookups are dereferenced.
  Button& button(const std::string& path) {
    SceneObject* o = e.find(path);
    EXPECT_NE(o, nullptr) << path;
    return *o->getComponent<Button>();
  }
  // Keeps the order of the log, which lets tests match the n-th error with the n-th bad input.
  V errors() const {
    V out;
    for (auto& l : log().lines())
      if (l.level == LogLevel::Error) out.push_back(l.text);
    return out;
  }
  Engine e;
};

TEST_F(Ui, BindingsFireInOrderWithArgumentsOnTheirTargets) {
  auto logo = std::make_shared<Texture>();
  logo->name = "UiTestLogo";
  // Must come before load: bindings are checked when the button is created, and a texture name
  // that is not known by then is an error.
  resources().add(std::shared_ptr<const Texture>(logo));
  // The Menu text is unescaped twice. JSON turns it into UiTarget Menu "Game \"Over\"", and the
  // binding parser then strips the outer quotes and yields Game "Over".
  load(R"({"objects": [
    {"name": "Manager", "components": [{"class": "UiTarget", "label": "manager"}]},
    {"name": "Canvas", "children": [
      {"name": "Play", "components": [
        {"class": "UiTarget", "label": "own"},
        {"class": "Button", "bindings": ["UiTarget Hit", "UiTarget Level 3", "UiTarget Ratio 0.5",
                                         "UiTarget Menu \"Game \\\"Over\\\"\"", "UiTarget Flag true",
                                         "UiTarget Level -7", "UiTarget Reset", "UiTarget Ratio 2",
                                         "UiTarget Speed \"Fast\"", "UiTarget Show \"UiTestLogo\""]}]},
      {"name": "Quit", "components": [{"class": "Button", "bindings": ["UiTarget Menu \"Quit\""]}]}]}]})");
  EXPECT_EQ(errors(), V{});
  EXPECT_TRUE(button("Canvas/Play").press());
  EXPECT_EQ(uiJournal(), (V{"own.Hit", "own.Level 3", "own.Ratio 0.5", "own.Menu Game \"Over\"", "own.Flag true",
                          "own.Level -7", "static.Reset", "own.Ratio 2", "own.Speed Fast", "own.Show UiTestLogo"}))
      << "the button's own object is searched first; an int goes to a float parameter";
  uiJournal().clear();
  // Quit has no UiTarget of its own. Manager and Play both have one, and Manager comes first in
  // the scene, so its label shows up.
  EXPECT_TRUE(button("Canvas/Quit").press());
  EXPECT_EQ(uiJournal(), V{"manager.Menu Quit"}) << "no target on the object: the first one in the scenes";
}

TEST_F(Ui, PressIsIgnoredUnlessActiveEnabledAndInteractable) {
  load(R"({"objects": [{"name": "Canvas", "children": [
    {"name": "B", "components": [{"class": "UiTarget"}, {"class": "Button", "bindings": ["UiTarget Hit"]}]}]}]})");
  Button& b = button("Canvas/B");
  SceneObject& canvas = *e.find("Canvas");
  struct Case {
    const char* what;
    std::function<void(bool off)> set;
  };
  const Case cases[] = {
      {"button disabled", [&](bool off) { b.setEnabled(!off); }},
      {"object inactive", [&](bool off) { b.object().setActive(!off); }},
      {"parent inactive", [&](bool off) { canvas.setActive(!off); }},
      {"not interactable", [&](bool off) { b.interactable = !off; }},
  };
  // Each case is undone before the next begins, so one switch at a time is off. The second press
  // shows that this switch alone held the button back and that nothing was queued meanwhile.
  for (const Case& c : cases) {
    uiJournal().clear();
    c.set(true);
    EXPECT_FALSE(b.press()) << c.what;
    EXPECT_EQ(uiJournal(), V{}) << c.what;
    c.set(false);
    EXPECT_TRUE(b.press()) << c.what;
    EXPECT_EQ(uiJournal(), V{"t.Hit"}) << c.what;
  }
}

TEST_F(Ui, BadBindingsAreReportedAtCreationAndSkippedWithoutStoppingTheRest) {
  const V bad = {
      "Nobody Hit",                    // unknown class
      "UiTarget Jump",                 // unknown operation
      "UiTarget Hit 1",                // takes no argument
      "UiTarget Level \"three\"",      // string for an int
      "UiTarget Level 3.5",            // not a whole number
      "UiTarget Level 99999999999",    // does not fit an int
      "UiTarget Level three",          // unquoted word
      "UiTarget Menu \"open",          // unterminated quote
      "UiTarget Level 1 2",            // one argument at most
      "UiTarget",                      // no operation
      "UiTarget Speed \"Warp\"",       // no such enum value
      "UiTarget Show \"NoSuchLogo\"",  // no such texture
  };
  // Builds the JSON list by escaping quotes, so UiTarget Menu "open becomes "UiTarget Menu
  // \"open". Every entry ends in a comma, which is why a further binding has to follow the list in
  // the scene text.
  std::string list;
  for (auto& s : bad) {
    std::string quoted;
    for (char c : s) quoted += (c == '"' ? std::string("\\\"") : std::string(1, c));
    list += "\"" + quoted + "\", ";
  }
  // The valid binding stands last, behind all the bad ones, so it can run only if none of them
  // ends the processing.
  load(R"({"objects": [{"name": "Canvas", "children": [{"name": "Bad", "components": [
    {"class": "UiTarget"}, {"class": "Button", "bindings": [)" +
       list + R"("UiTarget Hit"]}]}]}]})");

  V errs = errors();
  ASSERT_EQ(errs.size(), bad.size()) << "every bad binding is reported once, when the button is created";
  for (size_t i = 0; i < bad.size(); ++i) {
    // Messages number bindings from 1 and quote the text as the parser saw it, without JSON
    // escapes. For i = 0 this looks for: binding 1 "Nobody Hit".
    EXPECT_NE(errs[i].find("Button Canvas/Bad: binding " + std::to_string(i + 1) + " \"" + bad[i] + "\": "),
              std::string::npos)
        << errs[i];
  }
  EXPECT_NE(errs[0].find("unknown class \"Nobody\""), std::string::npos) << errs[0];
  EXPECT_NE(errs[3].find("expected int"), std::string::npos) << errs[3];

  // The press still counts as successful although twelve of the thirteen bindings are unusable.
  EXPECT_TRUE(button("Canvas/Bad").press());
  EXPECT_EQ(uiJournal(), V{"t.Hit"});
  EXPECT_EQ(errors().size(), bad.size()) << "a press does not report the same bindings again";
}

TEST_F(Ui, CodeBuiltButtonsRunChangedBindingsThenListenersAndSurviveTargetLoss) {
  SceneObject& o = e.createObject("Menu");
  o.addComponent<UiTarget>().label = "menu";
  Button& b = o.addComponent<Button>();
  // The button already exists here, so this list cannot have been handled at creation; the press
  // has to notice the change.
  b.bindings = {"UiTarget Level 2"};
  b.onClick.push_back([] { uiJournal().push_back("listener 1"); });
  // Grows the listener list while the press is walking it. The new listener must neither run in
  // this press nor disturb the walk, so the journal ends at "listener 2".
  b.onClick.push_back([&] {
    uiJournal().push_back("listener 2");
    b.onClick.push_back([] { uiJournal().push_back("added"); });
  });
  EXPECT_TRUE(b.press());
  EXPECT_EQ(uiJournal(), (V{"menu.Level 2", "listener 1", "listener 2"})) << "bindings set after creation are parsed";

  uiJournal().clear();
  // This was the sole UiTarget in the engine. After the frame below, no object in the scenes can
  // serve as a fallback.
  e.remove(*o.getComponent<UiTarget>());
  e.frame();
  SceneObject& lone = e.createObject("Lone");
  Button& solo = lone.addComponent<Button>();
  // Hit needs an instance and finds none, while Reset is static and runs without one.
  solo.bindings = {"UiTarget Hit", "UiTarget Reset"};
  EXPECT_TRUE(solo.press());
  EXPECT_EQ(uiJournal(), V{"static.Reset"}) << "a missing target skips that binding only";
  // The binding text is well formed, so the single error comes from looking for a target, not from
  // parsing.
  ASSERT_EQ(errors().size(), 1u);
  EXPECT_NE(errors()[0].find("Button Lone: binding 1 \"UiTarget Hit\": no UiTarget component"), std::string::npos)
      << errors()[0];
}

TEST_F(Ui, ImageFillClampsOnEveryWrite) {
  SceneObject& o = e.createObject("Bar");
  Image& img = o.addComponent<Image>();
  // The reflected field is the path that data takes into the component; it has to obey the same
  // limits as setFill.
  const FieldInfo* fill = classes().find("Image")->field("fill");
  const struct {
    float in, out;
  } cases[] = {{0.25f, 0.25f}, {-1, 0}, {2, 1}, {1, 1}, {0, 0}, {std::numeric_limits<float>::infinity(), 1}};
  for (auto c : cases) {
    // No case expects 0.5, so a write that did nothing would leave this value behind and fail.
    img.setFill(0.5f);
    img.setFill(c.in);
    EXPECT_EQ(img.fill(), c.out) << "setFill " << c.in;
    img.setFill(0.5f);
    std::string err;
    ASSERT_TRUE(fill->write(static_cast<Component*>(&img), Value(c.in), err)) << err;
    EXPECT_EQ(img.fill(), c.out) << "reflected write " << c.in;
  }
  img.setFill(0.75f);
  // Comparisons with NaN are false, so it has no place in a range. The write is refused and
  // logged, and the earlier 0.75 stays.
  img.setFill(std::nanf(""));
  EXPECT_EQ(img.fill(), 0.75f) << "not a number: kept";
  // One error in total also means that out-of-range and infinite amounts were clamped silently.
  ASSERT_EQ(errors().size(), 1u);
  EXPECT_NE(errors()[0].find("Image Bar: fill amount"), std::string::npos);

  load(R"({"objects": [{"name": "Hud", "components": [{"class": "Image", "fill": 3, "color": [1, 0, 0]}]}]})");
  EXPECT_EQ(e.find("Hud")->getComponent<Image>()->fill(), 1.0f) << "scene data goes through the clamp too";
}

TEST_F(Ui, GradientEvaluatesLinearlyAndClamps) {
  const Rgba red = Rgba::red(), blue = Rgba::blue(), green = Rgba::green();
  // Given out of order on purpose: scene data may do that.
  ColorGradient g;
  // Assigning keys directly leaves them unsorted, unlike the constructor used for the second
  // gradient.
  g.keys = {{blue, 1}, {red, 0.2f}, {green, 0.6f}};
  // At 0.4 the position between red at 0.2 and green at 0.6 is (0.4 - 0.2) / (0.6 - 0.2) = 0.5, an
  // even mix. Times outside the keys take the nearest end colour, and NaN takes the earliest
  // key's.
  const struct {
    float t;
    Rgba want;
  } cases[] = {
      {-5, red}, {0, red},  {0.2f, red},         {0.4f, {0.5f, 0.5f, 0, 1}}, {0.6f, green}, {0.8f, {0, 0.5f, 0.5f, 1}},
      {1, blue}, {7, blue}, {std::nanf(""), red}};
  ColorGradient sorted({{blue, 1}, {red, 0.2f}, {green, 0.6f}});
  EXPECT_EQ(sorted.keys[0].time, 0.2f);
  EXPECT_EQ(sorted.keys[2].time, 1.0f);
  for (auto c : cases) {
    // Both gradients must agree, so evaluate may not rely on the stored order.
    for (const ColorGradient* grad : {&g, &sorted}) {
      Rgba got = grad->evaluate(c.t);
      EXPECT_NEAR(got.r, c.want.r, 1e-5f) << c.t;
      EXPECT_NEAR(got.g, c.want.g, 1e-5f) << c.t;
      EXPECT_NEAR(got.b, c.want.b, 1e-5f) << c.t;
    }
  }
  load(R"({"objects": [{"name": "Sky", "components": [{"class": "Fader", "fade": {"keys": [
    {"color": [0, 0, 1], "time": 1}, {"color": [1, 0, 0, 0], "time": 0}]}}]}]})");
  const ColorGradient& fromData = e.find("Sky")->getComponent<Fader>()->fade;
  // Blue is given without alpha and counts as opaque, red has alpha 0, so halfway gives alpha 0.5.
  // The later key comes first in the data here too.
  EXPECT_EQ(fromData.evaluate(0.5f), Rgba(0.5f, 0, 0.5f, 0.5f)) << "a gradient field reads from scene data";

  // Without keys the result is white; with a single key its colour holds on both sides of its
  // time.
  EXPECT_EQ(ColorGradient().evaluate(0.5f), Rgba::white());
  ColorGradient one;
  one.addKey(green, 0.5f);
  EXPECT_EQ(one.evaluate(0), green);
  EXPECT_EQ(one.evaluate(1), green);
}

TEST_F(Ui, PointerEnterAndExitReachActiveEnabledComponentsOnce) {
  UiService& ui = installUi(e);
  // Installing again returns the existing service, so hover state is not split between two.
  EXPECT_EQ(&installUi(e), &ui);
  SceneObject& o = e.createObject("Item");
  o.addComponent<UiTarget>().label = "on";
  // Shares the object with an enabled target, which shows that the filter works per component.
  UiTarget& off = o.addComponent<UiTarget>();
  off.label = "off";
  off.setEnabled(false);

  EXPECT_TRUE(ui.pointerEnter(o));
  EXPECT_FALSE(ui.pointerEnter(o)) << "already over it";
  EXPECT_TRUE(ui.isPointerOver(o));
  EXPECT_TRUE(ui.pointerExit(o));
  EXPECT_FALSE(ui.pointerExit(o));
  EXPECT_EQ(uiJournal(), (V{"on.entered", "on.exited"}));

  o.setActive(false);
  // A refused enter leaves no hover state behind, and the journal keeps its two earlier lines.
  EXPECT_FALSE(ui.pointerEnter(o));
  EXPECT_FALSE(ui.isPointerOver(o));
  EXPECT_EQ(uiJournal().size(), 2u);
}

}  // namespace

namespace {

// The tap rule: a shown, working button takes the tap unless an active
// blocking widget is drawn after it; a dialog's own buttons lie over its
// backdrop.
TEST_F(Ui, TapsStopAtAShownBlockingWidgetDrawnAfterTheButton) {
  // Under precedes Dialog and is covered by it. Yes is Dialog's child, is drawn after the backdrop
  // and stays reachable.
  load(R"({"objects": [
    {"name": "Canvas", "children": [
      {"name": "Under", "components": [{"class": "Button", "bindings": ["UiTarget Hit"]}]},
      {"name": "Off", "components": [{"class": "Button", "interactable": false}]},
      {"name": "Dialog", "components": [{"class": "Image", "blocksTaps": true}], "children": [
        {"name": "Yes", "components": [{"class": "Button", "bindings": ["UiTarget Hit"]}]}]},
      {"name": "Hidden", "active": false, "components": [{"class": "Button"}]}]},
    {"name": "Target", "components": [{"class": "UiTarget"}]}]})");
  SceneObject& dialog = *e.find("Canvas/Dialog");
  struct Case {
    const char* path;
    TapOutcome outcome;
    const char* reason;
  };
  // Off also lies before the dialog, yet its answer is "not interactable": the button's own state
  // is judged before anything covering it.
  const Case shown[] = {{"Canvas/Under", TapOutcome::Blocked, "blocked by Canvas/Dialog"},
                        {"Canvas/Dialog/Yes", TapOutcome::Pressed, ""},
                        {"Canvas/Off", TapOutcome::NotInteractable, "not interactable"},
                        {"Canvas/Hidden", TapOutcome::Hidden, "hidden"},
                        {"Target", TapOutcome::NoButton, "no button"}};
  for (const Case& c : shown) {
    SCOPED_TRACE(c.path);
    // Scene lookups skip inactive objects; the hidden button is reached
    // through its parent.
    SceneObject* o = std::string(c.path) == "Canvas/Hidden" ? e.find("Canvas")->find("Hidden") : e.find(c.path);
    ASSERT_NE(o, nullptr);
    // Asks without pressing. Yes answers Pressed here, but the journal later holds just the one
    // hit from the real tap.
    TapResult r = tapOutcome(*o);
    EXPECT_EQ(r.outcome, c.outcome);
    EXPECT_EQ(r.reason(), c.reason);
  }
  EXPECT_EQ(tap(*e.find("Canvas/Under")).outcome, TapOutcome::Blocked);
  EXPECT_EQ(tap(*e.find("Canvas/Dialog/Yes")).outcome, TapOutcome::Pressed);
  EXPECT_EQ(uiJournal(), V{"t.Hit"});

  // A hidden dialog, or one whose backdrop is switched off, covers nothing.
  dialog.getComponent<Image>()->setEnabled(false);
  EXPECT_EQ(tapOutcome(*e.find("Canvas/Under")).outcome, TapOutcome::Pressed);
  EXPECT_EQ(tapOutcome(*e.find("Canvas/Off")).reason(), "not interactable");
  // The backdrop is switched on again so that only the inactive dialog object can explain the next
  // result.
  dialog.getComponent<Image>()->setEnabled(true);
  dialog.setActive(false);
  EXPECT_TRUE(tap(*e.find("Canvas/Under")).outcome == TapOutcome::Pressed);
  EXPECT_EQ(uiJournal(), (V{"t.Hit", "t.Hit"}));
}

}  // namespace
