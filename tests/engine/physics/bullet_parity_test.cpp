// The engine's own pieces of Bullet give Bullet's results bit for bit: the
// same bodies stepped side by side in both worlds end in the same poses and
// velocities. The world's damping and integration, whether bodies turn,
// cannot turn, were turned by code, rest on a box, fall or are kinematic;
// the contact pass of two one-part compounds, whether they meet, press, part
// or are not one part.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/physics/internal/capsule_box_algorithm.h"
#include "engine/physics/internal/physics_core.h"
#include "engine/physics/internal/single_parts_algorithm.h"

// Bullet's count of split-impulse rows solved.
extern int gNumSplitImpulseRecoveries;

using namespace eng::detail;

namespace {

struct BodySetup {
  btVector3 at;
  btQuaternion turn;
  btVector3 velocity, spin;
  bool frozen = false, kinematic = false;
};

// One world of bodies built from `setups` on a static floor box.
template <class World>
struct Bodies {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  World world{&dispatcher, &broadphase, &solver, &config};
  btBoxShape floorShape{btVector3(20, 0.5f, 20)};
  btCapsuleShape capsule{0.35f, 1.1f};
  btCollisionObject floor;
  std::vector<std::unique_ptr<BodyRec>> recs;

  explicit Bodies(const std::vector<BodySetup>& setups) {
    world.setGravity(btVector3(0, -9.81f, 0));
    floor.setCollisionShape(&floorShape);
    floor.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
    world.addCollisionObject(&floor);
    for (const BodySetup& s : setups) {
      auto rec = std::make_unique<BodyRec>();
      const float mass = s.kinematic ? 0.0f : 1.0f;
      btVector3 inertia(0, 0, 0);
      if (!s.kinematic) capsule.calculateLocalInertia(mass, inertia);
      rec->body =
          std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(mass, nullptr, &capsule, inertia));
      btRigidBody& b = *rec->body;
      rec->owner.body = rec.get();
      b.setUserPointer(&rec->owner);
      b.setWorldTransform(btTransform(s.turn, s.at));
      b.setInterpolationWorldTransform(b.getWorldTransform());
      if (s.kinematic) {
        b.setCollisionFlags(b.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        b.setActivationState(DISABLE_DEACTIVATION);
      }
      if (s.frozen) {
        b.setAngularFactor(0);
        b.setFlags(b.getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
      }
      b.setDamping(0.1f, 0.05f);
      world.addRigidBody(&b);
      b.setLinearVelocity(s.velocity);
      b.setAngularVelocity(s.spin);
      recs.push_back(std::move(rec));
    }
  }
  ~Bodies() {
    for (auto& r : recs) world.removeRigidBody(r->body.get());
    world.removeCollisionObject(&floor);
  }
};

std::vector<uint32_t> bitsOf(const btRigidBody& b) {
  std::vector<uint32_t> out;
  const btTransform& t = b.getWorldTransform();
  auto add = [&](const btVector3& v) {
    for (int i = 0; i < 3; ++i) out.push_back(std::bit_cast<uint32_t>(v[i]));
  };
  add(t.getOrigin());
  for (int r = 0; r < 3; ++r) add(t.getBasis()[r]);
  add(b.getLinearVelocity());
  add(b.getAngularVelocity());
  add(b.getInterpolationWorldTransform().getOrigin());
  return out;
}

TEST(DynamicsWorld, StepsBodiesExactlyAsBulletsOwnWorldDoes) {
  const btQuaternion faceLeft(btVector3(0, 1, 0), SIMD_HALF_PI), odd(btVector3(0.3f, 1, 0.2f).normalized(), 0.7f);
  const std::vector<BodySetup> setups = {
      {{0, 0.9f, 0}, faceLeft, {0, 0, 0}, {0, 0, 0}, true},                                 // a unit standing still
      {{3, 0.9f, 0}, btQuaternion::getIdentity(), {1.5f, 0, 0}, {0, 0, 0}, true},           // a unit walking
      {{-3, 2, 0}, odd, {0, 0, 0.5f}, {0, 0, 0}, true},                                     // turned by code, falling
      {{6, 3, 2}, odd, {0, 1, 0}, {2, -1, 3}},                                              // tumbling
      {{-6, 0.9f, -2}, btQuaternion::getIdentity(), {0.5f, 0, 0}, {0, 0, 0}, false, true},  // kinematic
  };
  Bodies<btDiscreteDynamicsWorld> bullet(setups);
  Bodies<DynamicsWorld> ours(setups);
  for (int step = 0; step < 300; ++step) {
    if (step == 150) {
      // Code turns the standing unit and stops the walker mid-run.
      for (auto* w : {&bullet.recs, &ours.recs}) {
        (*w)[0]->body->getWorldTransform().setRotation(btQuaternion(btVector3(0, 1, 0), -SIMD_HALF_PI));
        (*w)[1]->body->setLinearVelocity(btVector3(0, 0, 0));
      }
    }
    bullet.world.stepSimulation(1.0f / 50, 1, 1.0f / 50);
    ours.world.stepSimulation(1.0f / 50, 1, 1.0f / 50);
    for (size_t i = 0; i < setups.size(); ++i)
      ASSERT_EQ(bitsOf(*bullet.recs[i]->body), bitsOf(*ours.recs[i]->body)) << "body " << i << " after step " << step;
  }
  // The run did what it says: the units stand on the floor, the tumbler turned.
  EXPECT_NEAR(ours.recs[0]->body->getWorldTransform().getOrigin().y(), 0.9f, 0.05f);
  EXPECT_LT(ours.recs[3]->body->getWorldTransform().getRotation().angleShortestPath(odd), 3.1f);
  EXPECT_GT(ours.recs[3]->body->getWorldTransform().getRotation().angleShortestPath(odd), 0.1f);
}

// Units: a capsule standing on its feet (one part set off from the origin),
// or, for `pair`, two capsules side by side (Bullet's own compound pass).
struct Units {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  btBoxShape floorShape{btVector3(20, 0.5f, 20)};
  btCapsuleShape capsule{0.35f, 1.1f};
  btCollisionObject floor;
  std::vector<std::unique_ptr<btCompoundShape>> shapes;
  std::vector<std::unique_ptr<btRigidBody>> bodies;

