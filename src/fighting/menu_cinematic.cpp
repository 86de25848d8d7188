#include "fighting/menu_cinematic.h"

#include "engine/core/random.h"
#include "engine/render/renderer.h"

namespace {

// A template copied at its own position and rotation; unset when there is
// no template or it could not be built (the engine logs why).
eng::Ref<eng::SceneObject> spawnAtOwnPlace(const std::shared_ptr<const eng::ObjectTemplate>& t) {
  if (!t) return {};
  return eng::engine().spawn(*t);
}

// The main texture of the first mesh drawn on `o` or below it.
void setSkin(const eng::Ref<eng::SceneObject>& o, const std::vector<std::shared_ptr<const eng::Texture>>& skins,
             int32_t index) {
  if (!o || index < 0 || static_cast<size_t>(index) >= skins.size() || !skins[static_cast<size_t>(index)]) return;
  if (eng::Renderer* r = o->getComponentInChildren<eng::Renderer>(true))
    r->material().textures["_MainTex"] = skins[static_cast<size_t>(index)]->name;
}

// The object or one of its parents is being removed.
bool goingAway(const eng::SceneObject& o) {
  for (const eng::SceneObject* p = &o; p; p = p->parent())
    if (p->removalPending()) return true;
  return false;
}

}  // namespace

void mainmenu::enabled() {
  // An empty list draws 0 and creates no backdrop.
  const int i = eng::random().range(0, static_cast<int>(terrains.size()));
  terrains_instance = static_cast<size_t>(i) < terrains.size() ? spawnAtOwnPlace(terrains[static_cast<size_t>(i)])
                                                               : eng::Ref<eng::SceneObject>();
  camfollownum = 0;
  wait = 0;
  enable = true;
  timeline_instance = spawnAtOwnPlace(timeline);
  if (gamecamera_instance) eng::remove(*gamecamera_instance);
}

void mainmenu::disabled() {
  enable = false;
  // A menu that is itself being removed (its scene unloading, the app
  // closing) hands over to no game camera: one made now would outlive it.
  if (!goingAway(object())) gamecamera_instance = spawnAtOwnPlace(gamecamera);
  if (timeline_instance) {
    eng::remove(*timeline_instance);
    if (terrains_instance) eng::remove(*terrains_instance);
  }
}

eng::TimedRoutine mainmenu::WaitAndPrint() {
  co_await eng::waitSeconds(7.0f);
  eng::logInfo("chalii");
  wait = 0;
}

void mainmenu::bind(eng::ClassBinder<mainmenu>& b) {
  b.field("gamecamera", &mainmenu::gamecamera)
      .field("gamecamera_instance", &mainmenu::gamecamera_instance)
      .field("timeline", &mainmenu::timeline)
      .field("timeline_instance", &mainmenu::timeline_instance)
      .field("terrains", &mainmenu::terrains)
      .field("terrains_instance", &mainmenu::terrains_instance)
      .field("enable", &mainmenu::enable)
      .field("camfollownum", &mainmenu::camfollownum)
      .field("wait", &mainmenu::wait)
      .privateField("defaultdistance", &mainmenu::defaultdistance);
}

void timeline::started() {
  randomnum = eng::random().range(0, 3);
  setSkin(helnichound, helnichoundtexture, randomnum);
  setSkin(wolfhound, wolfhoundtexture, randomnum);
}

void timeline::bind(eng::ClassBinder<timeline>& b) {
  b.field("helnichound", &timeline::helnichound)
      .field("helnichoundtexture", &timeline::helnichoundtexture)
      .privateField("randomnum", &timeline::randomnum)
      .field("wolfhound", &timeline::wolfhound)
      .field("wolfhoundtexture", &timeline::wolfhoundtexture);
}

void clrscript::tick() {
  // A step per frame, not per second, as the decoration has always turned.
  object().rotate({0, 0, 0.1f});
}

void clrscript::bind(eng::ClassBinder<clrscript>&) {}

void mainmenucamera::bind(eng::ClassBinder<mainmenucamera>&) {}
