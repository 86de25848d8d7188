#pragma once
// The runner's way into the engine services that reflection does not cover:
// input state, audio play records and listener volume, opened web
// addresses, and the fighting framework's combat input. Each entry is empty
// until the part that serves it exists in the build; the runner then fails
// the command with "... is not available in this build" instead of
// pretending. `installServices` adds the services to a new engine and fills
// the entries; `combat` goes to the input service's named actions and
// direction, which the fighting framework's input manager reads.
//
// Main thread only; entries are called between frames.

#include <functional>
#include <string>
#include <vector>

namespace eng {
class Engine;
class SceneObject;
}  // namespace eng

namespace app {

// Down holds, Up releases; Tap is down in the first frame run after it and up
// in the second.
enum class Press { Down, Up, Tap };

struct InputBridge {
  // Seen by the next frame. False with `err` naming a bad key/axis/button name.
  std::function<bool(const std::string& key, Press p, std::string& err)> key;
  std::function<bool(int button, Press p, std::string& err)> mouseButton;
  std::function<void(float x, float y)> mouseAt;
  // The pointer onto the screen point of the object's position through the
  // main camera. False with `err` when there is no main camera or the point
  // is behind it or off the screen.
  std::function<bool(eng::SceneObject& o, std::string& err)> mouseOver;
  // The accelerometer (tilt steering), in g.
  std::function<void(float x, float y, float z)> tilt;
  std::function<bool(const std::string& axis, float value, std::string& err)> axis;
  std::function<bool(const std::string& button, Press p, std::string& err)> button;
  // Lets go of everything (a new app starts with nothing held).
  std::function<void()> releaseAll;
};

struct CombatInputBridge {
  // PUNCH, KICK, JUMP, DEFEND, WEAPONATTACK.
  std::function<bool(const std::string& action, std::string& err)> action;
  std::function<bool(float x, float y, std::string& err)> move;
};

struct AudioBridge {
  std::function<float()> volume;
  std::function<void(float)> setVolume;
  // Clip names of every play so far, in order.
  std::function<std::vector<std::string>()> plays;
  std::function<void()> clearPlays;
  // Plays of earlier runs of the app in this session (before a restart or
  // crash), which `plays` lists first.
  std::vector<std::string> earlier;
};

struct PlatformBridge {
  // Every web address opened so far (the runner never launches a browser).
  std::function<std::vector<std::string>()> openedUrls;
  std::function<void()> clearUrls;
};

struct ServiceBridges {
  InputBridge input;
  CombatInputBridge combat;
  AudioBridge audio;
  PlatformBridge platform;
  bool bound = false;  // the entries point at this runtime's services
};

// The current runtime's bridges (engine/runtime.h).
ServiceBridges& bridges();

// "<what> is not available in this build".
std::string notInBuild(const std::string& what);

// Adds every engine service of the build to a new engine and points the
// bridges at them. Called once per engine, before anything is loaded.
void installServices(eng::Engine& engine);

}  // namespace app