  Units(bool ours, const std::vector<btVector3>& at, const std::vector<btVector3>& velocity) {
    if (ours) registerSingleParts(dispatcher);
    world.setGravity(btVector3(0, -9.81f, 0));
    floor.setCollisionShape(&floorShape);
    floor.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
    world.addCollisionObject(&floor);
    for (size_t i = 0; i < at.size(); ++i) {
      auto shape = std::make_unique<btCompoundShape>(true, 2);
      shape->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.9f, 0)), &capsule);
      if (i == 0) shape->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0.5f, 0.9f, 0)), &capsule);
      btVector3 inertia;
      shape->calculateLocalInertia(1, inertia);
      auto b =
          std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(1, nullptr, shape.get(), inertia));
      b->setWorldTransform(btTransform(btQuaternion::getIdentity(), at[i]));
      b->setAngularFactor(0);
      b->setActivationState(DISABLE_DEACTIVATION);
      world.addRigidBody(b.get());
      b->setLinearVelocity(velocity[i]);
      shapes.push_back(std::move(shape));
      bodies.push_back(std::move(b));
    }
  }
  ~Units() {
    for (auto& b : bodies) world.removeRigidBody(b.get());
    world.removeCollisionObject(&floor);
  }
  // Contact points between two units.
  int unitPoints() {
    int n = 0;
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
      const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      if (m->getBody0() != &floor && m->getBody1() != &floor) n += m->getNumContacts();
    }
    return n;
  }
};

