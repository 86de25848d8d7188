#pragma once
// The demo's two pressable props: a spawner that drops a random box near its
// emitter, and a clear button that removes every box and shrapnel piece
// (objects tagged "box" and "shrapnel"; the effect containers stay).

#include <vector>

#include "effects/boom_box.h"
#include "engine/engine.h"

class BoxEmitter : public eng::ScriptComponent {
 public:
  std::vector<TemplateRef> boxes;
  eng::Ref<eng::SceneObject> emitter;

  // Spawns one of `boxes` at the emitter + (dx, 0, dz), dx and dz whole
  // numbers in [-4, 4), turned by three whole random degrees.
  void pointerPressed() override;

  static void bind(eng::ClassBinder<BoxEmitter>& b);
};

class ClearScene : public eng::ScriptComponent {
 public:
  void pointerReleased() override { RemoveOldObjects(); }

  static void bind(eng::ClassBinder<ClearScene>& b);

 private:
  void RemoveOldObjects();
};
