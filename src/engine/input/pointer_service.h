#pragma once
// The pointer on 3D objects. Once per frame, in the pointer pass (after the
// fixed steps, before `tick`), the ray from the main camera through the mouse
// position picks the first collider it hits: on the layers the camera draws,
// without the "Ignore Raycast" layer, triggers included, up to the camera's
// far clip (the picking ray cast of the physics service). The active and
// enabled components of that collider's object then get:
//   - `pointerExited` on the object the pointer was over, then
//     `pointerEntered` on the new one, when the picked object changes;
//   - `pointerPressed` in the frame mouse button 0 goes down over it;
//   - `pointerReleased` in the frame the button comes up, on the object that
//     was pressed, wherever the pointer is by then.
// Without a main camera or physics nothing is picked: the pointer leaves the
// object it was over. A removed object simply drops out (no hook).

#include "engine/engine.h"

namespace eng {

class PointerService : public EngineService {
 public:
  // The object under the pointer as of the last pointer pass (null: none).
  SceneObject* hovered() const { return hovered_.get(); }
  // The object pressed and not yet released (null: none).
  SceneObject* pressed() const { return pressed_.get(); }

  void pointerPhase() override;
  void reset() override;

 private:
  SceneObject* pick() const;

  Ref<SceneObject> hovered_;
  Ref<SceneObject> pressed_;
};

// Adds the pointer service to `e` (once) and returns it.
PointerService& installPointer(Engine& e);

}  // namespace eng