TEST(SinglePartsAlgorithm, MakesBulletsContactsBetweenOnePartCompounds) {
  // Two walk into each other and press on, a third catches up and parts
  // again, a fourth stands apart, the last two start touching and part
  // slowly; the first one has two parts.
  const std::vector<btVector3> at = {{-4, 0.01f, 0}, {-2, 0.01f, 0}, {0, 0.01f, 0.3f}, {1.2f, 0.01f, 0},
                                     {6, 0, 0},      {9, 0.01f, 0},  {9.69f, 0.01f, 0}};
  const std::vector<btVector3> velocity = {{1, 0, 0}, {0, 0, 0}, {-1.5f, 0, 0}, {0, 0, 0.2f},
                                           {0, 0, 0}, {0, 0, 0}, {0.1f, 0, 0}};
  Units bullet(false, at, velocity), with(true, at, velocity);
  int touching = 0;
  std::vector<btVector3> drive = velocity;
  for (int step = 0; step < 300; ++step) {
    if (step == 150) drive[2] = btVector3(2, 0, 0);
    // Units walk as the game drives them: their pace set every step.
    for (auto* u : {&bullet, &with})
      for (size_t i = 0; i < at.size(); ++i) {
        btRigidBody& b = *u->bodies[i];
        if (drive[i].isZero()) continue;
        b.setLinearVelocity(btVector3(drive[i].x(), b.getLinearVelocity().y(), drive[i].z()));
      }
    bullet.world.stepSimulation(1.0f / 50, 1, 1.0f / 50);
    with.world.stepSimulation(1.0f / 50, 1, 1.0f / 50);
    for (size_t i = 0; i < at.size(); ++i)
      ASSERT_EQ(bitsOf(*bullet.bodies[i]), bitsOf(*with.bodies[i])) << "unit " << i << " after step " << step;
    ASSERT_EQ(bullet.unitPoints(), with.unitPoints()) << "after step " << step;
    touching += with.unitPoints() > 0 ? 1 : 0;
  }
  // The run did meet: units were in contact for a good part of it.
  EXPECT_GT(touching, 50);
}

// The engine's whole collision side against Bullet's own world: units (one
// capsule set off in a compound) stand, walk, push, fall onto the floor and
// off its edge, climb a turned box, carry contact stiffness or friction
// anchors; a free capsule tumbles; a two-part body falls. Both worlds use
// the capsule-box test; the reference keeps Bullet's manifold bookkeeping
// (a contact callback is set while it steps, which the engine's own
// bookkeeping leaves to Bullet) and Bullet's world.
struct CollisionWorlds {
  struct Setup {
    btVector3 at;
    float yaw;
    btVector3 drive;  // horizontal pace set every step; zero: none
    bool frozen = true, twoParts = false, stiff = false, anchored = false;
  };
  template <class World>
  struct Side {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    World world{&dispatcher, &broadphase, &solver, &config};
    btBoxShape floorShape{btVector3(8, 0.5f, 4)}, rampShape{btVector3(1.5f, 0.5f, 1.5f)};
    btCapsuleShape capsule{0.35f, 1.1f};
    btCollisionObject floor, ramp;
    std::vector<std::unique_ptr<btCompoundShape>> shapes;
    std::vector<std::unique_ptr<BodyRec>> recs;

