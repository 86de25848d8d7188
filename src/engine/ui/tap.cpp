/*
 * Decides what a tap on an object does and carries it out. The button's own state is tested first,
 * and the scene is searched for a blocker only when that passes. The search follows the order of
 * forEachObject and relies on it being the draw order.
 */
#include "engine/ui/tap.h"

#include "engine/ui/button.h"
#include "engine/ui/image.h"

namespace eng {

namespace {

// Starts at the parent, so an object does not count as below itself.
bool isBelow(const SceneObject& o, const SceneObject& ancestor) {
  for (const SceneObject* p = o.parent(); p; p = p->parent())
    if (p == &ancestor) return true;
  return false;
}

bool blocks(const SceneObject& o) {
  if (!o.activeInHierarchy()) return false;
  for (size_t i = 0; i < o.componentCount(); ++i) {
    const auto* img = dynamic_cast<const Image*>(o.componentAt(i));
    if (img && img->blocksTaps && img->isEnabled()) return true;
  }
  return false;
}

}  // namespace

std::string TapResult::reason() const {
  switch (outcome) {
    case TapOutcome::Pressed:
      return "";
    case TapOutcome::NoButton:
      return "no button";
    case TapOutcome::Hidden:
      return "hidden";
    case TapOutcome::Disabled:
      return "disabled";
    case TapOutcome::NotInteractable:
      return "not interactable";
    case TapOutcome::Blocked:
      // The blocker may be gone by the time the text is asked for; a null Ref then gives the
      // general word.
      return "blocked by " + (blocker ? blocker->path() : std::string("a dialog"));
  }
  return "";
}

SceneObject* tapBlocker(const SceneObject& o) {
  SceneObject* found = nullptr;
  bool after = false;
  engine().forEachObject([&](SceneObject& x) {
    if (found) return;
    if (&x == &o) {
      after = true;
      return;
    }
    // Objects below the button are drawn after it too, but are part of it, so a blocking image
    // among them must not stop its own tap.
    if (after && !isBelow(x, o) && blocks(x)) found = &x;
  });
  return found;
}

TapResult tapOutcome(SceneObject& o) {
  TapResult r;
  Button* b = o.getComponent<Button>();
  if (!b) return r;
  // The first failing test names the outcome: a button both hidden and disabled reads as Hidden.
  if (!o.activeInHierarchy())
    r.outcome = TapOutcome::Hidden;
  else if (!b->isEnabled())
    r.outcome = TapOutcome::Disabled;
  else if (!b->interactable)
    r.outcome = TapOutcome::NotInteractable;
  else if (SceneObject* blocker = tapBlocker(o)) {
    r.outcome = TapOutcome::Blocked;
    r.blocker = Ref<SceneObject>(blocker);
  } else
    r.outcome = TapOutcome::Pressed;
  return r;
}

TapResult tap(SceneObject& o) {
  TapResult r = tapOutcome(o);
  if (r.outcome == TapOutcome::Pressed) o.getComponent<Button>()->press();
  return r;
}

}  // namespace eng
