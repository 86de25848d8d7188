/*
 * Builds a scene from JSON text, hands its roots to an Engine and checks how a SceneEvents
 * component calls named operations on the components of its object. EventTarget writes its start
 * and its calls into one shared journal, so their order can be compared as a list. Faulty events
 * show up as error lines in the log. The fixture registers the classes before load() builds a text
 * that names them.
 */
#include <gtest/gtest.h>

#include "engine/data/internal/scene_builder.h"
#include "engine/engine.h"
#include "engine/module.h"
#include "engine/scene/scene_events.h"

using namespace eng;
using V = std::vector<std::string>;

namespace {

// The journal outlives each test, so SetUp empties it; otherwise one test's calls would show up in
// the next.
V& eventJournal() {
  static V j;
  return j;
}

struct EventTarget : ScriptComponent {
  std::string label = "t";
  void started() override { eventJournal().push_back(label + ".started"); }
  void Open() { eventJournal().push_back(label + ".Open"); }
  void Level(int n) { eventJournal().push_back(label + ".Level " + std::to_string(n)); }
  static void bind(ClassBinder<EventTarget>& b) {
    b.field("label", &EventTarget::label).op("Open", &EventTarget::Open).op("Level", &EventTarget::Level);
  }
};

class SceneEventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerModule(engineModule());
    classes().add<EventTarget>("EventTarget");
    eventJournal().clear();
    log().clear();
  }
  // A failed ASSERT_EQ leaves this helper but not the test that called it, which would go on
  // without the scene's roots.
  void load(const std::string& text) {
    BuiltScene s = SceneBuilder::buildSceneText(text, "events.json");
    ASSERT_EQ(s.error, "");
    e.adoptRoots(std::move(s.roots));
  }
  V errors() const {
    V out;
    for (auto& l : log().lines())
      if (l.level == LogLevel::Error) out.push_back(l.text);
    return out;
  }
  Engine e;
};

TEST_F(SceneEventsTest, RunOnceInTheFirstFrameInOrderAfterEarlierStartsReportingBadOnesAtCreation) {
  load(R"({"objects": [
    {"name": "Other", "components": [{"class": "EventTarget", "label": "other"}]},
    {"name": "Ads", "components": [
      {"class": "EventTarget", "label": "own"},
      {"class": "SceneEvents", "onStarted": ["EventTarget Open", "Nope Open", "EventTarget Level 2",
                                             "EventTarget Level", "EventTarget Open"]}]}]})");
  EXPECT_EQ(eventJournal(), V{}) << "nothing runs before the first frame";
  // Messages number events from 1, so the second list entry is event 2. The check covers the
  // arguments too: Level takes an int and event 4 gives none.
  EXPECT_EQ(errors(),
            (V{"SceneEvents Ads: event 2 \"Nope Open\": unknown class \"Nope\"",
               "SceneEvents Ads: event 4 \"EventTarget Level\": EventTarget.Level does not take 0 argument(s)"}));
  e.frame();
  e.frame();
  EXPECT_EQ(eventJournal(), (V{"other.started", "own.started", "own.Open", "own.Level 2", "own.Open"}))
      << "the object's own target first; bad events skipped, the rest run; once only";
  EXPECT_EQ(errors().size(), 2u) << "not reported again when run";
}

}  // namespace