    explicit Side(const std::vector<Setup>& setups) {
      registerCapsuleBox(dispatcher);
      registerSingleParts(dispatcher);
      world.setGravity(btVector3(0, -9.81f, 0));
      floor.setCollisionShape(&floorShape);
      floor.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
      ramp.setCollisionShape(&rampShape);
      ramp.setWorldTransform(btTransform(btQuaternion(btVector3(0, 0, 1), -0.2f), btVector3(-5, -0.2f, 2)));
      for (btCollisionObject* o : {&floor, &ramp}) {
        o->forceActivationState(ISLAND_SLEEPING);
        world.addCollisionObject(o);
      }
      world.setForceUpdateAllAabbs(false);
      for (const Setup& s : setups) {
        auto shape = std::make_unique<btCompoundShape>(true, 2);
        shape->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.9f, 0)), &capsule);
        if (s.twoParts)
          shape->addChildShape(btTransform(btQuaternion(btVector3(1, 0, 0), 1.0f), btVector3(0.4f, 0.5f, 0)), &capsule);
        btVector3 inertia;
        shape->calculateLocalInertia(1, inertia);
        auto rec = std::make_unique<BodyRec>();
        rec->body =
            std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(1, nullptr, shape.get(), inertia));
        btRigidBody& b = *rec->body;
        rec->owner.body = rec.get();
        b.setUserPointer(&rec->owner);
        b.setWorldTransform(btTransform(btQuaternion(btVector3(0, 1, 0), s.yaw), s.at));
        b.setInterpolationWorldTransform(b.getWorldTransform());
        if (s.frozen) {
          b.setAngularFactor(0);
          b.setFlags(b.getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
        }
        if (s.stiff) b.setContactStiffnessAndDamping(3000, 40);
        if (s.anchored) b.setCollisionFlags(b.getCollisionFlags() | btCollisionObject::CF_HAS_FRICTION_ANCHOR);
        b.setFriction(0.7745967f);
        b.setDamping(0.1f, 0.05f);
        b.setActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(&b);
        if (!s.frozen) b.setAngularVelocity(btVector3(0.5f, 2, 4));
        shapes.push_back(std::move(shape));
        recs.push_back(std::move(rec));
      }
    }
    ~Side() {
      for (auto& r : recs) world.removeRigidBody(r->body.get());
      world.removeCollisionObject(&ramp);
      world.removeCollisionObject(&floor);
    }
    void step(const std::vector<Setup>& setups) {
      for (size_t i = 0; i < setups.size(); ++i) {
        btRigidBody& b = *recs[i]->body;
        if (!setups[i].drive.isZero())
          b.setLinearVelocity(btVector3(setups[i].drive.x(), b.getLinearVelocity().y(), setups[i].drive.z()));
      }
      world.stepSimulation(1.0f / 50, 1, 1.0f / 50);
    }
  };

  // Everything a manifold holds, as bits.
  static std::vector<uint32_t> pointBits(const btCollisionDispatcher& d) {
    std::vector<uint32_t> out;
    auto f = [&](float v) { out.push_back(std::bit_cast<uint32_t>(v)); };
    auto v = [&](const btVector3& x) {
      for (int i = 0; i < 3; ++i) f(x[i]);
    };
    auto n = [&](int i) { out.push_back(static_cast<uint32_t>(i)); };
    for (int m = 0; m < d.getNumManifolds(); ++m) {
      const btPersistentManifold* man = d.getManifoldByIndexInternal(m);
      n(man->getNumContacts());
      for (int i = 0; i < man->getNumContacts(); ++i) {
        const btManifoldPoint& p = man->getContactPoint(i);
        for (const btVector3* x : {&p.m_localPointA, &p.m_localPointB, &p.m_positionWorldOnA, &p.m_positionWorldOnB,
                                   &p.m_normalWorldOnB, &p.m_lateralFrictionDir1, &p.m_lateralFrictionDir2})
          v(*x);
        for (float x : {p.m_distance1, p.m_combinedFriction, p.m_combinedRollingFriction, p.m_combinedSpinningFriction,
                        p.m_combinedRestitution, p.m_appliedImpulse, p.m_prevRHS, p.m_appliedImpulseLateral1,
                        p.m_appliedImpulseLateral2, p.m_contactMotion1, p.m_contactMotion2, p.m_contactCFM,
                        p.m_contactERP, p.m_frictionCFM})
          f(x);
        for (int x : {p.m_partId0, p.m_partId1, p.m_index0, p.m_index1, p.m_contactPointFlags, p.m_lifeTime}) n(x);
      }
    }
    return out;
  }
  // Each body's broadphase box and inverse inertia in the world, and the
  // broadphase's own books: its update counts and the order of its stages'
  // lists of proxies (which its next passes walk).
  template <class World>
  static std::vector<uint32_t> boundsBits(const Side<World>& side) {
    std::vector<uint32_t> out;
    for (const auto& r : side.recs) {
      const btBroadphaseProxy* p = r->body->getBroadphaseHandle();
      const btMatrix3x3& inertia = r->body->getInvInertiaTensorWorld();
      for (const btVector3* x : {&p->m_aabbMin, &p->m_aabbMax, &inertia[0], &inertia[1], &inertia[2]})
        for (int i = 0; i < 3; ++i) out.push_back(std::bit_cast<uint32_t>((*x)[i]));
    }
    const btDbvtBroadphase& bp = side.broadphase;
    out.push_back(bp.m_updates_call);
    out.push_back(bp.m_updates_done);
    out.push_back(static_cast<uint32_t>(bp.m_stageCurrent));
    for (const btDbvtProxy* stage : bp.m_stageRoots) {
      out.push_back(0xffffffffu);
      for (const btDbvtProxy* p = stage; p; p = p->links[1]) out.push_back(static_cast<uint32_t>(p->m_uniqueId));
    }
    return out;
  }
};

bool keepPoint(btManifoldPoint&, void*, void*) { return true; }

