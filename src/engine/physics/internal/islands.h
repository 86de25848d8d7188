#pragma once
// Engine-internal: Bullet's island pass of a step (build the islands, hand
// each one's bodies and manifolds to the solver), for DynamicsWorld alone.
//
// Altered from Bullet 3.24's btSimulationIslandManager::buildIslands and
// processIslands, btUnionFind::sortIslands and btDiscreteDynamicsWorld's
// InplaceSolverIslandCallback: the same steps in the same order, but the
// two sorts (bodies by island, manifolds by island) remember the order they
// made for a sequence of island ids; while the islands stay as they were
// (nearly every step of a fight) the sorted order is that one again, without
// sorting. Bullet's quick sort moves elements by their keys alone, so the
// same keys in the same places give the same order. A miss sorts with
// Bullet's own quick sort. Bullet's notice:
/*
Bullet Continuous Collision Detection and Physics Library
Copyright (c) 2003-2006 Erwin Coumans  https://bulletphysics.org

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

#include <btBulletDynamicsCommon.h>

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <BulletCollision/CollisionDispatch/btUnionFind.h>

#include <vector>

namespace eng::detail::islands {

// The order Bullet's quick sort gives a sequence of keys, kept for the last
// sequence sorted.
class RememberedSort {
 public:
  // Fills `order` (order[k]: the index of the element that goes to place k)
  // for `keys`.
  const std::vector<int>& orderOf(const std::vector<int>& keys) {
    if (keys == keys_) return order_;
    keys_ = keys;
    scratch_.resize(static_cast<int>(keys.size()));
    for (int i = 0; i < scratch_.size(); ++i) scratch_[i] = {keys[static_cast<size_t>(i)], i};
    scratch_.quickSort(ByKey());
    order_.resize(keys.size());
    for (int i = 0; i < scratch_.size(); ++i) order_[static_cast<size_t>(i)] = scratch_[i].index;
    return order_;
  }

 private:
  struct Keyed {
    int key, index;
  };
  struct ByKey {
    bool operator()(const Keyed& a, const Keyed& b) const { return a.key < b.key; }
  };
  std::vector<int> keys_, order_;
  btAlignedObjectArray<Keyed> scratch_;
};

inline int islandIdOf(const btPersistentManifold* m) {
  const btCollisionObject* rcolObj0 = m->getBody0();
  const btCollisionObject* rcolObj1 = m->getBody1();
  return rcolObj0->getIslandTag() >= 0 ? rcolObj0->getIslandTag() : rcolObj1->getIslandTag();
}

inline int islandIdOf(const btTypedConstraint* c) {
  const btCollisionObject& rcolObj0 = c->getRigidBodyA();
  const btCollisionObject& rcolObj1 = c->getRigidBodyB();
  return rcolObj0.getIslandTag() >= 0 ? rcolObj0.getIslandTag() : rcolObj1.getIslandTag();
}

// btDiscreteDynamicsWorld's InplaceSolverIslandCallback.
struct SolverCallback : btSimulationIslandManager::IslandCallback {
  btContactSolverInfo* m_solverInfo = nullptr;
  btConstraintSolver* m_solver = nullptr;
  btTypedConstraint** m_sortedConstraints = nullptr;
  int m_numConstraints = 0;
  btIDebugDraw* m_debugDrawer = nullptr;
  btDispatcher* m_dispatcher = nullptr;
  btAlignedObjectArray<btCollisionObject*> m_bodies;
  btAlignedObjectArray<btPersistentManifold*> m_manifolds;
  btAlignedObjectArray<btTypedConstraint*> m_constraints;

  void setup(btConstraintSolver* solver, btDispatcher* dispatcher, btContactSolverInfo* solverInfo,
             btTypedConstraint** sortedConstraints, int numConstraints, btIDebugDraw* debugDrawer) {
    m_solver = solver;
    m_dispatcher = dispatcher;
    m_solverInfo = solverInfo;
    m_sortedConstraints = sortedConstraints;
    m_numConstraints = numConstraints;
    m_debugDrawer = debugDrawer;
    m_bodies.resize(0);
    m_manifolds.resize(0);
    m_constraints.resize(0);
  }

  void processIsland(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds, int numManifolds,
                     int islandId) override {
    if (islandId < 0) {
      m_solver->solveGroup(bodies, numBodies, manifolds, numManifolds, &m_sortedConstraints[0], m_numConstraints,
                           *m_solverInfo, m_debugDrawer, m_dispatcher);
      return;
    }
    btTypedConstraint** startConstraint = nullptr;
    int numCurConstraints = 0;
    int i;
    for (i = 0; i < m_numConstraints; i++) {
      if (islandIdOf(m_sortedConstraints[i]) == islandId) {
        startConstraint = &m_sortedConstraints[i];
        break;
      }
    }
    for (; i < m_numConstraints; i++)
      if (islandIdOf(m_sortedConstraints[i]) == islandId) numCurConstraints++;
    if (m_solverInfo->m_minimumSolverBatchSize <= 1) {
      m_solver->solveGroup(bodies, numBodies, manifolds, numManifolds, startConstraint, numCurConstraints,
                           *m_solverInfo, m_debugDrawer, m_dispatcher);
      return;
    }
    for (i = 0; i < numBodies; i++) m_bodies.push_back(bodies[i]);
    for (i = 0; i < numManifolds; i++) m_manifolds.push_back(manifolds[i]);
    for (i = 0; i < numCurConstraints; i++) m_constraints.push_back(startConstraint[i]);
    if ((m_constraints.size() + m_manifolds.size()) > m_solverInfo->m_minimumSolverBatchSize) processConstraints();
  }

  void processConstraints() {
    btCollisionObject** bodies = m_bodies.size() ? &m_bodies[0] : nullptr;
    btPersistentManifold** manifold = m_manifolds.size() ? &m_manifolds[0] : nullptr;
    btTypedConstraint** constraints = m_constraints.size() ? &m_constraints[0] : nullptr;
    m_solver->solveGroup(bodies, m_bodies.size(), manifold, m_manifolds.size(), constraints, m_constraints.size(),
                         *m_solverInfo, m_debugDrawer, m_dispatcher);
    m_bodies.resize(0);
    m_manifolds.resize(0);
    m_constraints.resize(0);
  }
};

// btSimulationIslandManager::buildAndProcessIslands for a manager whose
// islands were stored this step, in a world without deterministic pairs.
class IslandPass {
 public:
  void buildAndProcess(btSimulationIslandManager& manager, btDispatcher* dispatcher, btCollisionWorld* world,
                       btSimulationIslandManager::IslandCallback* callback) {
    buildIslands(manager, dispatcher, world);
    processIslands(manager, dispatcher, world, callback);
  }

 private:
  // btUnionFind::sortIslands (with Bullet's static island optimisation: the
  // elements keep their body index).
  void sortIslands(btUnionFind& u) {
    const int numElements = u.getNumElements();
    keys_.resize(static_cast<size_t>(numElements));
    for (int i = 0; i < numElements; i++) {
      u.getElement(i).m_id = u.find(i);
      keys_[static_cast<size_t>(i)] = u.getElement(i).m_id;
    }
    if (numElements <= 1) return;
    const std::vector<int>& order = bodySort_.orderOf(keys_);
    elements_.resize(static_cast<size_t>(numElements));
    for (int i = 0; i < numElements; i++) elements_[static_cast<size_t>(i)] = u.getElement(i);
    for (int i = 0; i < numElements; i++)
      u.getElement(i) = elements_[static_cast<size_t>(order[static_cast<size_t>(i)])];
  }

  void buildIslands(btSimulationIslandManager& manager, btDispatcher* dispatcher, btCollisionWorld* collisionWorld) {
    BT_PROFILE("islandUnionFindAndQuickSort");
    btCollisionObjectArray& collisionObjects = collisionWorld->getCollisionObjectArray();
    islandManifolds_.clear();
    btUnionFind& unionFind = manager.getUnionFind();
    sortIslands(unionFind);
    const int numElem = unionFind.getNumElements();
    int endIslandIndex = 1;
    for (int startIslandIndex = 0; startIslandIndex < numElem; startIslandIndex = endIslandIndex) {
      const int islandId = unionFind.getElement(startIslandIndex).m_id;
      for (endIslandIndex = startIslandIndex + 1;
           (endIslandIndex < numElem) && (unionFind.getElement(endIslandIndex).m_id == islandId); endIslandIndex++) {
      }
      bool allSleeping = true;
      for (int idx = startIslandIndex; idx < endIslandIndex; idx++) {
        btCollisionObject* colObj0 = collisionObjects[unionFind.getElement(idx).m_sz];
        if (colObj0->getIslandTag() == islandId) {
          if (colObj0->getActivationState() == ACTIVE_TAG || colObj0->getActivationState() == DISABLE_DEACTIVATION) {
            allSleeping = false;
            break;
          }
        }
      }
      for (int idx = startIslandIndex; idx < endIslandIndex; idx++) {
        btCollisionObject* colObj0 = collisionObjects[unionFind.getElement(idx).m_sz];
        if (colObj0->getIslandTag() != islandId) continue;
        if (allSleeping) {
          colObj0->setActivationState(ISLAND_SLEEPING);
        } else if (colObj0->getActivationState() == ISLAND_SLEEPING) {
          colObj0->setActivationState(WANTS_DEACTIVATION);
          colObj0->setDeactivationTime(0.f);
        }
      }
    }
    const int maxNumManifolds = dispatcher->getNumManifolds();
    for (int i = 0; i < maxNumManifolds; i++) {
      btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(i);
      const btCollisionObject* colObj0 = manifold->getBody0();
      const btCollisionObject* colObj1 = manifold->getBody1();
      if (((colObj0) && colObj0->getActivationState() != ISLAND_SLEEPING) ||
          ((colObj1) && colObj1->getActivationState() != ISLAND_SLEEPING)) {
        if (colObj0->isKinematicObject() && colObj0->getActivationState() != ISLAND_SLEEPING) {
          if (colObj0->hasContactResponse()) colObj1->activate();
        }
        if (colObj1->isKinematicObject() && colObj1->getActivationState() != ISLAND_SLEEPING) {
          if (colObj1->hasContactResponse()) colObj0->activate();
        }
        if (manager.getSplitIslands()) {
          if (dispatcher->needsResponse(colObj0, colObj1)) islandManifolds_.push_back(manifold);
        }
      }
    }
  }

  void processIslands(btSimulationIslandManager& manager, btDispatcher* dispatcher, btCollisionWorld* collisionWorld,
                      btSimulationIslandManager::IslandCallback* callback) {
    btCollisionObjectArray& collisionObjects = collisionWorld->getCollisionObjectArray();
    btUnionFind& unionFind = manager.getUnionFind();
    const int numElem = unionFind.getNumElements();
    BT_PROFILE("processIslands");
    if (!manager.getSplitIslands()) {
      btPersistentManifold** manifold = dispatcher->getInternalManifoldPointer();
      const int maxNumManifolds = dispatcher->getNumManifolds();
      callback->processIsland(&collisionObjects[0], collisionObjects.size(), manifold, maxNumManifolds, -1);
      return;
    }
    const int numManifolds = static_cast<int>(islandManifolds_.size());
    // The manifolds by island, as Bullet's quick sort orders them.
    keys_.resize(static_cast<size_t>(numManifolds));
    for (size_t i = 0; i < islandManifolds_.size(); i++) keys_[i] = islandIdOf(islandManifolds_[i]);
    if (numManifolds > 1) {
      const std::vector<int>& order = manifoldSort_.orderOf(keys_);
      sorted_.resize(islandManifolds_.size());
      for (size_t i = 0; i < sorted_.size(); i++) sorted_[i] = islandManifolds_[static_cast<size_t>(order[i])];
      islandManifolds_.swap(sorted_);
    }
    int startManifoldIndex = 0;
    int endManifoldIndex = 1;
    int endIslandIndex = 1;
    for (int startIslandIndex = 0; startIslandIndex < numElem; startIslandIndex = endIslandIndex) {
      const int islandId = unionFind.getElement(startIslandIndex).m_id;
      bool islandSleeping = true;
      for (endIslandIndex = startIslandIndex;
           (endIslandIndex < numElem) && (unionFind.getElement(endIslandIndex).m_id == islandId); endIslandIndex++) {
        btCollisionObject* colObj0 = collisionObjects[unionFind.getElement(endIslandIndex).m_sz];
        islandBodies_.push_back(colObj0);
        if (colObj0->isActive()) islandSleeping = false;
      }
      int numIslandManifolds = 0;
      btPersistentManifold** startManifold = nullptr;
      if (startManifoldIndex < numManifolds) {
        const int curIslandId = islandIdOf(islandManifolds_[static_cast<size_t>(startManifoldIndex)]);
        if (curIslandId == islandId) {
          startManifold = islandManifolds_.data() + startManifoldIndex;
          for (endManifoldIndex = startManifoldIndex + 1;
               (endManifoldIndex < numManifolds) &&
               (islandId == islandIdOf(islandManifolds_[static_cast<size_t>(endManifoldIndex)]));
               endManifoldIndex++) {
          }
          numIslandManifolds = endManifoldIndex - startManifoldIndex;
        }
      }
      if (!islandSleeping)
        callback->processIsland(islandBodies_.data(), static_cast<int>(islandBodies_.size()), startManifold,
                                numIslandManifolds, islandId);
      if (numIslandManifolds) startManifoldIndex = endManifoldIndex;
      islandBodies_.clear();
    }
  }

  RememberedSort bodySort_, manifoldSort_;
  std::vector<int> keys_;
  std::vector<btElement> elements_;
  std::vector<btPersistentManifold*> islandManifolds_, sorted_;
  std::vector<btCollisionObject*> islandBodies_;
};

}  // namespace eng::detail::islands
