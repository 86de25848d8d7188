#pragma once
// The UI service: which UI elements the pointer is over. The input layer (or
// a test) reports the pointer moving onto and off an element; the element's
// active, enabled components get `uiPointerEntered` / `uiPointerExited`.

#include <vector>

#include "engine/engine.h"

namespace eng {

class UiService : public EngineService {
 public:
  // The pointer moved onto `o`. Nothing happens (false) when `o` is inactive
  // in the hierarchy or the pointer is already over it.
  bool pointerEnter(SceneObject& o);
  // The pointer left `o`. Nothing happens (false) when it was not over it.
  bool pointerExit(SceneObject& o);
  bool isPointerOver(const SceneObject& o) const;

  void reset() override { hovered_.clear(); }

 private:
  std::vector<Ref<SceneObject>> hovered_;
};

// Adds the UI service to `e` (once) and returns it.
UiService& installUi(Engine& e);

}  // namespace eng