TEST(DynamicsWorld, CollidesUnitsExactlyAsBulletsOwnWorldAndBookkeepingDo) {
  using S = CollisionWorlds::Setup;
  const float left = SIMD_HALF_PI, right = -SIMD_HALF_PI;
  const std::vector<S> setups = {
      {{0, 0.01f, 0}, left, {0, 0, 0}},                                    // stands
      {{-3, 0.01f, -1}, right, {1.5f, 0, 0}},                              // walks into the next one
      {{-1.5f, 0.01f, -1}, left, {0, 0, 0}},                               // is pushed
      {{2, 3, 1}, left, {0, 0, 0}},                                        // falls onto the floor
      {{5, 0.01f, -2}, right, {2, 0, 0}},                                  // walks off the edge
      {{-2, 0.01f, 2.5f}, left, {-1, 0, 0}},                               // climbs the turned box
      {{3, 0.01f, 2.5f}, right, {0.5f, 0, 0.3f}, true, false, true},       // stiff contacts
      {{-6, 0.01f, -2.5f}, left, {0.8f, 0, 0}, true, false, false, true},  // friction anchors
      {{0, 0.5f, -3}, 0.3f, {0, 0, 0}, false},                             // a free capsule tumbling
      {{6, 2, 2}, 0, {0, 0, 0}, false, true},                              // two parts, falling
  };
  CollisionWorlds::Side<btDiscreteDynamicsWorld> bullet(setups);
  CollisionWorlds::Side<DynamicsWorld> ours(setups);
  int floorPoints = 0, multiPoint = 0;
  float climbed = 0;
  for (int step = 0; step < 300; ++step) {
    if (step == 100)
      for (auto* recs : {&bullet.recs, &ours.recs}) {
        // Code makes the pushed unit heavier.
        btRigidBody& b = *(*recs)[2]->body;
        btVector3 inertia;
        b.getCollisionShape()->calculateLocalInertia(3, inertia);
        b.setMassProps(3, inertia);
      }
    gContactProcessedCallback = keepPoint;
    bullet.step(setups);
    gContactProcessedCallback = nullptr;
    ours.step(setups);
    for (size_t i = 0; i < setups.size(); ++i)
      ASSERT_EQ(bitsOf(*bullet.recs[i]->body), bitsOf(*ours.recs[i]->body)) << "body " << i << " after step " << step;
    ASSERT_EQ(CollisionWorlds::boundsBits(bullet), CollisionWorlds::boundsBits(ours)) << "after step " << step;
    ASSERT_EQ(CollisionWorlds::pointBits(bullet.dispatcher), CollisionWorlds::pointBits(ours.dispatcher))
        << "after step " << step;
    for (int m = 0; m < ours.dispatcher.getNumManifolds(); ++m) {
      const btPersistentManifold* man = ours.dispatcher.getManifoldByIndexInternal(m);
      if (man->getBody1() == &ours.floor || man->getBody0() == &ours.floor) floorPoints += man->getNumContacts();
      if (man->getNumContacts() > 1) ++multiPoint;
    }
    climbed = std::max(climbed, ours.recs[5]->body->getWorldTransform().getOrigin().y());
  }
  // The run did what it says: units stood on the floor, one left it, one
  // climbed the box, and some manifold held several points.
  EXPECT_GT(floorPoints, 1000);
  EXPECT_LT(ours.recs[4]->body->getWorldTransform().getOrigin().y(), -1.0f);
  EXPECT_GT(climbed, 0.3f);
  EXPECT_GT(multiPoint, 10);
}

// The world's solver against Bullet's own: the same bodies stepped side by
// side end every step in the same bits. Units that cannot turn stand,
// walk into each other, crowd and stand on one another; turning crates, a
// kinematic body and a rolling ball share their groups (Bullet's rows in
// between ours); one unit is too heavy to count as moving, one bounces.
template <class Solver>
struct SolverWorld {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  Solver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  btBoxShape floorShape{btVector3(20, 0.5f, 20)};
  btBoxShape step{btVector3(1, 0.25f, 1)};
  btCapsuleShape capsule{0.35f, 1.1f};
  btBoxShape crate{btVector3(0.3f, 0.3f, 0.3f)};
  btSphereShape ball{0.3f};
  btCollisionObject floor;
  std::unique_ptr<btRigidBody> ledge;  // a static rigid body
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::vector<btVector3> pace;  // set every step, as the game walks its units

  btRigidBody& add(btCollisionShape& shape, float mass, const btVector3& at, bool frozen) {
    btVector3 inertia(0, 0, 0);
    if (mass > 0) shape.calculateLocalInertia(mass, inertia);
    auto b = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(mass, nullptr, &shape, inertia));
    b->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
    if (frozen) {
      b->setAngularFactor(0);
      b->setFlags(b->getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
    }
    b->setFriction(0.7745967f);
    b->setDamping(0.1f, 0.05f);
    b->setActivationState(DISABLE_DEACTIVATION);
    world.addRigidBody(b.get());
    bodies.push_back(std::move(b));
    pace.emplace_back(0, 0, 0);
    return *bodies.back();
  }

