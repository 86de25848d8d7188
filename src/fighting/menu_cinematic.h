#pragma once
// The cinematic behind the fighting menu. `mainmenu` sits on the menu
// screen: each showing creates a random backdrop and the cinematic set piece
// and removes the game camera; each hiding creates the game camera and
// removes the set piece with its backdrop. `timeline` on the set piece gives
// both hounds the same randomly drawn skin. `clrscript` spins a decoration
// by a fixed step per frame. `mainmenucamera` marks the cinematic's camera.

#include <memory>
#include <vector>

#include "engine/engine.h"
#include "engine/math/vec3.h"

class mainmenu : public eng::ScriptComponent {
 public:
  std::shared_ptr<const eng::ObjectTemplate> gamecamera;
  eng::Ref<eng::SceneObject> gamecamera_instance;
  std::shared_ptr<const eng::ObjectTemplate> timeline;
  eng::Ref<eng::SceneObject> timeline_instance;
  std::vector<std::shared_ptr<const eng::ObjectTemplate>> terrains;
  eng::Ref<eng::SceneObject> terrains_instance;
  bool enable = false;
  int32_t camfollownum = 0;
  int32_t wait = 0;

  void enabled() override;
  void disabled() override;

  // Not started by anything: waits 7 s, logs "chalii" and clears `wait`.
  eng::TimedRoutine WaitAndPrint();

  static void bind(eng::ClassBinder<mainmenu>& b);

 private:
  eng::Vec3 defaultdistance{0, 1, 5};
};

class timeline : public eng::ScriptComponent {
 public:
  eng::Ref<eng::SceneObject> helnichound;
  std::vector<std::shared_ptr<const eng::Texture>> helnichoundtexture;
  eng::Ref<eng::SceneObject> wolfhound;
  std::vector<std::shared_ptr<const eng::Texture>> wolfhoundtexture;

  void started() override;

  static void bind(eng::ClassBinder<timeline>& b);

 private:
  int32_t randomnum = 0;
};

class clrscript : public eng::ScriptComponent {
 public:
  void tick() override;

  static void bind(eng::ClassBinder<clrscript>& b);
};

class mainmenucamera : public eng::ScriptComponent {
 public:
  static void bind(eng::ClassBinder<mainmenucamera>& b);
};
