/*
 * Runs small scenes in a live engine and checks what the renderer, the particle systems and the
 * cameras make of them. A test builds objects, steps the engine with frame() or runFrames(), and
 * compares the outcome with exact values. Script components report into one process-wide journal
 * of strings, so the order of events is checked along with their content. The journal and the log
 * outlive a single test, which is why the fixture empties both before a test starts and why longer
 * tests clear the journal between steps.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/data/internal/scene_builder.h"
#include "engine/engine.h"
#include "engine/module.h"
#include "engine/render/render.h"

using namespace eng;
using V = std::vector<std::string>;

namespace {

V& renderJournal() {
  static V j;
  return j;
}

// Writes the render reports it gets into the journal under its label.
struct Watcher : ScriptComponent {
  std::string label = "w";
  void becameVisible() override { renderJournal().push_back(label + ".visible"); }
  void becameInvisible() override { renderJournal().push_back(label + ".invisible"); }
  static void bind(ClassBinder<Watcher>& b) { b.field("label", &Watcher::label); }
};

// An image effect that draws through its own material.
struct Tint : ScriptComponent {
  std::string label = "fx";
  // Held by value, so each effect can be given a different name and recognised later in the record
  // of blits.
  Material material;
  // The texture names go into the journal before the blit, so the way effects are chained can be
  // read as text, such as "first CameraImage->EffectBuffer0".
  void postProcess(RenderTexture& source, RenderTexture& destination) override {
    renderJournal().push_back(label + " " + source.name() + "->" + destination.name());
    blit(source, destination, material);
  }
  static void bind(ClassBinder<Tint>& b) { b.field("label", &Tint::label); }
};

class Render : public ::testing::Test {
 protected:
  void SetUp() override {
    // SetUp runs once per test, so these registrations are repeated within one process.
    eng::registerModule(eng::engineModule());
    renderJournal().clear();
    classes().add<Watcher, Tint>();
    // Comes last, so that nothing registration may have written counts in a test that checks the
    // number of log lines.
    log().clear();
  }
  // Returns the object, not the Camera, because tests turn, tag and deactivate it. With tagged set
  // to false the camera still renders but cannot become the main camera.
  SceneObject& camera(const std::string& name, Vec3 at, bool tagged = true) {
    SceneObject& o = e.createObject(name);
    o.setPosition(at);
    if (tagged) o.setTag("MainCamera");
    o.addComponent<Camera>();
    return o;
  }
  // Renderer and Watcher sit on the same object, so the watcher hears about that renderer. The
  // label is also the object's name.
  Watcher& watched(const std::string& label, Vec3 at) {
    SceneObject& o = e.createObject(label);
    o.setPosition(at);
    o.addComponent<Renderer>();
    Watcher& w = o.addComponent<Watcher>();
    w.label = label;
    return w;
  }
  // Must be declared before rs: members are initialised in order of declaration, and installRender
  // needs a finished engine.
  Engine e;
  RenderService& rs = installRender(e);
};

// Two renderers start from one shared material. Every write through a has to stay with a,
// whichever way it is made.
TEST_F(Render, RenderersOwnTheirMaterialCopies) {
  auto paint = std::make_shared<Material>();
  paint->name = "RenderTestPaint";
  paint->colors["_Color"] = Rgba::red();
  paint->floats["_Glossiness"] = 0.5f;
  // Added before the scene is built, because the scene text refers to the material by its name.
  resources().add(std::shared_ptr<const Material>(paint));
  BuiltScene s = SceneBuilder::buildSceneText(R"({"objects": [
    {"name": "A", "components": [{"class": "Renderer", "sharedMaterial": "RenderTestPaint"}]},
    {"name": "B", "components": [{"class": "Renderer", "sharedMaterial": "RenderTestPaint"}]}]})",
                                              "render.json");
  ASSERT_EQ(s.error, "");
  e.adoptRoots(std::move(s.roots));
  Renderer& a = *e.find("A")->getComponent<Renderer>();
  Renderer& b = *e.find("B")->getComponent<Renderer>();
  // The same pointer, not an equal copy: reading a colour afterwards still gives the resource's
  // own red.
  ASSERT_EQ(a.sharedMaterial().get(), paint.get());
  EXPECT_EQ(a.color(), Rgba::red());

  // Covers the different ways to write: the colour, float and texture offset setters, then the
  // mutable material itself.
  a.setColor(Rgba::blue());
  a.setFloat("_Glossiness", 0.9f);
  a.setTextureOffset("_MainTex", {0.25f, 0});
  a.material().textures["_MainTex"] = "Stripes";
  EXPECT_EQ(a.getColor("_Color"), Rgba::blue());
  EXPECT_EQ(a.getFloat("_Glossiness"), 0.9f);
  EXPECT_EQ(a.getTextureOffset("_MainTex"), Vec2(0.25f, 0));
  EXPECT_EQ(b.color(), Rgba::red()) << "the other renderer keeps its own copy";
  EXPECT_EQ(b.getFloat("_Glossiness"), 0.5f);
  EXPECT_EQ(b.getTextureOffset("_MainTex"), Vec2());
  EXPECT_TRUE(b.material().textures.empty());
  EXPECT_EQ(paint->colors.at("_Color"), Rgba::red()) << "the resource is untouched";

  std::string err;
  // Sets the colour by name through the class table instead of the setter. It has to land in b's
  // own copy too, and a must stay blue.
  ASSERT_TRUE(
      classes().find("Renderer")->field("color")->write(static_cast<Component*>(&b), Value(Rgba::green()), err));
  EXPECT_EQ(b.color(), Rgba::green());
  EXPECT_EQ(a.color(), Rgba::blue());

  // a was blue with a glossiness of 0.9. Assigning the shared material again drops those changes,
  // even though it is the material a started from.
  a.setSharedMaterial(resources().material("RenderTestPaint"));
  EXPECT_EQ(a.color(), Rgba::red()) << "setting the shared material starts a fresh copy";
  // A name the material lacks reads as white or 0 and is not an error.
  EXPECT_EQ(a.getColor("_Missing"), Rgba::white());
  EXPECT_EQ(a.getFloat("_Missing"), 0.0f);
}

// A frame lasts 1/60 s at time scale 1, so frame counts stand for seconds: 59 frames fall just
// short of the 1 s duration and the 60th reaches it.
TEST_F(Render, ParticleSystemsStopByThemselvesInScaledTime) {
  SceneObject& o = e.createObject("Sparks");
  ParticleSystem& once = o.addComponent<ParticleSystem>();
  once.loop = false;
  once.duration = 1;
  ParticleSystem& looping = o.addComponent<ParticleSystem>();
  looping.duration = 0.5f;
  EXPECT_TRUE(once.isPlaying()) << "plays on awake";

  e.runFrames(59);
  EXPECT_TRUE(once.isPlaying());
  EXPECT_NEAR(once.time(), 59 / 60.0f, 1e-4f);
  e.frame();
  EXPECT_FALSE(once.isPlaying()) << "stops once its duration has passed";
  EXPECT_TRUE(once.isStopped());
  EXPECT_TRUE(looping.isPlaying());
  // 60 frames are 1 s, exactly two cycles of 0.5 s, so the looping system is back at the start.
  EXPECT_NEAR(looping.time(), 0, 1e-4f) << "a loop starts its next cycle";

  // Playing after a stop begins again at 0. The checks below depend on it, since a full second of
  // scaled time has to pass before the next stop.
  once.play();
  e.time().setTimeScale(0);
  e.runFrames(120);
  EXPECT_TRUE(once.isPlaying()) << "a time scale of 0 holds it";
  // Each frame now adds 2/60 s: 29 frames make about 0.97 s and the 30th makes 1 s.
  e.time().setTimeScale(2);
  e.runFrames(29);
  EXPECT_TRUE(once.isPlaying());
  e.frame();
  EXPECT_TRUE(once.isStopped()) << "scaled time: 30 frames at double speed";

  e.time().setTimeScale(1);
  once.play();
  e.runFrames(30);
  // Half a second has been played. The 300 frames that follow, 5 s in all, must not add to it.
  once.pause();
  e.runFrames(300);
  EXPECT_TRUE(once.isPaused());
  EXPECT_FALSE(once.isStopped());
  once.play();
  EXPECT_NEAR(once.time(), 0.5f, 1e-4f) << "resumes where it was paused";

  o.setActive(false);
  EXPECT_TRUE(looping.isStopped()) << "deactivation stops it";
  looping.play();
  EXPECT_TRUE(looping.isStopped()) << "an inactive system does not play";
  // Both systems sit on the same object, so playOnAwake alone decides which one starts when it
  // becomes active again.
  looping.playOnAwake = false;
  o.setActive(true);
  EXPECT_TRUE(looping.isStopped());
  EXPECT_TRUE(once.isPlaying()) << "playOnAwake plays again at reactivation";
}

// The camera looks along +z at its start. Of the three objects only the box is in view: one is
// behind the camera and one is too far off.
TEST_F(Render, VisibilityFollowsCamerasMasksAndSwitches) {
  SceneObject& cam = camera("Cam", {0, 0, 0});
  Watcher& box = watched("box", {0, 0, 10});
  watched("behind", {0, 0, -10});
  watched("far", {0, 0, 2000});
  e.frame();
  // Reports mark a change, so objects that start out of view send nothing.
  EXPECT_EQ(renderJournal(), V{"box.visible"});
  EXPECT_TRUE(box.object().getComponent<Renderer>()->isVisible());

  struct Step {
    const char* what;
    std::function<void()> act;
    V want;
  };
  Camera& c = *cam.getComponent<Camera>();
  Renderer& r = *box.object().getComponent<Renderer>();
  // The steps build on each other and cannot be reordered: a report is expected only where the
  // state differs from the one the step before left. Deactivating the box gives no report, yet it
  // is reported visible again on its return, so its old state does not survive the pause.
  const Step steps[] = {
      {"nothing changed", [] {}, {}},
      {"camera turns away",
       [&] {
         cam.setEulerAngles({0, 180, 0});
       },
       {"box.invisible", "behind.visible"}},
      {"camera turns back",
       [&] {
         cam.setEulerAngles({0, 0, 0});
       },
       {"behind.invisible", "box.visible"}},
      {"box just inside the left edge",
       [&] {
         // At distance 10 half the view is 10 * tan(30°) * 16/9, about 10.26 wide. The centre is
         // put at about -10.66, outside the edge, and the box still counts as visible because its
         // extent reaches into the view.
         box.object().setPosition({-10 * std::tan(30 * mathf::kDeg2Rad) * (16.0f / 9) - 0.4f, 0, 10});
       },
       {}},
      {"narrower field of view", [&] { c.fieldOfView = 30; }, {"box.invisible"}},
      {"wider again", [&] { c.fieldOfView = 60; }, {"box.visible"}},
      {"box past the left edge",
       [&] {
         box.object().setPosition({-20, 0, 10});
       },
       {"box.invisible"}},
      {"moved back",
       [&] {
         box.object().setPosition({0, 0, 10});
       },
       {"box.visible"}},
      {"mask without its layer", [&] { box.object().setLayer(8), c.cullingMask = ~(1 << 8); }, {"box.invisible"}},
      {"mask with it", [&] { c.cullingMask = 1 << 8; }, {"box.visible"}},
      {"camera disabled", [&] { c.setEnabled(false); }, {"box.invisible"}},
      {"second camera sees it",
       [&] {
         // This camera has no tag, so visibility counts cameras other than the main one. The mask
         // -1 has every bit set, which includes layer 8, where the box still is.
         camera("Side", {0, 0, 0}, false).getComponent<Camera>()->cullingMask = -1;
       },
       {"box.visible"}},
      {"renderer disabled", [&] { r.setEnabled(false); }, {"box.invisible"}},
      {"renderer enabled", [&] { r.setEnabled(true); }, {"box.visible"}},
      {"object inactive", [&] { box.object().setActive(false); }, {}},
      {"object active again", [&] { box.object().setActive(true); }, {"box.visible"}},
      {"object removed", [&] { e.remove(box.object()); }, {}},
  };
  for (const Step& s : steps) {
    // Cleared before the action, so that a report sent by the action itself is counted as well as
    // those of the frame.
    renderJournal().clear();
    s.act();
    e.frame();
    EXPECT_EQ(renderJournal(), s.want) << s.what;
  }
  // The box is gone by now, and box and r no longer refer to anything. One more frame would bring
  // out a reference the renderer had kept.
  e.frame();
}

TEST_F(Render, ImageEffectsRunChainedOnTheMainCameraOnlyWhenSupported) {
  SceneObject& cam = camera("Cam", {0, 0, 0});
  Tint& first = cam.addComponent<Tint>();
  first.label = "first";
  first.material.name = "Sepia";
  // Disabled and placed between the other two, so the chain has to close over the gap.
  Tint& off = cam.addComponent<Tint>();
  off.setEnabled(false);
  Tint& second = cam.addComponent<Tint>();
  second.label = "second";
  second.material.name = "Blur";
  camera("Other", {0, 0, 0}, false).addComponent<Tint>().label = "other";

  e.frame();
  // The first effect reads the camera image, the last one writes to the screen, and a buffer
  // carries the picture between them. The effect on the untagged camera leaves no entry.
  EXPECT_EQ(renderJournal(), (V{"first CameraImage->EffectBuffer0", "second EffectBuffer0->Screen"}));
  ASSERT_EQ(rs.blits().size(), 2u);
  EXPECT_EQ(rs.blits()[1].source, "EffectBuffer0");
  EXPECT_EQ(rs.blits()[1].destination, "Screen");
  EXPECT_TRUE(rs.blits()[1].throughMaterial);
  EXPECT_EQ(rs.blits()[1].material.name, "Blur");

  renderJournal().clear();
  rs.setImageEffectsSupported(false);
  e.frame();
  EXPECT_EQ(renderJournal(), V{}) << "unsupported device: no effect runs";
  // The list covers the latest frame only: the two blits from before are gone.
  EXPECT_TRUE(rs.blits().empty());

  rs.setImageEffectsSupported(true);
  second.setEnabled(false);
  rs.setScreenSize(640, 360);
  // Reports the size of its source. With second disabled it is last in the chain, so it reads the
  // buffer first has written, which must have the new screen size.
  struct Size : ScriptComponent {
    void postProcess(RenderTexture& s, RenderTexture& d) override {
      renderJournal().push_back(std::to_string(s.width()) + "x" + std::to_string(s.height()) + "->" + d.name());
    }
    static void bind(ClassBinder<Size>&) {}
  };
  renderJournal().clear();
  classes().add<Size>();
  cam.addComponent<Size>();
  e.frame();
  EXPECT_EQ(renderJournal(), (V{"first CameraImage->EffectBuffer0", "640x360->Screen"}));

  renderJournal().clear();
  cam.setTag("Untagged");
  e.frame();
  EXPECT_EQ(renderJournal(), V{}) << "no main camera, no effects";
}

TEST_F(Render, CameraRaysAndScreenPointsAgree) {
  SceneObject& o = camera("Cam", {1, 2, 3});
  o.setEulerAngles({20, 30, 0});
  Camera& c = *o.getComponent<Camera>();
  EXPECT_EQ(mainCamera(), &c);

  Ray centre = c.screenPointToRay({640, 360});
  EXPECT_NEAR(Vec3::distance(centre.direction, o.forward()), 0, 1e-5f);
  // The ray starts on the near plane, not at the camera's own position.
  EXPECT_NEAR(Vec3::distance(centre.origin, o.position() + o.forward() * c.nearClip), 0, 1e-4f);

  // The top-right corner is fieldOfView/2 up and (by the aspect) sideways.
  o.setEulerAngles({0, 0, 0});
  // Pixel y grows upwards, so (1280, 720) is the top right corner of the default screen.
  Ray corner = c.screenPointToRay({1280, 720});
  const float t = std::tan(30 * mathf::kDeg2Rad);
  EXPECT_NEAR(Vec3::distance(corner.direction, Vec3(t * 16 / 9, t, 1).normalized()), 0, 1e-5f);

  o.setEulerAngles({-15, 200, 5});
  // A round trip through both conversions. The returned z is depth along the view axis, not
  // distance: near a corner 25 units along the ray give only about 16 in depth, so the bound is
  // half of 25.
  for (Vec2 px : {Vec2(0, 0), Vec2(100, 650), Vec2(640, 360), Vec2(1279, 1)}) {
    const Ray ray = c.screenPointToRay(px);
    Vec3 back = c.worldToScreenPoint(ray.origin + ray.direction * 25);
    EXPECT_NEAR(back.x, px.x, 1e-2f);
    EXPECT_NEAR(back.y, px.y, 1e-2f);
    EXPECT_GT(back.z, 25 * 0.5f);
  }
  EXPECT_LT(c.worldToScreenPoint(o.position() - o.forward() * 5).z, 0) << "behind the camera";

  rs.setScreenSize(0, 100);
  EXPECT_EQ(rs.screenWidth(), 1280) << "refused";
  rs.setScreenSize(200, 100);
  EXPECT_NEAR(c.worldToScreenPoint(o.position() + o.forward() * 4).x, 100, 1e-3f);

  c.fieldOfView = 0;
  c.farClip = -1;
  o.setEulerAngles({0, 0, 0});
  EXPECT_NEAR(c.screenPointToRay({200, 100}).direction.y, Vec3(t * 16 / 9, t, 1).normalized().y, 1e-5f)
      << "an unusable field of view falls back to 60";
  // Reads the same unusable settings a second time. The log must still hold one camera report, so
  // it is not repeated on each use.
  c.frustum();
  ASSERT_EQ(log().lines().size(), 2u) << "one refused screen size, one camera report";
  EXPECT_EQ(log().lines()[1].text,
            "Camera Cam: fieldOfView 0 (not in 0..180) farClip -1 (not beyond nearClip); using defaults for those");
}

TEST_F(Render, MainCameraIsTheFirstEnabledTaggedActiveOne) {
  EXPECT_EQ(mainCamera(), nullptr);
  camera("Untagged", {0, 0, 0}, false);
  SceneObject& hidden = camera("Hidden", {0, 0, 0});
  hidden.setActive(false);
  SceneObject& off = camera("Off", {0, 0, 0});
  off.getComponent<Camera>()->setEnabled(false);
  // Each camera so far fails one condition: no tag, inactive object, disabled component.
  EXPECT_EQ(mainCamera(), nullptr);
  SceneObject& on = camera("On", {0, 0, 0});
  EXPECT_EQ(mainCamera(), on.getComponent<Camera>());
  // Hidden was created before On, so it takes over as soon as its object is active.
  hidden.setActive(true);
  EXPECT_EQ(mainCamera(), hidden.getComponent<Camera>());
}

}  // namespace
