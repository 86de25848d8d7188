#include "engine/ui/ui_service.h"

#include <algorithm>

namespace eng {

namespace {

// Hooks may add or remove components, so the list is taken first and each
// one looked up again before its call.
template <class F>
void eachLiveComponent(SceneObject& o, F&& call) {
  std::vector<Ref<Component>> comps;
  for (size_t i = 0; i < o.componentCount(); ++i) comps.emplace_back(o.componentAt(i));
  for (auto& r : comps)
    if (Component* c = r.get(); c && c->isActiveAndEnabled()) call(*c);
}

}  // namespace

bool UiService::pointerEnter(SceneObject& o) {
  std::erase_if(hovered_, [](const Ref<SceneObject>& r) { return !r; });
  if (!o.activeInHierarchy() || isPointerOver(o)) return false;
  hovered_.emplace_back(&o);
  eachLiveComponent(o, [](Component& c) { c.uiPointerEntered(); });
  return true;
}

bool UiService::pointerExit(SceneObject& o) {
  auto it = std::find_if(hovered_.begin(), hovered_.end(), [&](const Ref<SceneObject>& r) { return r.get() == &o; });
  if (it == hovered_.end()) return false;
  hovered_.erase(it);
  eachLiveComponent(o, [](Component& c) { c.uiPointerExited(); });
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
