/*
 * Gives the tests a small known game to run. FixtureScenes registers the classes and writes two
 * scenes and a build list into a TempDir, options() points a session at that folder, and runScript
 * plays a scenario against it and returns the success flag with the printed text. The scenes carry
 * Probe components, whose bound fields and operations a scenario can use and whose records show
 * what input and contacts arrived. The folder goes with its FixtureScenes, which must therefore
 * outlive the runs that load from it.
 */
#pragma once
// Fixture classes and scenes for the runner's tests: a `Probe` component with
// one field of every kind the scripts reach, written to a temporary scene
// folder together with a build list.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/runner.h"
#include "engine/animation/animation_classes.h"
#include "engine/audio/audio.h"
#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/platform/url_opener.h"
#include "modules/modules.h"
#ifdef GAME_EXE
#include "support/run_game.h"
#endif

namespace app_test {

#ifdef GAME_EXE
using testing_support::runGame;
#endif

// A record held by value in a list field; the Root probe's entry replaces both defaults with 5 and
// 6.
struct Inner {
  int32_t a = 1;
  float b = 2;
  static void reflect(eng::RecordBinder<Inner>& b) { b.field("a", &Inner::a).field("b", &Inner::b); }
};

// Scripts reach a probe through the names in bind(), so a new field or operation has to be added
// there as well.
class Probe : public eng::ScriptComponent {
 public:
  int32_t count = 0;
  float speed = 1.5f;
  std::string label = "p";
  bool flag = false;
  eng::Vec3 offset;
  eng::Rgba tint;
  eng::Quat turn;
  eng::Ref<eng::SceneObject> target;
  eng::Ref<Probe> peer;
  std::vector<int32_t> numbers;
  std::vector<Inner> inners;
  std::vector<std::string> heard;  // hooks from contact, in order
  bool writeStore = false;         // adds one to store.Ticks every frame
  bool heldE = false;              // the E key as this frame's input saw it
  bool fire3 = false;              // the Fire3 button
  bool mouse1 = false;             // mouse button 1
  float horizontal = 0;            // the Horizontal axis
  eng::Vec3 pointer;               // the mouse position
  // Statics exist once for all probes, so a change made through one is seen through the others.
  static inline int32_t shared = 7;
  static inline std::string sharedName = "start";

  // Copies the input into fields each frame, so a scenario can check what component code saw and
  // not just what was sent.
  void tick() override {
    eng::InputService& in = eng::input();
    heldE = in.getKey("E");
    fire3 = in.getButton("Fire3");
    mouse1 = in.getMouseButton(1);
    horizontal = in.getAxis("Horizontal");
    pointer = in.mousePosition();
    // The count is kept in the store, so every ticking probe with the flag set adds one to the
    // same number.
    if (writeStore) eng::store().setInt("Ticks", eng::store().getInt("Ticks") + 1);
  }
  // The four hooks write to one list, so their order across kinds can be checked too.
  void contactBegan(eng::SceneObject& other) override { heard.push_back("contact " + other.name()); }
  void zoneEntered(eng::Collider& c) override { heard.push_back("enter " + c.object().name()); }
  void zoneStayed(eng::Collider& c) override { heard.push_back("stay " + c.object().name()); }
  void zoneExited(eng::Collider& c) override { heard.push_back("exit " + c.object().name()); }

  void Add(int32_t n) { count += n; }
  void SetLabel(std::string s) { label = std::move(s); }
  void Ping() { eng::logInfo("ping " + label); }
  void Load(std::string scene) { eng::engine().loadScene(scene); }
  // The call is named by text, so renaming Ping means changing it here as well.
  void Later(float delay) { scheduleCall("Ping", delay); }
  // Removes the whole object, along with its other components and not just this probe.
  void Vanish() { eng::remove(object()); }
  float Half(float x) const { return x / 2; }
  // Plays the first audio source found; in a scene without one, such as Second, nothing happens.
  void Beep() {
    if (auto* s = eng::engine().findComponent<eng::AudioSource>()) s->play();
  }
  void Open(std::string address) { eng::openUrl(address); }
  void Jump() {
    // As with Beep, a scene without an animator leaves this without effect.
    if (auto* a = eng::engine().findComponent<eng::Animator>()) {
      a->setTrigger("Jump");
      a->setFloat("Speed", 2.5f);
    }
  }
  // Sets 0 and not the start value 7, so a test can tell this call from a fresh start.
  static void ResetShared() { shared = 0; }

