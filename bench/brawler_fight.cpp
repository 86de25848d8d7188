// A fight run headless: one player against N awake enemies, all with physics
// bodies, for 60 s of game time (3600 frames). Reports the wall time per
// fight, the ratio of game time to wall time, and the cost per unit per
// frame.

#include <benchmark/benchmark.h>

#include "engine/engine.h"
#include "engine/physics/physics.h"
#include "modules/modules.h"
#include "packages/brawler/enemy_ai.h"
#include "packages/brawler/health.h"
#include "packages/brawler/input_manager.h"

namespace {

constexpr int kFrames = 3600;  // 60 s at 60 frames per second

void BM_Fight(benchmark::State& state) {
  const int enemies = static_cast<int>(state.range(0));
  game::registerModules();
  for (auto _ : state) {
    state.PauseTiming();
    auto e = std::make_unique<eng::Engine>();
    game::installModules(*e);
    eng::SceneObject& floor = e->createObject("Ground");
    floor.setLayer(10);
    floor.setPosition({0, -0.5f, 0});
    floor.addComponent<eng::BoxCollider>().size = {400, 1, 20};
    e->createObject("InputManager").addComponent<brawler::InputManager>();
    e->spawn(*eng::resources().getTemplate("AudioPlayer"), {}, eng::Quat::identity());
    eng::SceneObject* p =
        e->spawn(*eng::resources().getTemplate("Fighting/Fighters/DefaultFighter"), {}, eng::Quat::identity());
    auto* h = p->getComponent<brawler::Health>();
    h->maxHealth = h->currentHealth = 2000000000;  // the fight lasts the whole minute
    auto enemy = eng::resources().getTemplate("Fighting/Enemies/Thug");
    for (int i = 0; i < enemies; ++i) {
      const float side = i % 2 ? 1.f : -1.f;
      eng::SceneObject* o =
          e->spawn(*enemy, {side * (2.f + 0.8f * static_cast<float>(i / 2)), 0, static_cast<float>(i % 5) - 2.f},
                   eng::Quat::identity());
      auto* ai = o->getComponent<brawler::EnemyAI>();
      ai->sightDistance = 1000;
      ai->Wake();
    }
    state.ResumeTiming();
    e->runFrames(kFrames);
    state.PauseTiming();
    e.reset();
    state.ResumeTiming();
  }
  const double units = enemies + 1;
  state.counters["realtime_ratio"] =
      benchmark::Counter(60.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["ns_per_unit_frame"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kFrames * units * 1e-9,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Fight)->Arg(10)->Arg(30)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