  SolverWorld() {
    world.setGravity(btVector3(0, -9.81f, 0));
    floor.setCollisionShape(&floorShape);
    floor.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
    floor.setFriction(0.7745967f);
    floor.setRestitution(0.5f);
    world.addCollisionObject(&floor);
    ledge = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(0, nullptr, &step));
    ledge->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(8, 0.25f, 0)));
    world.addRigidBody(ledge.get());
    // A crowd of units closing in on the middle, packed so they push.
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) {
        add(capsule, 1, btVector3(-2 + 0.68f * i, 0.9f, -2 + 0.68f * j), true);
        pace.back() = btVector3(i < 2 ? 0.8f : -0.8f, 0, j < 2 ? 0.5f : -0.5f);
      }
    // A tower of three units, one on the other.
    for (int k = 0; k < 3; ++k) add(capsule, 1, btVector3(4, 0.9f + 1.81f * k, 3), true);
    // Units on the ledge and against it.
    add(capsule, 1, btVector3(8, 1.4f, 0.2f), true);
    add(capsule, 1, btVector3(6.6f, 0.9f, 0), true).setLinearVelocity(btVector3(2, 0, 0));
    // Too heavy for Bullet to count as moving against the floor.
    add(capsule, 20000, btVector3(-6, 0.9f, 4), true);
    // Bounces.
    add(capsule, 1, btVector3(-6, 3, -4), true).setRestitution(0.6f);
    // Turning crates dropped into the crowd and onto a unit; a rolling ball.
    add(crate, 1, btVector3(-1, 2.5f, -1), false).setAngularVelocity(btVector3(1, 2, 0.5f));
    add(crate, 1, btVector3(4.1f, 7, 3), false);
    add(ball, 1, btVector3(-1.5f, 0.3f, 4), false).setRollingFriction(0.1f);
    bodies.back()->setLinearVelocity(btVector3(0, 0, -3));
    // A kinematic unit sweeping through.
    btRigidBody& k = add(capsule, 0, btVector3(-5, 0.9f, -0.3f), false);
    k.setCollisionFlags(k.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
  }
  ~SolverWorld() {
    for (auto& b : bodies) world.removeRigidBody(b.get());
    world.removeRigidBody(ledge.get());
    world.removeCollisionObject(&floor);
  }

  void stepOnce(int n) {
    for (size_t i = 0; i < bodies.size(); ++i) {
      btRigidBody& b = *bodies[i];
      if (b.isKinematicObject()) {
        btTransform t = b.getWorldTransform();
        t.getOrigin() += btVector3(0.04f, 0, 0);
        b.setWorldTransform(t);
        b.setInterpolationWorldTransform(t);
      } else if (!pace[i].isZero()) {
        b.setLinearVelocity(btVector3(pace[i].x(), b.getLinearVelocity().y(), pace[i].z()));
      }
    }
    if (n == 120)
      for (auto& p : pace) p = -p;
    world.stepSimulation(1.0f / 50, 1, 1.0f / 50);
  }

  // Sets what Bullet keeps in every contact point (stand-ins for a game's
  // contact callbacks).
  template <class F>
  void eachPoint(F f) {
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
      btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      for (int j = 0; j < m->getNumContacts(); ++j) f(m->getContactPoint(j));
    }
  }
};

// What a step leaves in every body and contact point.
template <class W>
std::vector<uint32_t> stateOf(W& w) {
  std::vector<uint32_t> out;
  for (auto& b : w.bodies) {
    std::vector<uint32_t> bits = bitsOf(*b);
    out.insert(out.end(), bits.begin(), bits.end());
  }
  w.eachPoint([&](btManifoldPoint& cp) {
    for (float f : {cp.m_appliedImpulse, cp.m_appliedImpulseLateral1, cp.m_lateralFrictionDir1.x(),
                    cp.m_lateralFrictionDir1.y(), cp.m_lateralFrictionDir1.z(), cp.m_lateralFrictionDir2.x(),
                    cp.m_lateralFrictionDir2.y(), cp.m_lateralFrictionDir2.z()})
      out.push_back(std::bit_cast<uint32_t>(f));
  });
  return out;
}

