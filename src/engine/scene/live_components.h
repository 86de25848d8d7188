#pragma once
// Calling one hook on the components of one object, the way every service
// reports to objects: the list is taken first (hooks may add or remove
// components), each component is looked up again before its call, and only
// active and enabled ones hear it.

#include <cstdint>
#include <vector>

#include "engine/reflect/class_info.h"
#include "engine/scene/scene_object.h"

namespace eng {

// `hook` (a HookBits mask, 0 for any) limits the call to classes that
// override one of those hooks.
template <class F>
void forEachLiveComponent(SceneObject& o, F&& call, uint32_t hook = 0) {
  std::vector<Ref<Component>> comps;
  for (size_t i = 0; i < o.componentCount(); ++i)
    if (hook == 0 || (o.componentAt(i)->classInfo().hooks & hook)) comps.emplace_back(o.componentAt(i));
  for (auto& r : comps)
    if (Component* c = r.get(); c && c->isActiveAndEnabled()) call(*c);
}

}  // namespace eng
