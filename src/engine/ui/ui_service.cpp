/*
 * Keeps the list of objects the pointer is over and tells their components when it enters or
 * leaves. A repeated enter, or an exit without an enter, notifies nobody.
 */
#include "engine/ui/ui_service.h"

#include <algorithm>

#include "engine/scene/live_components.h"

namespace eng {

bool UiService::pointerEnter(SceneObject& o) {
  std::erase_if(hovered_, [](const Ref<SceneObject>& r) { return !r; });
  if (!o.activeInHierarchy() || isPointerOver(o)) return false;
  // Listed before the calls, so a component that asks isPointerOver from its handler gets true.
  hovered_.emplace_back(&o);
  forEachLiveComponent(o, [](Component& c) { c.uiPointerEntered(); });
  return true;
}

bool UiService::pointerExit(SceneObject& o) {
  auto it = std::find_if(hovered_.begin(), hovered_.end(), [&](const Ref<SceneObject>& r) { return r.get() == &o; });
  // Activity is not tested here: an object deactivated under the pointer can still be taken off
  // the list.
  if (it == hovered_.end()) return false;
  hovered_.erase(it);
  forEachLiveComponent(o, [](Component& c) { c.uiPointerExited(); });
  return true;
}

bool UiService::isPointerOver(const SceneObject& o) const {
  return std::any_of(hovered_.begin(), hovered_.end(), [&](const Ref<SceneObject>& r) { return r.get() == &o; });
}

UiService& installUi(Engine& e) {
  if (UiService* s = e.service<UiService>()) return *s;
  return e.addService(std::make_unique<UiService>());
}

}  // namespace eng
