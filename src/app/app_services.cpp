// The engine services of this build, added to each new engine, and the
// runner's bridges into them.

#include <cmath>

#include "app/service_bridge.h"
#include "engine/audio/audio.h"
#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/platform/url_opener.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "modules/modules.h"

namespace app {

ServiceBridges& bridges() { return eng::Runtime::current().part<ServiceBridges>(); }

std::string notInBuild(const std::string& what) { return what + " is not available in this build"; }

namespace {

eng::ScriptedInput& scripted() { return eng::input().scripted(); }

void bindInput() {
  InputBridge& in = bridges().input;
  in.key = [](const std::string& name, Press p, std::string& err) {
    if (!eng::keyFromName(name)) return err = "unknown key '" + name + "'", false;
    if (p == Press::Tap) return scripted().tapKey(name);
    return scripted().setKey(name, p == Press::Down);
  };
  in.mouseButton = [](int b, Press p, std::string&) {
    return p == Press::Tap ? scripted().tapMouseButton(b) : scripted().setMouseButton(b, p == Press::Down);
  };
  in.mouseAt = [](float x, float y) { scripted().setMousePosition(eng::Vec3{x, y, 0}); };
  in.mouseOver = [](eng::SceneObject& o, std::string& err) {
    eng::Camera* cam = eng::mainCamera();
    if (!cam) return err = "there is no main camera", false;
    const eng::Vec3 p = cam->worldToScreenPoint(o.position());
    if (p.z <= 0) return err = "it is behind the main camera", false;
    const eng::Vec2 screen = eng::screenSize();
    if (!(p.x >= 0 && p.x < screen.x && p.y >= 0 && p.y < screen.y))
      return err = "it is off the screen, at (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")", false;
    scripted().setMousePosition(eng::Vec3{p.x, p.y, 0});
    return true;
  };
  in.tilt = [](float x, float y, float z) { scripted().setAcceleration(eng::Vec3{x, y, z}); };
  in.axis = [](const std::string& name, float v, std::string& err) {
    if (!eng::axisFromName(name)) return err = "unknown axis '" + name + "'", false;
    return scripted().setAxis(name, v);
  };
  in.button = [](const std::string& name, Press p, std::string& err) {
    if (!eng::buttonFromName(name)) return err = "unknown button '" + name + "'", false;
    if (p == Press::Tap) return scripted().tapButton(name);
    return scripted().setButton(name, p == Press::Down);
  };
  in.releaseAll = [] { scripted().releaseAll(); };

  // The fighting game's combat actions and held direction are named inputs
  // of the engine's input service; its input manager reads them with the
  // keys. With no fighter in the scene they simply go unread.
  CombatInputBridge& combat = bridges().combat;
  combat.action = [](const std::string& action, std::string&) {
    scripted().pressAction(action);
    return true;
  };
  combat.move = [](float x, float y, std::string& err) {
    if (!std::isfinite(x) || !std::isfinite(y)) return err = "the direction must be finite numbers", false;
    scripted().setDirection(eng::Vec2{x, y});
    return true;
  };
}

void bindAudio() {
  AudioBridge& a = bridges().audio;
  a.volume = [] { return eng::audio().volume(); };
  a.setVolume = [](float v) { eng::audio().setVolume(v); };
  a.plays = [] {
    std::vector<std::string> out = bridges().audio.earlier;
    for (const eng::PlayRecord& p : eng::audio().plays()) out.push_back(p.clip);
    return out;
  };
  a.clearPlays = [] {
    bridges().audio.earlier.clear();
    eng::audio().clearPlays();
  };
}

void bindPlatform() {
  PlatformBridge& p = bridges().platform;
  p.openedUrls = [] { return eng::openedUrls(); };
  p.clearUrls = [] { eng::clearOpenedUrls(); };
}

}  // namespace

void installServices(eng::Engine& engine) {
  // Each service joins here as it lands: add it to the engine, then point its
  // bridge entries at it. Entries left empty make the runner report the
  // command as not available.
  game::installModules(engine);
  if (bridges().bound) return;
  bridges().bound = true;
  bindInput();
  bindAudio();
  bindPlatform();
}

}  // namespace app