TEST(ContactSolver, SolvesExactlyAsBulletsOwnSolverDoes) {
  // Each case: what the run does to both worlds at the given step.
  struct Case {
    const char* what;
    std::function<void(int step, SolverWorld<ContactSolver>&, SolverWorld<btSequentialImpulseConstraintSolver>&)> at;
    bool ownPoints, redone;
    int steps = 240;
  };
  const std::vector<Case> cases = {
      {"Bullet's defaults", [](int, auto&, auto&) {}, true, false},
      {"contact points with their own mixing, error reduction and friction anchors",
       [](int step, auto& a, auto& b) {
         if (step < 60 || step > 200) return;
         auto set = [step](btManifoldPoint& cp) {
           if (step % 3 == 0) {
             cp.m_contactPointFlags |= BT_CONTACT_FLAG_HAS_CONTACT_CFM | BT_CONTACT_FLAG_HAS_CONTACT_ERP;
             cp.m_contactCFM = 0.01f;
             cp.m_contactERP = 0.4f;
           } else if (step % 3 == 1) {
             cp.m_contactPointFlags |= BT_CONTACT_FLAG_CONTACT_STIFFNESS_DAMPING | BT_CONTACT_FLAG_FRICTION_ANCHOR;
             cp.m_combinedContactStiffness1 = 3000;
             cp.m_combinedContactDamping1 = 40;
           }
         };
         a.eachPoint(set);
         b.eachPoint(set);
       },
       true, false},
      {"the floor added after the units (a unit is its manifolds' first body)",
       [](int step, auto& a, auto& b) {
         if (step != 0) return;
         a.world.removeCollisionObject(&a.floor);
         a.world.addCollisionObject(&a.floor);
         b.world.removeCollisionObject(&b.floor);
         b.world.addCollisionObject(&b.floor);
       },
       true, false},
      {"no split impulse",
       [](int step, auto& a, auto& b) {
         if (step == 0) a.world.getSolverInfo().m_splitImpulse = b.world.getSolverInfo().m_splitImpulse = 0;
       },
       true, false},
      {"a mode only Bullet's code knows",
       [](int step, auto& a, auto& b) {
         if (step == 0)
           a.world.getSolverInfo().m_solverMode = b.world.getSolverInfo().m_solverMode =
               SOLVER_USE_WARMSTARTING | SOLVER_SIMD | SOLVER_RANDMIZE_ORDER | SOLVER_USE_2_FRICTION_DIRECTIONS;
       },
       false, false},
      {"warm-start impulses so large the impulses overflow (Bullet solves again)",
       [](int step, auto& a, auto& b) {
         if (step != 100) return;
         auto set = [](btManifoldPoint& cp) { cp.m_appliedImpulse = 3e38f; };
         a.eachPoint(set);
         b.eachPoint(set);
       },
       true, true, 101},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SolverWorld<ContactSolver> ours;
    SolverWorld<btSequentialImpulseConstraintSolver> bullet;
    for (int step = 0; step < c.steps; ++step) {
      c.at(step, ours, bullet);
      const int before = gNumSplitImpulseRecoveries;
      bullet.stepOnce(step);
      const int bulletSplits = gNumSplitImpulseRecoveries - before;
      ours.stepOnce(step);
      ASSERT_EQ(gNumSplitImpulseRecoveries - before - bulletSplits, bulletSplits) << "after step " << step;
      ASSERT_EQ(stateOf(bullet), stateOf(ours)) << "after step " << step;
      ASSERT_EQ(bullet.solver.m_analyticsData.m_numIterationsUsed, ours.solver.m_analyticsData.m_numIterationsUsed);
    }
    EXPECT_EQ(ours.solver.counts().ownPoints > 0, c.ownPoints);
    // Points on the floor and the ledge take the path for one moving side.
    EXPECT_EQ(ours.solver.counts().plainPoints > 0, c.ownPoints);
    EXPECT_EQ(ours.solver.counts().redone > 0, c.redone);
    if (c.ownPoints && !c.redone) {
      // The run did what it says: a unit stands on another, the crowd is
      // pressed together, a crate turned.
      EXPECT_NEAR(ours.bodies[17]->getWorldTransform().getOrigin().y(), 0.9f + 1.81f, 0.1f);
      EXPECT_GT(ours.bodies[23]->getWorldTransform().getRotation().getAngle(), 0.1f);
    }
  }
}

