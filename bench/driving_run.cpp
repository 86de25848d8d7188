// Driving run costs, headless: a whole level run of 90 s of game time at 60
// frames per second (wall time and speed-up over real time), and one frame of
// the run (logic and physics) with the car under way.
#include <benchmark/benchmark.h>

#include <chrono>
#include <sstream>

#include "app/register_classes.h"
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

// Level 2 carries traffic and a longer countdown; the car rolls forward under
// light throttle while the countdown and the traffic run.
void startRun(app::Session& s, const char* level, const char* throttle) {
  must(s, std::string("store set Levels ") + level);
  must(s, "load GamePlay");
  must(s, "frames 1");
  must(s, std::string("axis Vertical ") + throttle);
}

void BM_DrivingLevelRun90s(benchmark::State& st) {
  app::registerAllClasses();
  std::ostringstream out;
  double wall = 0;
  for (auto _ : st) {
    st.PauseTiming();
    app::Session s({}, out);
    startRun(s, "2", "0.25");
    st.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kFramesPerRun; ++i) s.runFrame();
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    st.PauseTiming();
    if (s.engine().activeSceneName() != "GamePlay") st.SkipWithError("the run ended before 90 s");
    st.ResumeTiming();
  }
  const double perRun = wall / static_cast<double>(st.iterations());
  st.counters["wall_s_per_run"] = perRun;
  st.counters["x_real_time"] = 90.0 / perRun;
}
BENCHMARK(BM_DrivingLevelRun90s)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_GamePlayFrame(benchmark::State& st) {
  app::registerAllClasses();
  std::ostringstream out;
  app::Session s({}, out);
  startRun(s, "0", "1");
  // Up to speed on the first straight.
  for (int i = 0; i < 120; ++i) s.runFrame();
  int frames = 0;
  for (auto _ : st) {
    s.runFrame();
    // Keep the car on the straight: start the run again every few seconds.
    if (++frames == 240) {
      st.PauseTiming();
      startRun(s, "0", "1");
      for (int i = 0; i < 120; ++i) s.runFrame();
      frames = 0;
      st.ResumeTiming();
    }
  }
}
BENCHMARK(BM_GamePlayFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
