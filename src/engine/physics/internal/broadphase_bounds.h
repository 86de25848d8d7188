#pragma once
// Engine-internal: btDbvtBroadphase::setAabb for a body whose new bounds
// stay inside the broadphase's fattened box (every step of a unit that
// walks), for DynamicsWorld (physics_core.cpp).
//
// Altered from Bullet 3.24's btDbvtBroadphase::setAabb: only its moving
// proxy whose tree leaf already contains the new bounds is done here, with
// the same effects in the same order (the update count, the proxy moved to
// the head of the current stage's list, its bounds); the prediction Bullet
// works out there is used only by a tree update this case never makes.
// Anything else takes Bullet's function. Bullet's notice:
/*
Bullet Continuous Collision Detection and Physics Library
Copyright (c) 2003-2009 Erwin Coumans  http://bulletphysics.org

This software is provided 'as-is', without any express or implied warranty.
In no event will the authors be held liable for any damages arising from the use of this software.
Permission is granted to anyone to use this software for any purpose,
including commercial applications, and to alter it and redistribute it freely,
subject to the following restrictions:

1. The origin of this software must not be misrepresented; you must not claim that you wrote the original software. If
you use this software in a product, an acknowledgment in the product documentation would be appreciated but is not
required.
2. Altered source versions must be plainly marked as such, and must not be misrepresented as being the original
software.
3. This notice may not be removed or altered from any source distribution.
*/
#ifndef GAME_ENGINE_INTERNAL
#error "engine-internal header: game code includes the public headers of this folder"
#endif

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

namespace eng::detail::broadphase_bounds {

// btDbvtBroadphase.cpp's list helpers.
inline void listAppend(btDbvtProxy* item, btDbvtProxy*& list) {
  item->links[0] = nullptr;
  item->links[1] = list;
  if (list) list->links[0] = item;
  list = item;
}

inline void listRemove(btDbvtProxy* item, btDbvtProxy*& list) {
  if (item->links[0])
    item->links[0]->links[1] = item->links[1];
  else
    list = item->links[1];
  if (item->links[1]) item->links[1]->links[0] = item->links[0];
}

// bp.setAabb(proxy, aabbMin, aabbMax, dispatcher), `bp` being exactly a
// btDbvtBroadphase.
inline void setAabb(btDbvtBroadphase& bp, btBroadphaseProxy* absproxy, const btVector3& aabbMin,
                    const btVector3& aabbMax, btDispatcher* dispatcher) {
  auto* proxy = static_cast<btDbvtProxy*>(absproxy);
  ATTRIBUTE_ALIGNED16(btDbvtVolume)
  aabb = btDbvtVolume::FromMM(aabbMin, aabbMax);
  if (proxy->stage == btDbvtBroadphase::STAGECOUNT || !Intersect(proxy->leaf->volume, aabb) ||
      !proxy->leaf->volume.Contain(aabb)) {
    bp.setAabb(absproxy, aabbMin, aabbMax, dispatcher);
    return;
  }
  // Moving, and btDbvt::update leaves the leaf as it is: nothing to collide.
  ++bp.m_updates_call;
  listRemove(proxy, bp.m_stageRoots[proxy->stage]);
  proxy->m_aabbMin = aabbMin;
  proxy->m_aabbMax = aabbMax;
  proxy->stage = bp.m_stageCurrent;
  listAppend(proxy, bp.m_stageRoots[bp.m_stageCurrent]);
}

}  // namespace eng::detail::broadphase_bounds