// The capsule-box test's closest point along the segment, against the plain
// form it had (a division for every crossing and every span): the same bits
// for segments standing on, hanging under, lying on, crossing and missing the
// box, touching its planes, degenerate, with signed zeros, tiny, huge and
// non-finite coordinates.
float plainClosestT(const float a[3], const float b[3], const float half[3]) {
  const float d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  float cuts[8];
  int n = 0;
  cuts[n++] = 0;
  cuts[n++] = 1;
  for (int i = 0; i < 3; ++i) {
    if (d[i] == 0) continue;
    for (float plane : {-half[i], half[i]}) {
      const float t = (plane - a[i]) / d[i];
      if (t > 0 && t < 1) cuts[n++] = t;
    }
  }
  for (int i = 1; i < n; ++i)
    for (int j = i; j > 0 && cuts[j] < cuts[j - 1]; --j) std::swap(cuts[j], cuts[j - 1]);
  float bestT = 0, best = 1e30f;
  for (int k = 0; k + 1 < n; ++k) {
    const float t0 = cuts[k], t1 = cuts[k + 1], mid = (t0 + t1) / 2;
    float num = 0, den = 0;
    for (int i = 0; i < 3; ++i) {
      const float p = a[i] + mid * d[i];
      const float bound = capsule_box::clampTo(p, half[i]);
      if (bound == p) continue;
      num += d[i] * (bound - a[i]);
      den += d[i] * d[i];
    }
    const float t = den > 0 ? std::clamp(num / den, t0, t1) : t0;
    const float p[3] = {a[0] + d[0] * t, a[1] + d[1] * t, a[2] + d[2] * t};
    const float f = capsule_box::distance2ToBox(p, half);
    if (f < best) {
      best = f;
      bestT = t;
    }
  }
  return bestT;
}

TEST(CapsuleBoxSegment, ClosestPointIsThePlainFormsToTheBit) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  const float special[] = {0.0f,  -0.0f, 1e-45f, -1e-45f, 1e-38f, -3e-39f, 1e-30f, 0.5f, -0.5f, 1.0f,
                           -1.0f, 1.45f, 2.0f,   1e20f,   -1e20f, 3e38f,   -3e38f, inf,  -inf,  nan};
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> near(-3, 3), unit(0, 1);
  std::uniform_int_distribution<int> pickSpecial(0, static_cast<int>(std::size(special)) - 1), kind(0, 7);
  const float halves[][3] = {{8, 0.5f, 4}, {1, 1, 1}, {0.25f, 2, 0}, {1e-30f, 1e30f, 0.5f}};
  int standing = 0;
  for (int i = 0; i < 400000; ++i) {
    const float* half = halves[i % 4];
    float a[3], b[3];
    for (int k = 0; k < 3; ++k) {
      a[k] = near(rng);
      b[k] = near(rng);
    }
    switch (kind(rng)) {
      case 0:  // upright above or under the box, as a unit on its floor
      case 1:
        b[0] = a[0];
        b[2] = a[2];
        a[1] = half[1] + unit(rng) * (i % 2 ? 1 : -1) * 0.6f;
        b[1] = a[1] + 1.1f;
        if (i % 3 == 0) std::swap(a, b);
        ++standing;
        break;
      case 2:  // an end on a slab plane
        a[i % 3] = (i % 2 ? 1 : -1) * half[i % 3];
        break;
      case 3:  // a point
        b[0] = a[0], b[1] = a[1], b[2] = a[2];
        break;
      case 4:  // special coordinates
        a[i % 3] = special[pickSpecial(rng)];
        b[(i / 3) % 3] = special[pickSpecial(rng)];
        break;
      case 5:  // a hair above the top, upright
        b[0] = a[0];
        b[2] = a[2];
        a[1] = std::nextafter(half[1], inf) + special[pickSpecial(rng) % 7];
        b[1] = a[1] + special[pickSpecial(rng)];
        break;
      default:
        break;
    }
    const float got = capsule_box::closestT(a, b, half), want = plainClosestT(a, b, half);
    ASSERT_EQ(std::bit_cast<uint32_t>(got), std::bit_cast<uint32_t>(want))
        << "segment (" << a[0] << ", " << a[1] << ", " << a[2] << ") to (" << b[0] << ", " << b[1] << ", " << b[2]
        << ") half (" << half[0] << ", " << half[1] << ", " << half[2] << "): " << got << " vs " << want;
  }
  EXPECT_GT(standing, 50000);
}

}  // namespace
