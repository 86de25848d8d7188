// The explosion's cost against the physics it drives: ten boxes exploding in
// one frame with 30 shrapnel pieces each (300 rigid bodies), the explosion
// frame and the frames after it, each beside the same frame of the engine
// alone, with the same 300 bodies spawned from the same template and pushed
// with forces drawn the same way. The ratio of each pair is what the game's
// own code adds to the physics cost.
//
// Frames are one physics step each (frame duration 0.02 s).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "effects/boom_box.h"
#include "effects/camera_shaker.h"
#include "engine/data/internal/scene_builder.h"
#include "engine/engine.h"
#include "engine/physics/physics.h"
#include "modules/modules.h"

namespace {

constexpr int kBoxes = 10;
constexpr int kPieces = 30;

std::shared_ptr<const eng::ObjectTemplate> pieceTemplate() {
  static std::shared_ptr<const eng::ObjectTemplate> t = [] {
    auto dir = std::filesystem::temp_directory_path() / ("explosion_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "Piece.json") << R"({"object": {"name": "Piece", "tag": "shrapnel", "components": [
        {"class": "BoxCollider", "size": [0.2, 0.2, 0.2]}, {"class": "Rigidbody", "mass": 0.5}]}})";
    std::string err;
    return eng::SceneBuilder::loadTemplate("Piece", (dir / "Piece.json").string(), err);
  }();
  return t;
}

// A floor, a shaking camera and ten boxes a few metres apart.
struct World {
  eng::Engine e;
  std::vector<BoomBox*> boxes;
  explicit World(bool withBoxes) {
    game::registerModules();
    game::installModules(e);
    e.setFrameDuration(eng::Time::kFixedStep);
    eng::random().seed(3);
    eng::SceneObject& floor = e.createObject("Floor");
    floor.setPosition({0, -0.5f, 0});
    floor.addComponent<eng::BoxCollider>().size = {100, 1, 100};
    e.createObject("Main Camera").addComponent<CameraShaker>();
    for (int i = 0; withBoxes && i < kBoxes; ++i) {
      eng::SceneObject& o = e.createObject("Box");
      o.setPosition({static_cast<float>(i % 5) * 6 - 12, 0.5f, static_cast<float>(i / 5) * 6});
      auto& b = o.addComponent<BoomBox>();
      b.destroyObject = true;
      b.explosiveForce.addExplosiveForce = b.explosiveForce.shakeTheCamera = true;
      b.explosiveForce.shakePower = 100;
      b.shrapnel.generateShrapnel = b.shrapnel.randomizeScale = true;
      b.shrapnel.shrapnelMin = b.shrapnel.shrapnelMax = kPieces;
      b.shrapnel.shrapnelFragments = {pieceTemplate()};
      boxes.push_back(&b);
    }
    e.frame();  // containers, first step
  }
  void explodeAll() {
    for (BoomBox* b : boxes) b->pointerPressed();
  }
  // The same bodies without the game: spawned, scaled and pushed by hand.
  void spawnBare() {
    eng::Random& rnd = eng::random();
    for (int i = 0; i < kBoxes; ++i) {
      const eng::Vec3 at{static_cast<float>(i % 5) * 6 - 12, 0.5f, static_cast<float>(i / 5) * 6};
      for (int k = 0; k < kPieces; ++k) {
        eng::SceneObject* p = e.spawn(*pieceTemplate(), at, eng::Quat::euler(rnd.range(0, 360) * 1.0f, 0, 0));
        p->getComponent<eng::Rigidbody>()->addForce({rnd.range(-200.f, 200.f), rnd.range(200.f, 400.f), 0});
      }
    }
  }
};

void BM_ExplosionFrame(benchmark::State& state) {
  const bool game = state.range(0) == 1;
  for (auto _ : state) {
    state.PauseTiming();
    auto w = std::make_unique<World>(game);
    state.ResumeTiming();
    if (game)
      w->explodeAll();
    else
      w->spawnBare();
    w->e.frame();
    state.PauseTiming();
    w.reset();
    state.ResumeTiming();
  }
  state.SetLabel(game ? "ten boxes exploding" : "engine alone: the same 300 bodies");
}
BENCHMARK(BM_ExplosionFrame)->Arg(1)->Arg(0)->ArgName("game")->Unit(benchmark::kMicrosecond)->Iterations(30);

void BM_FramesAfterExplosion(benchmark::State& state) {
  const bool game = state.range(0) == 1;
  auto w = std::make_unique<World>(game);
  if (game)
    w->explodeAll();
  else
    w->spawnBare();
  w->e.frame();
  for (auto _ : state) w->e.frame();
  state.SetLabel(game ? "300 pieces flying, shake running" : "engine alone: 300 bodies flying");
}
BENCHMARK(BM_FramesAfterExplosion)->Arg(1)->Arg(0)->ArgName("game")->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace

BENCHMARK_MAIN();
