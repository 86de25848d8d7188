// How the engine's costs grow with the scene: clearing the world, loading a
// scene, spawning and removing one object per frame, and the visibility
// pass, each at 1k, 10k and 100k objects. Every figure is per object (or,
// for spawn + remove, the frame's extra time over the same frame without
// them), so a linear cost shows as the same number at every size.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/data/internal/scene_builder.h"
#include "engine/engine.h"
#include "engine/module.h"
#include "engine/render/camera.h"
#include "engine/render/render_service.h"
#include "engine/render/renderer.h"

using namespace eng;

namespace {

// A component without frame hooks, as most of a scene's are.
struct Marker : ScriptComponent {
  int value = 0;
  static void bind(ClassBinder<Marker>& b) { b.field("value", &Marker::value); }
};

// What a spawned object runs every frame.
struct Mover : ScriptComponent {
  float travelled = 0;
  void tick() override { travelled += gameTime().deltaTime(); }
  static void bind(ClassBinder<Mover>& b) { b.field("travelled", &Mover::travelled); }
};

void registerClasses() {
  eng::registerModule(eng::engineModule());  // Renderer, Camera
  classes().add<Marker>("Marker");
  classes().add<Mover>("Mover");
}

void perObject(benchmark::State& st, int64_t n) {
  st.counters["ns_per_object"] = benchmark::Counter(static_cast<double>(st.iterations()) * static_cast<double>(n),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// n roots, each with a Marker and one child.
void fillWorld(Engine& e, int n) {
  for (int i = 0; i < n; ++i) {
    SceneObject& o = e.createObject("o" + std::to_string(i));
    o.setLocalPosition({static_cast<float>(i % 100), 0, static_cast<float>(i / 100)});
    o.addComponent<Marker>().value = i;
    e.createObject("c", &o);
  }
}

void BM_ClearWorld(benchmark::State& st) {
  const int n = static_cast<int>(st.range(0));
  Engine e;
  registerClasses();
  for (auto _ : st) {
    st.PauseTiming();
    fillWorld(e, n);
    st.ResumeTiming();
    e.clearWorld();
  }
  perObject(st, n);
}
BENCHMARK(BM_ClearWorld)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

std::string sceneText(int n) {
  std::ostringstream s;
  s << "{\"objects\": [";
  for (int i = 0; i < n; ++i)
    s << (i ? "," : "") << "{\"name\": \"o" << i << "\", \"position\": [" << i % 100 << ", 0, " << i / 100
      << "], \"components\": [{\"class\": \"Marker\", \"value\": " << i << "}], \"children\": [{\"name\": \"c\"}]}";
  s << "]}";
  return s.str();
}

struct SceneFolder {
  std::filesystem::path dir;
  explicit SceneFolder(int n) {
    dir = std::filesystem::temp_directory_path() / ("bench_growth_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "build.json") << R"({"scenes": ["Big", "Empty"]})";
    std::ofstream(dir / "Big.json") << sceneText(n);
    std::ofstream(dir / "Empty.json") << R"({"objects": []})";
  }
  ~SceneFolder() { std::filesystem::remove_all(dir); }
};

// The whole load from the file: parse, build, replace the previous scene's
// objects (the same scene, so every load also unloads n objects).
void BM_LoadScene(benchmark::State& st) {
  const int n = static_cast<int>(st.range(0));
  SceneFolder folder(n);
  Engine e;
  registerClasses();
  e.setSceneFolder(folder.dir.string());
  if (!e.loadSceneNow("Big").ok) st.SkipWithError("load failed");
  for (auto _ : st) {
    SceneLoadResult r = e.loadSceneNow("Big");
    if (!r.ok) st.SkipWithError(r.error.c_str());
  }
  perObject(st, n);
}
BENCHMARK(BM_LoadScene)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

std::shared_ptr<const ObjectTemplate> moverTemplate() {
  const auto file = std::filesystem::temp_directory_path() / ("bench_mover_" + std::to_string(::getpid()) + ".json");
  std::ofstream(file) << R"({"object": {"name": "Spawned", "components": [{"class": "Mover"}, {"class": "Marker"}],
                            "children": [{"name": "Part"}]}})";
  std::string err;
  auto t = SceneBuilder::loadTemplate("Mover", file.string(), err);
  std::filesystem::remove(file);
  return t;
}

// A world of n objects with the render service installed, as in the game;
// each frame spawns one object and removes the one spawned the frame before.
void BM_SpawnRemovePerFrame(benchmark::State& st) {
  const int n = static_cast<int>(st.range(0));
  const bool spawning = st.range(1) != 0;
  Engine e;
  registerClasses();
  installRender(e);
  fillWorld(e, n);
  auto t = moverTemplate();
  if (!t) st.SkipWithError("template failed");
  e.runFrames(2);
  Ref<SceneObject> last;
  for (auto _ : st) {
    if (spawning) {
      if (SceneObject* o = last.get()) e.remove(*o);
      last = e.spawn(*t, {0, 0, 0}, Quat());
    }
    e.frame();
  }
}
// (n, 0) is the same frame without the spawn and removal: its baseline.
BENCHMARK(BM_SpawnRemovePerFrame)
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Unit(benchmark::kMicrosecond);

// n renderers on a grid in front of a main camera, standing still as a
// level's do, and as many again under an inactive root (a level not played).
void BM_Visibility(benchmark::State& st) {
  const int n = static_cast<int>(st.range(0));
  Engine e;
  registerClasses();
  installRender(e);
  SceneObject& cam = e.createObject("Main Camera");
  cam.setTag("MainCamera");
  cam.addComponent<Camera>().farClip = 100000;
  const int side = static_cast<int>(std::sqrt(static_cast<double>(n)));
  SceneObject& played = e.createObject("Played");
  SceneObject& other = e.createObject("Other");
  other.setActive(false);
  for (SceneObject* level : {&played, &other})
    for (int i = 0; i < n; ++i) {
      SceneObject& o = e.createObject("r", level);
      const float x = static_cast<float>(i % side) - static_cast<float>(side) * 0.5f;
      o.setLocalPosition({x * 2.0f, 0, 10.0f + static_cast<float>(i / side)});
      o.addComponent<Renderer>();
    }
  e.runFrames(2);
  for (auto _ : st) e.frame();
  perObject(st, n);
}
BENCHMARK(BM_Visibility)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
