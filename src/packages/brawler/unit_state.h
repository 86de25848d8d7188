#pragma once
// The state of one fighting unit, set and read by its movement, combat and
// AI components.

#include "engine/reflect/class_info.h"
#include "engine/scene/component.h"
#include "packages/brawler/types.h"

namespace brawler {

class UnitState : public eng::ScriptComponent {
 public:
  UNITSTATE currentState = UNITSTATE::IDLE;
  void SetState(UNITSTATE state) { currentState = state; }

  static void bind(eng::ClassBinder<UnitState>& b) {
    b.field("currentState", &UnitState::currentState).op("SetState", &UnitState::SetState);
  }
};

}  // namespace brawler
