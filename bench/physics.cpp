// Physics costs: one step of a busy scene (500 bodies kept moving over 100
// triggers, hooks delivered), the step of a still static scene, and a ray
// cast and a sphere overlap against 1,000 colliders.
//
// The step and its raw-Bullet baseline compare best run alternately, several
// times, on one core; take the medians:
//   taskset -c N build/bench/bench_physics --benchmark_filter=500
//     --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true
// (one command line)
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "engine/core/random.h"
#include "engine/engine.h"
#include "engine/module.h"
#include "engine/physics/internal/physics_core.h"
#include "engine/physics/physics.h"

using namespace eng;

namespace {

// Counts the zone hooks it receives, so the step pays for real deliveries.
struct ZoneCounter : ScriptComponent {
  int hooks = 0;
  void zoneEntered(Collider&) override { ++hooks; }
  void zoneStayed(Collider&) override { ++hooks; }
  void zoneExited(Collider&) override { ++hooks; }
  static void bind(ClassBinder<ZoneCounter>&) {}
};

SceneObject& staticBox(Engine& e, Vec3 at, Vec3 size, bool trigger = false) {
  SceneObject& o = e.createObject("box");
  o.setPosition(at);
  auto& b = o.addComponent<BoxCollider>();
  b.size = size;
  b.isTrigger = trigger;
  return o;
}

// A shaking floor inside four walls keeps every body awake and touching.
struct BusyWorld {
  PhysicsWorld* w = nullptr;
  SceneObject* floor = nullptr;
  Rigidbody* shaker = nullptr;
  std::vector<ZoneCounter*> zones;
  std::vector<Rigidbody*> bodies;
  int step = 0;
  float nextFloorY() {
    const float t = static_cast<float>(++step) * Time::kFixedStep;
    return -0.5f + 0.15f * std::sin(t * 12.0f);
  }
  void shake() {
    shaker->movePosition({0, nextFloorY(), 0});
    w->physicsStep(Time::kFixedStep);
  }
};

BusyWorld buildBusyWorld(Engine& e) {
  eng::registerModule(eng::engineModule());
  eng::classes().add<ZoneCounter>();
  BusyWorld b;
  b.w = &installPhysics(e);
  eng::random().seed(7);
  b.floor = &staticBox(e, {0, -0.5f, 0}, {50, 1, 50});
  b.shaker = &b.floor->addComponent<Rigidbody>();
  b.shaker->isKinematic = true;
  for (int s : {-1, 1}) {
    staticBox(e, {26.0f * static_cast<float>(s), 3, 0}, {2, 8, 54});
    staticBox(e, {0, 3, 26.0f * static_cast<float>(s)}, {54, 8, 2});
  }
  for (int i = 0; i < 10; ++i)
    for (int k = 0; k < 10; ++k) {
      SceneObject& z =
          staticBox(e, {-22.5f + 5.0f * static_cast<float>(i), 1.5f, -22.5f + 5.0f * static_cast<float>(k)},
                    {4.5f, 3, 4.5f}, true);
      b.zones.push_back(&z.addComponent<ZoneCounter>());
    }
  for (int i = 0; i < 500; ++i) {
    SceneObject& o = e.createObject("body");
    o.setPosition({-20.0f + 4.0f * static_cast<float>(i % 10), 1.0f + 1.5f * static_cast<float>(i / 100),
                   -20.0f + 4.0f * static_cast<float>(i / 10 % 10)});
    if (i % 2)
      o.addComponent<SphereCollider>().radius = 0.4f;
    else
      o.addComponent<BoxCollider>().size = {0.8f, 0.8f, 0.8f};
    Rigidbody& rb = o.addComponent<Rigidbody>();
    rb.setVelocity(eng::random().insideUnitSphere() * 3);
    b.bodies.push_back(&rb);
  }
  for (int i = 0; i < 100; ++i) b.shake();  // let the crowd spread out
  return b;
}

void BM_Step_500Bodies_100Triggers(benchmark::State& st) {
  Engine e;
  BusyWorld b = buildBusyWorld(e);
  int hooksBefore = 0;
  for (auto* z : b.zones) hooksBefore += z->hooks;
  for (auto _ : st) b.shake();
  int hooks = -hooksBefore, awake = 0;
  for (auto* z : b.zones) hooks += z->hooks;
  for (auto* rb : b.bodies) awake += rb->isSleeping() ? 0 : 1;
  st.counters["awake"] = awake;
  st.counters["pairs"] = static_cast<double>(b.w->pairCount());
  st.counters["zone_hooks_per_step"] = static_cast<double>(hooks) / static_cast<double>(st.iterations());
}
// The same fixed run for both, so they follow the same course.
BENCHMARK(BM_Step_500Bodies_100Triggers)->Iterations(300)->Unit(benchmark::kMicrosecond);

// Its baseline: the very same steps, the engine's step taken apart, with only
// Bullet's own stepSimulation of the engine's world timed (the engine's
// pair collection, which Bullet calls from inside the step, runs after it
// here, untimed). Every step follows the same course as above, so the two
// figures compare the same simulation. The engine's own part of each step
// (sync, pair collection, write-back, hooks) is timed beside it: its counter
// over the baseline is the step's overhead measured within one run.
void BM_RawBullet_500Bodies_100Triggers(benchmark::State& st) {
  Engine e;
  BusyWorld b = buildBusyWorld(e);
  detail::PhysicsCore& core = b.w->core();
  core.world.setInternalTickCallback(nullptr);
  using Clock = std::chrono::steady_clock;
  // Seconds of each part of the engine's own work: sync, pair collection,
  // write-back, hooks (pair comparison and delivery).
  double parts[4] = {};
  auto seconds = [](Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
  };
  for (auto _ : st) {
    b.shaker->movePosition({0, b.nextFloorY(), 0});
    const auto s0 = Clock::now();
    core.sync();
    core.stepPairs.clear();
    core.nearPairs.clear();
    core.stepping = true;
    const auto t0 = Clock::now();
    core.world.stepSimulation(Time::kFixedStep, 1, Time::kFixedStep);
    const auto t1 = Clock::now();
    core.collectPairs();
    core.stepping = false;
    const auto t2 = Clock::now();
    core.writeBack();
    const auto t3 = Clock::now();
    core.dispatch();
    const auto s1 = Clock::now();
    st.SetIterationTime(seconds(t0, t1));
    parts[0] += seconds(s0, t0);
    parts[1] += seconds(t1, t2);
    parts[2] += seconds(t2, t3);
    parts[3] += seconds(t3, s1);
  }
  const double perStep = 1e6 / static_cast<double>(st.iterations());
  st.counters["engine_part_us"] = (parts[0] + parts[1] + parts[2] + parts[3]) * perStep;
  st.counters["sync_us"] = parts[0] * perStep;
  st.counters["pairs_us"] = parts[1] * perStep;
  st.counters["write_us"] = parts[2] * perStep;
  st.counters["hooks_us"] = parts[3] * perStep;
}
BENCHMARK(BM_RawBullet_500Bodies_100Triggers)->Iterations(300)->UseManualTime()->Unit(benchmark::kMicrosecond);

// 1,000 static colliders (boxes, spheres, capsules) on a 10 x 10 x 10 lattice.
void buildLattice(Engine& e) {
  for (int i = 0; i < 1000; ++i) {
    SceneObject& o = e.createObject("c");
    o.setPosition({3.0f * static_cast<float>(i % 10), 3.0f * static_cast<float>(i / 10 % 10),
                   3.0f * static_cast<float>(i / 100)});
    o.setLayer(i % 4);
    switch (i % 3) {
      case 0:
        o.addComponent<BoxCollider>();
        break;
      case 1:
        o.addComponent<SphereCollider>();
        break;
      default:
        o.addComponent<CapsuleCollider>();
        break;
    }
  }
}

// What a large static scene costs each step with nothing moving: the check
// of every collider for code moves and field changes.
void BM_Step_1000StaticColliders(benchmark::State& st) {
  Engine e;
  eng::registerModule(eng::engineModule());
  PhysicsWorld& w = installPhysics(e);
  buildLattice(e);
  w.physicsStep(Time::kFixedStep);
  for (auto _ : st) w.physicsStep(Time::kFixedStep);
}
BENCHMARK(BM_Step_1000StaticColliders)->Unit(benchmark::kMicrosecond);

void BM_Raycast_1000Colliders(benchmark::State& st) {
  Engine e;
  eng::registerModule(eng::engineModule());
  PhysicsWorld& w = installPhysics(e);
  buildLattice(e);
  eng::random().seed(3);
  // From outside the lattice towards a random point inside it.
  std::vector<Ray> rays;
  for (int i = 0; i < 1024; ++i) {
    const Vec3 from = Vec3{13.5f, 13.5f, 13.5f} + eng::random().insideUnitSphere().normalized() * 40;
    const Vec3 to{eng::random().range(0.0f, 27.0f), eng::random().range(0.0f, 27.0f), eng::random().range(0.0f, 27.0f)};
    rays.push_back({from, to - from});
  }
  const int mask = st.range(0) ? 0b0101 : kAllLayers;  // half the layers
  size_t i = 0, hits = 0;
  RaycastHit hit;
  for (auto _ : st) {
    const Ray& r = rays[i++ & 1023];
    hits += w.raycast(r, kInfinity, mask, hit) ? 1 : 0;
    benchmark::DoNotOptimize(hit);
  }
  st.counters["hit_rate"] = static_cast<double>(hits) / static_cast<double>(st.iterations());
}
BENCHMARK(BM_Raycast_1000Colliders)->Arg(0)->Arg(1)->ArgName("masked");

void BM_OverlapSphere_1000Colliders(benchmark::State& st) {
  Engine e;
  eng::registerModule(eng::engineModule());
  PhysicsWorld& w = installPhysics(e);
  buildLattice(e);
  eng::random().seed(5);
  std::vector<Vec3> centres;
  for (int i = 0; i < 1024; ++i)
    centres.push_back(
        {eng::random().range(0.0f, 27.0f), eng::random().range(0.0f, 27.0f), eng::random().range(0.0f, 27.0f)});
  const float radius = static_cast<float>(st.range(0));
  size_t i = 0, found = 0;
  for (auto _ : st) {
    auto cs = w.overlapSphere(centres[i++ & 1023], radius);
    found += cs.size();
    benchmark::DoNotOptimize(cs.data());
  }
  st.counters["found"] = static_cast<double>(found) / static_cast<double>(st.iterations());
}
BENCHMARK(BM_OverlapSphere_1000Colliders)->Arg(1)->Arg(3)->ArgName("radius");

}  // namespace

BENCHMARK_MAIN();
