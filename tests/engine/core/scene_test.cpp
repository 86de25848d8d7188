/*
 * Writes small scene, prefab and manifest files into a temporary folder, loads them through an
 * Engine and checks what is built, what is refused and what stays in place. SetUp lays out the
 * files and points the engine and the resources at them before a test loads anything. Recorder
 * components write their hooks to a shared journal, which shows the order of events around a load,
 * while Holder and Loader supply fields to fill and a load request from inside a frame. The
 * failure tests expect an error result or a log line and a current scene that is still there.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/log.h"
#include "engine/core/recorder.h"
#include "engine/data/internal/scene_builder.h"

using namespace eng;
using testing_support::hooksOf;
using testing_support::journal;
using testing_support::Recorder;
using V = std::vector<std::string>;

namespace {

// Has a field of each kind the scene files here fill in: references to an object and to a
// component, a list, a vector, a colour and a template. The files give references as names or
// paths, which the load turns into pointers.
struct Holder : ScriptComponent {
  Ref<SceneObject> target;
  Ref<Recorder> recorder;
  std::vector<int> numbers;
  Vec3 offset;
  Rgba tint;
  std::shared_ptr<const ObjectTemplate> prefab;
  static void bind(ClassBinder<Holder>& b) {
    b.field("target", &Holder::target)
        .field("recorder", &Holder::recorder)
        .field("numbers", &Holder::numbers)
        .field("offset", &Holder::offset)
        .field("tint", &Holder::tint)
        .field("prefab", &Holder::prefab);
  }
};

struct Loader : ScriptComponent {
  std::string next;
  // Clearing the name makes one assignment to next request one load. Touching the member after
  // loadScene() relies on the load waiting until the frame is over, as a load done on the spot
  // could destroy this component under its own tick.
  void tick() override {
    if (!next.empty()) engine().loadScene(next);
    next.clear();
  }
  static void bind(ClassBinder<Loader>&) {}
};

class Scenes : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::registerTestClasses();
    classes().add<Holder, Loader>();
    journal().clear();
    // The process id keeps test processes that run at the same time out of each other's folders.
    // Tests within one process reuse the path, so TearDown has to remove it.
    dir = std::filesystem::temp_directory_path() / ("scenes_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "res" / "Prefab");
    // The place in this list is the scene's index: First is 0 and Second is 1, the numbers that
    // come back in activeSceneIndex() and in the sceneLoaded hooks.
    write("build.json", R"({"scenes": ["First", "Second"]})");
    // B is inactive and holds Inner, so the Holder's path "B/Inner" has to be followed through an
    // inactive object. Its recorder is given by object name and has to end up at the Recorder
    // component on A.
    write("First.json", R"({"objects": [
      {"name": "Keeper", "survivesLoads": true, "components": [{"class": "Recorder", "label": "keep"}]},
      {"name": "A", "tag": "Player", "layer": "EyeCamLayer", "position": [1, 2, 3],
       "components": [{"class": "Recorder", "label": "a"},
                      {"class": "Holder", "target": "B/Inner", "recorder": "A", "numbers": [1, 2, 3],
                       "offset": [0, 1, 0], "tint": [1, 0, 0]}]},
      {"name": "B", "active": false, "children": [{"name": "Inner"}]}]})");
    write("Second.json", R"({"objects": [{"name": "S", "components": [{"class": "Recorder", "label": "s"}]}]})");
    write("res/Prefab/Box.json",
          R"({"object": {"name": "Box", "components": [{"class": "Holder", "target": "Lid"}],
                          "children": [{"name": "Lid", "position": [0, 1, 0]}]}})");
    e.setSceneFolder(dir.string());
    resources().setRoot((dir / "res").string());
  }
  void TearDown() override {
    // The resources are not a member of the fixture and outlive it, so their root is moved off the
    // folder before the folder is deleted.
    resources().setRoot("");
    std::filesystem::remove_all(dir);
  }
  // The stream is a temporary that closes at the end of the statement, so the text is on file
  // before a load reads it.
  void write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
  std::filesystem::path dir;
  Engine e;
};

TEST_F(Scenes, LoadBuildsObjectsFieldsAndReferences) {
  auto r = e.loadSceneNow("First");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(e.activeSceneName(), "First");
  EXPECT_EQ(e.activeSceneIndex(), 0);
  SceneObject* a = e.findWithTag("Player");
  ASSERT_NE(a, nullptr);
  // The file names the layer and the object holds its number, which is 8 for EyeCamLayer.
  EXPECT_EQ(a->layer(), 8);
  EXPECT_EQ(a->position(), Vec3(1, 2, 3));
  auto* h = a->getComponent<Holder>();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->target->name(), "Inner");
  EXPECT_EQ(h->recorder.get(), a->getComponent<Recorder>());
  EXPECT_EQ(h->numbers, (std::vector<int>{1, 2, 3}));
  // The file gives three colour numbers; the fourth, alpha, is then 1.
  EXPECT_EQ(h->tint, Rgba(1, 0, 0, 1));
  // These hooks run inside the load itself. The started hook waits for the first frame, as the
  // next test shows.
  EXPECT_EQ(hooksOf("a"), (V{"created", "enabled", "sceneLoaded 0"}));
  // The lookup by name passes over inactive objects, although the Holder's reference above still
  // reaches Inner below B.
  EXPECT_EQ(e.find("B"), nullptr) << "inactive in the file";
}

TEST_F(Scenes, LoadRequestedMidFrameHappensAfterItAndKeepsSurvivors) {
  ASSERT_TRUE(e.loadSceneNow("First").ok);
  auto& l = e.createObject("loader").addComponent<Loader>();
  l.next = "Second";
  // Keeper comes first in the file and so is the first root. Both objects are held by Ref because
  // a Ref turns false when its object is destroyed, where a raw pointer would dangle and could not
  // be tested.
  Ref<SceneObject> keeper(e.roots()[0].get());
  Ref<SceneObject> a(e.findWithTag("Player"));
  // Drops the hooks of the first load, so that the lists below cover just this frame and the load
  // that follows it.
  journal().clear();
  e.frame();
  EXPECT_EQ(e.activeSceneName(), "Second");
  EXPECT_EQ(e.activeSceneIndex(), 1);
  EXPECT_FALSE(a);
  EXPECT_TRUE(keeper);
  // The old scene ran its whole frame before going.
  auto seq = journal();
  EXPECT_EQ(hooksOf("a"), (V{"started", "tick", "lateTick", "disabled"}));
  EXPECT_EQ(hooksOf("s"), (V{"created", "enabled", "sceneLoaded 1"}));
  EXPECT_EQ(hooksOf("keep").back(), "sceneLoaded 1") << "survivors get sceneLoaded too";
}

TEST_F(Scenes, LoadByIndexOutOfRangeIsLoggedAndIgnored) {
  ASSERT_TRUE(e.loadSceneNow("First").ok);
  // The build list has two scenes, so the valid indices are 0 and 1. The request itself returns no
  // result to check; the refusal is read from the log after the frame.
  e.loadScene(7);
  e.frame();
  EXPECT_EQ(e.activeSceneName(), "First");
  EXPECT_NE(log().lines().back().text.find("out of range"), std::string::npos);
}

TEST_F(Scenes, SpawnCopiesTemplateWithInternalReferences) {
  auto t = resources().getTemplate("Prefab/Box");
  ASSERT_NE(t, nullptr);
  SceneObject* a = e.spawn(*t, {5, 0, 0}, Quat::identity());
  SceneObject* b = e.spawn(*t, {-5, 0, 0}, Quat::identity());
  ASSERT_TRUE(a && b);
  // Each copy's target has to be its own Lid. A reference copied as it stands would leave both
  // copies pointing at the same object.
  EXPECT_EQ(a->getComponent<Holder>()->target.get(), a->child(0));
  EXPECT_EQ(b->getComponent<Holder>()->target.get(), b->child(0));
  // The child's position is read in world space: Lid has a local x of 0 and its parent was spawned
  // at x = -5.
  EXPECT_NEAR(b->child(0)->position().x, -5, 1e-5);
  EXPECT_EQ(resources().templatesIn("Prefab").size(), 1u);
}

// One broken scene: what gives the test its name, json is the whole file, and place is a piece of
// text the error must contain.
struct BadCase {
  const char* what;
  const char* json;
  const char* place;
};

class BadScenes : public Scenes, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadScenes, StopTheLoadNamingFileAndPlaceAndKeepTheCurrentScene) {
  ASSERT_TRUE(e.loadSceneNow("Second").ok);
  // Bad is not in the build list, yet loadSceneNow() still reads its file, so the test can write
  // the file just before loading.
  write("Bad.json", GetParam().json);
  journal().clear();
  auto r = e.loadSceneNow("Bad");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("Bad.json"), std::string::npos) << r.error;
  EXPECT_NE(r.error.find(GetParam().place), std::string::npos) << r.error;
  EXPECT_EQ(e.activeSceneName(), "Second");
  EXPECT_NE(e.find("S"), nullptr);
  // An empty journal shows that the file is checked before hooks run, both for the new objects and
  // for those of the scene that stays.
  EXPECT_TRUE(journal().empty()) << "no hook of the broken scene ran";
}

INSTANTIATE_TEST_SUITE_P(
    Errors, BadScenes,
    ::testing::Values(
        BadCase{"json", "{\"objects\": [\n  {\"name\": }]}", ":2:"},
        BadCase{"number overflow", "{\"objects\": [\n  {\"position\": [3e455, 0, 0]}]}", ":2:"},
        BadCase{"float range", R"({"objects": [{"position": [1e39, 0, 0]}]})", "/objects/0/position"},
        BadCase{"class", R"({"objects": [{"components": [{"class": "Nope"}]}]})", "/objects/0/components/0/class"},
        BadCase{"field", R"({"objects": [{"components": [{"class": "Recorder", "nope": 1}]}]})",
                "/objects/0/components/0/nope"},
        BadCase{"type", R"({"objects": [{"components": [{"class": "Recorder", "ticks": "many"}]}]})",
                "/objects/0/components/0/ticks"},
        BadCase{"dangling",
                R"({"objects": [{"children": [{"components": [{"class": "Holder", "target": "Ghost"}]}]}]})",
                "/objects/0/children/0/components/0/target"},
        BadCase{"list item", R"({"objects": [{"components": [{"class": "Holder", "numbers": [1, 2.5]}]}]})",
                "/numbers/1"},
        BadCase{"resource", R"({"objects": [{"components": [{"class": "Holder", "prefab": "Prefab/None"}]}]})",
                "/prefab"},
        BadCase{"layer", R"({"objects": [{"layer": "Nowhere"}]})", "/objects/0/layer"},
        // Whole numbers beyond the field's range are refused, not cut down to fit.
        BadCase{"layer beyond int", R"({"objects": [{"layer": 4294967297}]})", "/objects/0/layer"},
        BadCase{"int beyond int64",
                R"({"objects": [{"components": [{"class": "Recorder", "ticks": 18446744073709551615}]}]})",
                "/objects/0/components/0/ticks"}),
    [](const auto& info) {
      // Test names may not contain spaces, so "number overflow" becomes "number_overflow". The
      // result must also differ for each case, since the suite needs unique names.
      std::string n = info.param.what;
      for (auto& c : n)
        if (c == ' ') c = '_';
      return n;
    });

TEST_F(Scenes, ManifestEntriesThatDoNotFitAreRefusedOneByOne) {
  // A size beyond int was converted undefinedly (found by the fuzz target).
  write("res/assets.json", R"({"textures": {
      "Good": {"width": 512, "height": 256}, "Huge": {"width": 1e300}, "Wide": {"width": 3000000000},
      "Half": {"height": 2.5}, "Negative": {"width": -4}, "Named": {"width": "wide"}, "Plain": {}}})");
  auto good = resources().texture("Good");
  ASSERT_NE(good, nullptr);
  EXPECT_EQ(good->width, 512);
  EXPECT_EQ(good->height, 256);
  // An entry without sizes is accepted and its width reads as 0, unlike an entry whose size is
  // present but does not fit.
  ASSERT_NE(resources().texture("Plain"), nullptr);
  EXPECT_EQ(resources().texture("Plain")->width, 0);
  for (const char* bad : {"Huge", "Wide", "Half", "Negative", "Named"}) {
    EXPECT_EQ(resources().texture(bad), nullptr) << bad;
    // Counts matches over the whole log, which includes the lookup just made, so asking for a
    // refused texture must not log it a second time. The ": " after the name ends the match at the
    // full name.
    int named = 0;
    for (const LogLine& l : log().lines())
      named += l.text.find(std::string("/textures/") + bad + ": ") != std::string::npos;
    EXPECT_EQ(named, 1) << bad << " is reported once, by name";
  }
}

TEST_F(Scenes, MissingSceneIsAnErrorNotACrash) {
  // A name that climbs out of the scene folder and a name without a file both come back as a
  // failed result.
  auto r = e.loadSceneNow("../First");
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(e.loadSceneNow("Nowhere").ok);
}

// A folder where a scene file should be, and a name with a NUL in it (which
// would cut the path short at the folder), fail as errors; the scene stays.
TEST_F(Scenes, AFolderOrANulInTheNameIsAnErrorAndTheSceneStays) {
  ASSERT_TRUE(e.loadSceneNow("First").ok);
  std::filesystem::create_directories(dir / "Folder.json");
  auto r = e.loadSceneNow("Folder");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("Folder.json: cannot read the file"), std::string::npos) << r.error;
  // The explicit length keeps the NUL as a sixth character. Built from the literal alone, the
  // string would end at the NUL and be plain "First", which loads.
  EXPECT_FALSE(e.loadSceneNow(std::string("First\0", 6)).ok);
  EXPECT_FALSE(e.loadSceneNow(std::string("\0", 1)).ok);
  EXPECT_EQ(e.activeSceneName(), "First");
  EXPECT_NE(e.find("A"), nullptr);
}

}  // namespace
