// A fight run headless: one player against N awake enemies, all with physics
// bodies, for 60 s of game time (3600 frames). Reports, per fight size:
//   Time                the wall time of the 60 s of game time;
//   realtime_ratio      game time / wall time (the goal: 1000 at 30 enemies);
//   ns_per_unit_frame   wall time / (units x frames), flat when the cost grows
//                       linearly with the number of units;
//   hits_on_player      enemy hits that landed in the minute (the fight is
//                       really fought: the same work at every change);
//   fallen              units that ended below the floor (must be 0: a crowd
//                       that shoves the fight off the floor measures a fall).
// The arena is the framework's default ArenaBounds (x within 50 m, z within
// 3 m), as the game's arenas have one.
//
// Run it pinned to one core so that the figures compare:
//   taskset -c 5 build/bench/bench_brawler_fight
// The context line "cpus" says where it ran ("pinned" or "NOT pinned").
//
// Switches for looking into the fight (environment variables set to 1):
//   DUMP=1    prints every unit's final pose to the bit (%a), so that a change
//             meant to leave the simulation as it is can be checked to do so;
//   EE0=1     enemies do not collide with each other;
//   NOAI=1    enemies stand still;
//   CENTER=1  enemy capsules centred on their objects (no offset part).

#include <benchmark/benchmark.h>
#include <sched.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/engine.h"
#include "engine/physics/physics.h"
#include "modules/modules.h"
#include "packages/brawler/enemy_ai.h"
#include "packages/brawler/health.h"
#include "packages/brawler/input_manager.h"
#include "packages/brawler/unit.h"

namespace {

bool knob(const char* n) {
  const char* v = std::getenv(n);
  return v && *v == '1';
}

constexpr int kFrames = 3600;  // 60 s at 60 frames per second
constexpr int32_t kPlayerHealth = 2000000000;
constexpr int32_t kThugDamage = 8;  // Fighting/Enemies/Thug's one attack

void BM_Fight(benchmark::State& state) {
  const int enemies = static_cast<int>(state.range(0));
  game::registerModules();
  double hits = 0, fallen = 0;
  const auto audio = eng::resources().getTemplate("AudioPlayer");
  const auto fighter = eng::resources().getTemplate("Fighting/Fighters/DefaultFighter");
  const auto enemy = eng::resources().getTemplate("Fighting/Enemies/Thug");
  if (!audio || !fighter || !enemy) {
    state.SkipWithError(
        "the fight's templates (AudioPlayer, Fighting/Fighters/DefaultFighter, Fighting/Enemies/Thug) "
        "were not found: is the build's data folder there?");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    auto e = std::make_unique<eng::Engine>();
    game::installModules(*e);
    if (knob("EE0"))
      e->service<eng::PhysicsWorld>()->setLayersCollide(brawler::kEnemyLayer, brawler::kEnemyLayer, false);
    eng::SceneObject& floor = e->createObject("Ground");
    floor.setLayer(10);
    floor.setPosition({0, -0.5f, 0});
    floor.addComponent<eng::BoxCollider>().size = {400, 1, 20};
    e->createObject("Arena").addComponent<brawler::ArenaBounds>();
    e->createObject("InputManager").addComponent<brawler::InputManager>();
    e->spawn(*audio, {}, eng::Quat::identity());
    eng::SceneObject* p = e->spawn(*fighter, {}, eng::Quat::identity());
    auto* h = p->getComponent<brawler::Health>();
    h->maxHealth = h->currentHealth = kPlayerHealth;  // the fight lasts the whole minute
    for (int i = 0; i < enemies; ++i) {
      const float side = i % 2 ? 1.f : -1.f;
      eng::SceneObject* o =
          e->spawn(*enemy, {side * (2.f + 0.8f * static_cast<float>(i / 2)), 0, static_cast<float>(i % 5) - 2.f},
                   eng::Quat::identity());
      auto* ai = o->getComponent<brawler::EnemyAI>();
      ai->sightDistance = 1000;
      ai->Wake();
      if (knob("NOAI")) ai->enableAI = false;
      if (knob("CENTER")) o->getComponent<eng::CapsuleCollider>()->center = {0, 0, 0};
    }
    state.ResumeTiming();
    e->runFrames(kFrames);
    if (knob("DUMP")) {
      auto dump = [](const char* name, const eng::SceneObject& o) {
        const eng::Vec3 p = o.position();
        const eng::Quat q = o.rotation();
        const auto* st = o.getComponent<brawler::UnitState>();
        std::printf("%s %a %a %a  %a %a %a %a  state %d\n", name, p.x, p.y, p.z, q.x, q.y, q.z, q.w,
                    st ? static_cast<int>(st->currentState) : -1);
      };
      for (auto* o : e->findAllWithTag("Enemy")) dump(o->name().c_str(), *o);
      dump("player", *p);
    }
    state.PauseTiming();
    hits += static_cast<double>(kPlayerHealth - h->currentHealth) / kThugDamage;
    for (eng::SceneObject* u : e->findAllWithTag("Enemy"))
      if (u->position().y < -1) ++fallen;
    if (p->position().y < -1) ++fallen;
    e.reset();
    state.ResumeTiming();
  }
  const double units = enemies + 1;
  const auto n = static_cast<double>(state.iterations());
  state.counters["realtime_ratio"] = benchmark::Counter(60.0 * n, benchmark::Counter::kIsRate);
  state.counters["ns_per_unit_frame"] =
      benchmark::Counter(n * kFrames * units * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["hits_on_player"] = hits / n;
  state.counters["fallen"] = fallen / n;
}
BENCHMARK(BM_Fight)->Arg(10)->Arg(30)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

// Where the run may go: one core ("pinned"), or several.
std::string cpuContext() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return "unknown";
  std::string list;
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (CPU_ISSET(c, &set)) list += (list.empty() ? "" : ",") + std::to_string(c);
  return list + (CPU_COUNT(&set) == 1 ? " (pinned)" : " (NOT pinned: run with taskset -c N)");
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::AddCustomContext("cpus", cpuContext());
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
