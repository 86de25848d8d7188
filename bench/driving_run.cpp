// Driving run costs, headless: a whole level run of 90 s of game time at 60
// frames per second (wall time and speed-up over real time), and one frame of
// the run (logic and physics) with the car under way.
#include <benchmark/benchmark.h>

#include <chrono>
#include <sstream>

#include "modules/modules.h"
#include "app/session.h"
#include "driving/gameplay.h"

namespace {

constexpr int kFramesPerRun = 90 * 60;

void must(app::Session& s, const std::string& line) {
  app::CommandResult r = s.execute(line);
  if (!r.ok) {
    std::fprintf(stderr, "bench: %s: %s\n", line.c_str(), r.message.c_str());
    std::abort();
  }
}

// The car drives under full throttle; `crawl` caps its speed so that it
// stays on the level's first straight for the whole measurement.
void startRun(app::Session& s, const char* level, bool crawl) {
  must(s, std::string("store set Levels ") + level);
  must(s, "load GamePlay");
  must(s, "frames 1");
  if (crawl) must(s, "set object:Player/Vehicle0.VehicleController.maxSpeed 1.2");
  must(s, "axis Vertical 1");
}

void BM_DrivingLevelRun90s(benchmark::State& st) {
  game::registerModules();
  std::ostringstream out;
  double wall = 0;
  bool endedEarly = false;
  for (auto _ : st) {
    st.PauseTiming();
    app::Session s({}, out);
    // Level 2: a longer countdown, traffic on the road.
    startRun(s, "2", true);
    st.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kFramesPerRun; ++i) s.runFrame();
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    endedEarly = endedEarly || s.engine().activeSceneName() != "GamePlay";
  }
  if (endedEarly) st.SkipWithError("the run ended before 90 s");
  const double perRun = wall / static_cast<double>(st.iterations());
  st.counters["wall_s_per_run"] = perRun;
  st.counters["x_real_time"] = 90.0 / perRun;
}
BENCHMARK(BM_DrivingLevelRun90s)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_GamePlayFrame(benchmark::State& st) {
  game::registerModules();
  std::ostringstream out;
  app::Session s({}, out);
  startRun(s, "0", false);
  // Up to speed on the first straight.
  for (int i = 0; i < 120; ++i) s.runFrame();
  int frames = 0;
  for (auto _ : st) {
    s.runFrame();
    // Keep the car on the straight: start the run again every few seconds.
    if (++frames == 240) {
      st.PauseTiming();
      startRun(s, "0", false);
      for (int i = 0; i < 120; ++i) s.runFrame();
      frames = 0;
      st.ResumeTiming();
    }
  }
}
BENCHMARK(BM_GamePlayFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
