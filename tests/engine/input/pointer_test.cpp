// The pointer pass on 3D objects: picking through the main camera, the hook
// order, layers, and presses and releases across frames.

#include "engine/input/pointer_service.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/data/internal/scene_builder.h"
#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/module.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"

using namespace eng;

namespace {

// A function-local static, so the list outlives a single probe and a single test. SetUp and the
// tests have to clear it, or earlier entries would show up in later expectations.
std::vector<std::string>& probeJournal() {
  static std::vector<std::string> j;
  return j;
}

// Writes each hook into the shared journal as "object.hook", so that one list shows the order of
// hooks across different objects as well as within one.
class PointerProbe : public ScriptComponent {
 public:
  void pointerEntered() override { note("entered"); }
  void pointerExited() override { note("exited"); }
  void pointerPressed() override { note("pressed"); }
  void pointerReleased() override { note("released"); }
  void tick() override { note("tick"); }
  static void bind(ClassBinder<PointerProbe>&) {}

 private:
  void note(const char* what) { probeJournal().push_back(object().name() + "." + what); }
};

class PointerTest : public ::testing::Test {
 protected:
  // The probe class is added before a test attaches a probe to an object. The journal and the log
  // are shared between tests and are emptied here; the engine is a member and so is new for each
  // test.
  void SetUp() override {
    registerModule(engineModule());
    classes().add<PointerProbe>();
    engineModule().installServices(e);
    probeJournal().clear();
    log().clear();
    SceneObject& cam = e.createObject("Main Camera");
    cam.setTag("MainCamera");
    camera = &cam.addComponent<Camera>();
  }
  // A unit box with a probe, straight ahead of the camera at distance z.
  SceneObject& target(const std::string& name, float x, float z) {
    SceneObject& o = e.createObject(name);
    o.setPosition({x, 0, z});
    o.addComponent<BoxCollider>();
    o.addComponent<PointerProbe>();
    return o;
  }
  // Goes through the camera's own projection, so the tests hold no pixel coordinates. It only sets
  // the scripted mouse: nothing is picked until the next frame runs, and the object must already
  // be in place.
  void aimAt(const SceneObject& o) {
    Vec3 p = camera->worldToScreenPoint(o.position());
    script().setMousePosition({p.x, p.y, 0});
  }
  ScriptedInput& script() { return input().scripted(); }
  // The journal without tick entries, then cleared.
  std::vector<std::string> hooks() {
    // Reading also drains, so a second call without a frame between returns nothing and each
    // expectation covers just the frames since the last one.
    std::vector<std::string> out;
    for (auto& s : probeJournal())
      if (s.find(".tick") == std::string::npos) out.push_back(s);
    probeJournal().clear();
    return out;
  }

  Engine e;
  Camera* camera = nullptr;
};

using Hooks = std::vector<std::string>;

TEST_F(PointerTest, EnterPressReleaseAndExitFollowThePointerAndTheButton) {
  SceneObject& near = target("near", 0, 5);
  target("far", 0, 9);  // behind "near": never picked
  // The unit box spans x from 2.5 to 3.5, clear of the ray to "near" at x = 0.
  SceneObject& side = target("side", 3, 5);
  aimAt(near);
  e.frame();
  EXPECT_EQ(hooks(), (Hooks{"near.entered"}));
  script().setMouseButton(0, true);
  e.frame();
  e.frame();  // held: no second press
  EXPECT_EQ(hooks(), (Hooks{"near.pressed"}));
  aimAt(side);  // moving off while held: the release still goes to "near"
  e.frame();
  script().setMouseButton(0, false);
  e.frame();
  EXPECT_EQ(hooks(), (Hooks{"near.exited", "side.entered", "near.released"}));
  script().setMousePosition({0, 0, 0});  // bottom-left corner: nothing there
  e.frame();
  EXPECT_EQ(hooks(), (Hooks{"side.exited"}));
}

TEST_F(PointerTest, ThePressReachesTheObjectBeforeItsTickInTheFrameTheButtonGoesDown) {
  SceneObject& box = target("box", 0, 5);
  aimAt(box);
  // Uses up the "entered" hook, so the journal below holds just the press and the tick.
  e.frame();
  probeJournal().clear();
  // One call covers two frames: the button is down in the next frame and up in the one after, with
  // no further input from the test.
  script().tapMouseButton(0);
  e.frame();
  EXPECT_EQ(probeJournal(), (Hooks{"box.pressed", "box.tick"}));
  probeJournal().clear();
  e.frame();
  EXPECT_EQ(probeJournal(), (Hooks{"box.released", "box.tick"}));
}

// Layers the camera does not draw and the "Ignore Raycast" layer are seen
// through, to the object behind.
TEST_F(PointerTest, PicksThroughLayersTheCameraIgnores) {
  for (const char* layer : {"Ignore Raycast", "Water"}) {
    SceneObject& front = target("front", 0, 5);
    SceneObject& back = target("back", 0, 9);
    front.setLayer(layerByName(layer));
    // Clears only the Water bit. In the "Ignore Raycast" round the front box is still drawn, so
    // there it is the layer itself that lets the pointer through.
    camera->cullingMask = ~(1 << layerByName("Water"));
    aimAt(front);
    e.frame();
    EXPECT_EQ(hooks(), (Hooks{"back.entered"})) << layer;
    // Both boxes go before the next round, which reuses their names and places; the frame and the
    // drain keep leftover hooks out of its expectation.
    remove(front);
    remove(back);
    e.frame();
    hooks();
  }
}

TEST_F(PointerTest, ARemovedOrSwitchedOffObjectGetsNoHooks) {
  SceneObject& box = target("box", 0, 5);
  aimAt(box);
  // The button is already down when the pointer first arrives, so one frame gives both hooks,
  // entering first.
  script().setMouseButton(0, true);
  e.frame();
  EXPECT_EQ(hooks(), (Hooks{"box.entered", "box.pressed"}));
  box.getComponent<PointerProbe>()->setEnabled(false);
  script().setMouseButton(0, false);
  e.frame();
  EXPECT_EQ(hooks(), Hooks{});
  remove(box);
  e.frame();
  e.frame();
  EXPECT_EQ(hooks(), Hooks{});
  // The service must also let go of the removed object, not merely stay silent about it.
  EXPECT_EQ(e.service<PointerService>()->hovered(), nullptr);
}

TEST_F(PointerTest, WithoutAMainCameraThePointerLeavesWhatItWasOver) {
  SceneObject& box = target("box", 0, 5);
  aimAt(box);
  e.frame();
  // Neither the mouse nor the box moves; losing the camera alone has to cause the exit.
  camera->setEnabled(false);
  e.frame();
  EXPECT_EQ(hooks(), (Hooks{"box.entered", "box.exited"}));
}

}  // namespace
