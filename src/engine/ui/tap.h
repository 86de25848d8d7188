#pragma once
// The one rule for a tap on a UI button, used by the scenario runner's
// `press`, the terminal and the window alike: the tap reaches the button
// only if its object is active in the hierarchy, the button is enabled and
// interactable, and no active blocking widget is drawn after it.
//
// Widgets are drawn in scene order, depth first, so a dialog's children are
// drawn after (over) its backdrop and everything before the backdrop lies
// under it. A blocking widget is an enabled `Image` with `blocksTaps` set
// whose object is active in the hierarchy; it covers the whole screen.

#include <string>

#include "engine/engine.h"

namespace eng {

class Button;

enum class TapOutcome { Pressed, NoButton, Hidden, Disabled, NotInteractable, Blocked };

struct TapResult {
  TapOutcome outcome = TapOutcome::NoButton;
  // The blocking widget's object when `outcome` is Blocked.
  Ref<SceneObject> blocker;
  // Why nothing happened, for a person: "hidden", "disabled",
  // "not interactable", "blocked by Canvas/UnlockDialog", "no button"; ""
  // when pressed.
  std::string reason() const;
};

// What a tap on `o` would do, without doing it.
TapResult tapOutcome(SceneObject& o);
// Taps `o`: presses its button when the rule lets the tap through.
TapResult tap(SceneObject& o);
// The first active blocking widget drawn after `o` (not below `o` itself),
// or null.
SceneObject* tapBlocker(const SceneObject& o);

}  // namespace eng
