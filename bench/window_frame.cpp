// The window front end on the GamePlay scene, car under way: the cost of one
// whole frame in the window (events, logic and physics, drawing), the logic
// and physics part of it, and the same logic headless. Drawing runs after
// the frame's logic, never during it, so the logic should cost the same in
// both (the headless frame with cold caches shows what a software
// rasteriser's traffic alone costs the logic). Needs a display: run it under xvfb-run (Mesa's software OpenGL) or
// on a desktop; without one it reports an error and measures nothing.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <vector>

#include "app/session.h"
#include "app/window/window_front_end.h"
#include "modules/modules.h"

namespace {

using Clock = std::chrono::steady_clock;

void must(app::Session& s, const std::string& line) {
  app::CommandResult r = s.execute(line);
  if (!r.ok) {
    std::fprintf(stderr, "bench: %s: %s\n", line.c_str(), r.message.c_str());
    std::abort();
  }
}

void startRun(app::Session& s) {
  must(s, "store set Levels 2");
  must(s, "load GamePlay");
  must(s, "frames 1");
  // Slow enough to stay on the first straight for the whole measurement.
  must(s, "set object:Player/Vehicle0.VehicleController.maxSpeed 1.2");
  must(s, "axis Vertical 1");
  must(s, "frames 30");
}

app::window::WindowFrontEnd* window(benchmark::State& st) {
  static std::unique_ptr<app::window::WindowFrontEnd> fe;
  static std::string err;
  if (!fe) {
    fe = std::make_unique<app::window::WindowFrontEnd>();
    app::window::WindowOptions o;
    o.vsync = false;
    o.audio = false;
    if (!fe->open(o, err)) err = "no window: " + err;
  }
  if (!err.empty()) {
    st.SkipWithError(err.c_str());
    return nullptr;
  }
  return fe.get();
}

// `cold`: 64 MiB are walked between frames (untimed), as a software
// rasteriser does to the caches between two frames of logic.
void headlessFrame(benchmark::State& st, bool cold) {
  game::registerModules();
  std::ostringstream out;
  app::Session s({}, out);
  startRun(s);
  static std::vector<char> other(64 << 20);
  for (auto _ : st) {
    if (cold) {
      st.PauseTiming();
      for (size_t i = 0; i < other.size(); i += 64) other[i]++;
      st.ResumeTiming();
    }
    s.runFrame();
  }
  if (s.engine().activeSceneName() != "GamePlay") st.SkipWithError("the run ended during the measurement");
}
void BM_HeadlessFrame(benchmark::State& st) { headlessFrame(st, false); }
void BM_HeadlessFrameColdCaches(benchmark::State& st) { headlessFrame(st, true); }
BENCHMARK(BM_HeadlessFrame)->Unit(benchmark::kMicrosecond)->Iterations(600);
BENCHMARK(BM_HeadlessFrameColdCaches)->Unit(benchmark::kMicrosecond)->Iterations(600);

// One frame in the window, split: logic and physics (the engine's frame),
// drawing and presenting, and the window's events.
void BM_WindowFrame(benchmark::State& st) {
  game::registerModules();
  app::window::WindowFrontEnd* fe = window(st);
  if (!fe) return;
  std::ostringstream out;
  app::Session s(fe->attach({}), out);
  startRun(s);
  double logic = 0;
  const app::window::FrameTimes before = fe->times();
  for (auto _ : st) {
    fe->pumpEvents();
    auto t0 = Clock::now();
    s.engine().frame();
    logic += std::chrono::duration<double>(Clock::now() - t0).count();
    fe->render();
  }
  if (s.engine().activeSceneName() != "GamePlay") st.SkipWithError("the run ended during the measurement");
  const double n = static_cast<double>(st.iterations());
  const double render = fe->times().renderSeconds - before.renderSeconds;
  st.counters["logic_us"] = logic / n * 1e6;
  st.counters["render_us"] = render / n * 1e6;
  st.counters["render_share"] = render / (render + logic);
  st.counters["fps"] = n / (logic + render + fe->times().eventSeconds - before.eventSeconds);
}
BENCHMARK(BM_WindowFrame)->Unit(benchmark::kMicrosecond)->Iterations(600);

}  // namespace

BENCHMARK_MAIN();
