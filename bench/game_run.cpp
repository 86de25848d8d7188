// `game run` of a long scenario: 36,000 frames (ten minutes of game time at
// 60 frames a second) of a scene with 200 objects whose components tick,
// through the runner's own entry point. Reports the wall time per run and
// how many times faster than real time that is.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "modules/modules.h"
#include "app/runner.h"
#include "engine/engine.h"

namespace {

// A typical per-frame script: moves and turns its object, counts its frames.
class Drifter : public eng::ScriptComponent {
 public:
  float speed = 1;
  int32_t frames = 0;
  void tick() override {
    float dt = eng::gameTime().deltaTime();
    object().translate(eng::Vec3{0, 0, speed * dt});
    object().rotate(eng::Vec3{0, 45 * dt, 0});
    ++frames;
  }
  static void bind(eng::ClassBinder<Drifter>& b) {
    b.field("speed", &Drifter::speed).field("frames", &Drifter::frames);
  }
};

std::string makeSceneFolder() {
  std::string dir = (std::filesystem::temp_directory_path() / ("game_run_bench_" + std::to_string(getpid()))).string();
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/build.json") << R"({"scenes": ["Crowd"]})";
  std::ostringstream s;
  s << R"({"objects": [)";
  for (int i = 0; i < 200; ++i) {
    s << (i ? "," : "") << R"({"name": "Walker)" << i << R"(", "position": [)" << i % 20 << ", 0, " << i / 20
      << R"(], "components": [{"class": "Drifter", "speed": )" << 0.5 + (i % 7) * 0.25 << "}";
    // Every tenth carries a label, as a name tag would.
    if (i % 10 == 0) s << R"(, {"class": "Text", "text": "walker"})";
    s << "]}";
  }
  s << "]}";
  std::ofstream(dir + "/Crowd.json") << s.str();
  return dir;
}

void BM_GameRun36000Frames(benchmark::State& state) {
  game::registerModules();
  eng::classes().add<Drifter>("Drifter");
  std::string dir = makeSceneFolder();
  app::SessionOptions o;
  o.sceneFolder = dir;
  const std::string script =
      "load Crowd\nframes 36000\nexpect time.frame == 36000\nexpect Drifter#199.frames == 36000\n";
  for (auto _ : state) {
    std::ostringstream out;
    bool ok = app::runScenarioText(script, "bench.scn", o, out);
    if (!ok) state.SkipWithError(out.str().c_str());
  }
  // Game seconds per wall second: 600 s of play per run.
  state.counters["x_real_time"] =
      benchmark::Counter(600.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_GameRun36000Frames)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