  static void bind(eng::ClassBinder<Probe>& b) {
    b.field("count", &Probe::count)
        .field("speed", &Probe::speed)
        .field("label", &Probe::label)
        .field("flag", &Probe::flag)
        .field("offset", &Probe::offset)
        .field("tint", &Probe::tint)
        .field("turn", &Probe::turn)
        .field("target", &Probe::target)
        .field("peer", &Probe::peer)
        .field("numbers", &Probe::numbers)
        .field("inners", &Probe::inners)
        .field("heard", &Probe::heard)
        .field("writeStore", &Probe::writeStore)
        .field("heldE", &Probe::heldE)
        .field("fire3", &Probe::fire3)
        .field("mouse1", &Probe::mouse1)
        .field("horizontal", &Probe::horizontal)
        .field("pointer", &Probe::pointer)
        .privateField("secret", &Probe::secret_)
        .staticField("shared", &Probe::shared)
        .staticField("sharedName", &Probe::sharedName)
        .op("Add", &Probe::Add)
        .op("SetLabel", &Probe::SetLabel)
        .op("Ping", &Probe::Ping)
        .op("Load", &Probe::Load)
        .op("Later", &Probe::Later)
        .op("Vanish", &Probe::Vanish)
        .op("Half", &Probe::Half)
        .op("Beep", &Probe::Beep)
        .op("Open", &Probe::Open)
        .op("Jump", &Probe::Jump)
        .staticOp("ResetShared", &Probe::ResetShared);
  }

 private:
  // Bound as a private field under the name "secret", which lets tests see how such a field is
  // treated.
  int32_t secret_ = 42;
};

// Each FixtureScenes calls this; the flag lets only the first call in the process register
// anything.
inline void registerFixtureClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  game::registerModules();
  eng::classes().add<Probe>("Probe");
}

// Main: Root (tag Boss, Probe "root") with Child (Probe "child") and an
// inactive Hidden (Probe "hidden"); "Other Thing" (tag Enemy) with a button
// bound to "Probe Ping" and its label; a Title label; a Speaker with an
// audio source, an animator, a renderer and a light. Second: one Probe.
inline const char* kMainScene = R"({"objects": [
  {"name": "Root", "tag": "Boss", "position": [1, 2, 3],
   "components": [{"class": "Probe", "label": "root", "numbers": [1, 2, 3], "inners": [{"a": 5, "b": 6}],
                   "target": "Root/Child", "peer": "Root/Child"},
                  {"class": "SphereCollider"}, {"class": "BoxCollider", "isTrigger": true}],
   "children": [
     {"name": "Child", "position": [0, 1, 0], "components": [{"class": "Probe", "label": "child"}]},
     {"name": "Hidden", "active": false, "components": [{"class": "Probe", "label": "hidden"}]}]},
  {"name": "Other Thing", "tag": "Enemy", "layer": "UI",
   "components": [{"class": "Image"}, {"class": "Button", "bindings": ["Probe Ping"]}],
   "children": [{"name": "Label", "components": [{"class": "Text", "text": "Go"}]}]},
  {"name": "Title", "components": [{"class": "Text", "text": "Hello"}, {"class": "Probe", "label": "title"},
                                   {"class": "SphereCollider"}]},
  {"name": "Speaker", "components": [{"class": "AudioSource", "clip": "Horn", "playOnAwake": false},
                                     {"class": "Animator"}, {"class": "Renderer", "sharedMaterial": "PlayerCar"},
                                     {"class": "Light", "intensity": 2}]}
]})";
inline const char* kSecondScene =
    R"({"objects": [{"name": "Lone", "components": [{"class": "Probe", "label": "second"}]}]})";

// A scratch folder, removed with the object.
class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "game_app_test_XXXXXX").string();
    // mkdtemp writes the chosen name over the six X characters, so it needs the string's own
    // buffer. A failure leaves the path empty.
    path_ = mkdtemp(tmpl.data()) ? tmpl : std::string();
  }
  ~TempDir() {
    // The error code keeps remove_all from throwing out of the destructor; an empty path means
    // that there is nothing to remove.
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  std::string write(const std::string& name, const std::string& text) const {
    std::string p = path_ + "/" + name;
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is returned. Binary mode writes the text unchanged.
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }

 private:
  std::string path_;
};

// A scene folder holding Main and Second.
class FixtureScenes {
 public:
  FixtureScenes() {
    // The classes must be known before a session loads scenes that name Probe.
    registerFixtureClasses();
    dir_.write("build.json", R"({"scenes": ["Main", "Second"]})");
    dir_.write("Main.json", kMainScene);
    dir_.write("Second.json", kSecondScene);
  }
  const std::string& folder() const { return dir_.path(); }
  const TempDir& dir() const { return dir_; }
  // Builds new options on each call, so a test can change its copy without affecting the next.
  app::SessionOptions options() const {
    app::SessionOptions o;
    o.sceneFolder = dir_.path();
    return o;
  }

 private:
  TempDir dir_;
};

struct Outcome {
  bool ok;
  std::string out;
};

// Runs a scenario given as text, named "t.scn" in messages.
inline Outcome runScript(const std::string& script, const app::SessionOptions& options) {
  // Collects what the run prints, so a test can check the text whether or not the run succeeded.
  std::ostringstream out;
  bool ok = app::runScenarioText(script, "t.scn", options, out);
  return {ok, out.str()};
}

}  // namespace app_test
