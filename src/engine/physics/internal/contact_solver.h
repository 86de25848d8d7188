#pragma once
// Engine-internal: the world's constraint solver, for physics_core alone.
//
// Bullet's sequential impulse solver spends most of a crowd's step on
// contacts between bodies that cannot turn (units on a floor): their angular
// terms are products with an angular factor of zero, which Bullet computes
// all the same for every row in every iteration. This solver does Bullet's
// very work for a group of islands, in the same order and with the same
// iterations, warm starting and split impulse, leaving out only the terms it
// can prove add nothing to any result bit (see contact_solver.cpp). Contacts
// of turning or kinematic bodies, joints, rolling friction and the solver
// modes it does not know take Bullet's own code, row for row; a group whose
// numbers leave the finite range is solved again by Bullet from the start.
#ifndef GAME_ENGINE_INTERNAL
#error "engine-internal header: game code includes the public headers of this folder"
#endif

#include <btBulletDynamicsCommon.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace eng::detail {

class ContactSolver : public btSequentialImpulseConstraintSolver {
 public:
  btScalar solveGroup(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds, int numManifolds,
                      btTypedConstraint** constraints, int numConstraints, const btContactSolverInfo& info,
                      btIDebugDraw* debugDrawer, btDispatcher* dispatcher) override;

  // What the groups took, for tests: groups solved here, contact points set
  // up here, groups handed to Bullet whole (nothing for this solver in them,
  // or a mode it does not know), groups redone by Bullet.
  struct Counts {
    uint64_t groups = 0, ownPoints = 0, bulletGroups = 0, redone = 0;
    // Of ownPoints, those set up by the path for one moving side and Bullet's default point settings.
    uint64_t plainPoints = 0;
  };
  const Counts& counts() const { return counts_; }

 private:
  enum class Kind : uint8_t { Fixed, Unturning, Other };

  // One row of a contact whose bodies cannot turn (or one is the fixed
  // body): what Bullet's row holds, less the angular parts that stay zero.
  // Side 1 is the first moving body in Bullet's order, side 2 the second if
  // both move (the fixed body's side of a row changes nothing).
  struct Row {
    btVector3 n1, lin1;  // Bullet's contact normal of the side, and it times the body's inverse mass
    btVector3 n2, lin2;
    float z1, z2;  // relposCrossNormal · (0, 0, 0): the angular term of a body that cannot turn
    // The limits are not kept: a contact row's lower one is 0 (it has no
    // upper one), a friction row's are set from its contact row's impulse
    // before every solve.
    float rhs, cfm, jacDiagABInv, friction, rhsPenetration;
    float appliedImpulse, appliedPushImpulse;
    double residualScale;  // 1. / jacDiagABInv, as Bullet's residual takes it
    // The solver bodies' byte offsets in the pool (offsetOf); body2 < 0: one moving side.
    ptrdiff_t body1, body2;
    // Contact row: its friction row; friction row: its contact row.
    int partner;
    // >= 0: the row is Bullet's, at this index of its pool.
    int bullet;
    btManifoldPoint* point;
  };
  // Rows kept between steps: a step writes the ones it uses.
  struct Rows {
    std::vector<Row> rows;
    int size = 0, capacity = 0;
    [[gnu::always_inline]] Row& add() {
      if (size == capacity) grow();
      return rows[size++];
    }
    void grow();
    Row* begin() { return rows.data(); }
    Row* end() { return rows.data() + size; }
    Row& operator[](int i) { return rows[i]; }
  };

  // Bullet's row functions for a Row: the contact row (lower limit only),
  // the friction row (both limits) and the split-impulse row.
  template <bool kUpperLimit, bool kPush>
  static btScalar solveRow(char* bodies, Row& c, btScalar lowerLimit, btScalar upperLimit);
  static ptrdiff_t offsetOf(int solverBody) { return static_cast<ptrdiff_t>(solverBody) * sizeof(btSolverBody); }

  bool ownGroup(btPersistentManifold** manifolds, int numManifolds, int numConstraints,
                const btContactSolverInfo& info) const;
  void convertBodiesHere(btCollisionObject** bodies, int numBodies, const btContactSolverInfo& info);
  int solverBodyOf(btCollisionObject& o, btScalar dt);
  static Kind kindOf(const btSolverBody& s);
  // Classifies the solver bodies made since the last call.
  [[gnu::always_inline]] void classifyNewBodies() {
    if (classified_ < m_tmpSolverBodyPool.size()) classifyFrom();
  }
  void classifyFrom();
  void convertManifold(btPersistentManifold* m, const btContactSolverInfo& info);
  // kMovingA, kMovingB: whether body A, B moves (else it is the fixed body).
  template <bool kMovingA, bool kMovingB>
  bool convertOwn(btPersistentManifold* m, int idA, int idB, const btContactSolverInfo& info);
  // convertOwn's points when one side is fixed (kMovingA: A moves) and no point has its own mixing, restitution
  // or a friction anchor; linear, angular: the moving body's velocities without deltas.
  template <bool kMovingA>
  void plainPoints(btPersistentManifold* m, int id, const btVector3& linear, const btVector3& angular,
                   const btContactSolverInfo& info);
  void convertBullets(btPersistentManifold* m, const btContactSolverInfo& info);
  btScalar iterate(int iteration, const btContactSolverInfo& info);
  void splitIterations(const btContactSolverInfo& info);
  bool allFinite() const;
  void finish(const btContactSolverInfo& info);
  void clearPools();

  std::vector<Kind> kinds_;  // per solver body, the first classified_ of them set this group
  int classified_ = 0;
  Rows contacts_, frictions_;
  int bulletRows_ = 0;  // rows of Bullet's own set-up among them this group
  uint64_t splitRecoveries_ = 0;
  // btPlaneSpace1 of the last normal it was asked for (a floor's is the same every time).
  btVector3 planeNormal_{0, 0, 0}, planeP_{0, 0, 0}, planeQ_{0, 0, 0};
  bool planeValid_ = false;
  // Per group: Bullet's 1 / timeStep and the contacts' constraint force mixing.
  btScalar invTimeStep_ = 0, defaultCfm_ = 0;
  // The jacobians (and residual scales) of the last manifold's bodies.
  struct Jacobians {
    bool valid = false;
    btScalar denoms = 0, relaxation = 0, cfm = 0, friction = 0, contact = 0;
    double frictionScale = 0, contactScale = 0;
  } jacobians_;
  Counts counts_;
};

}  // namespace eng::detail
