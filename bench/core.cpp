// Engine core costs: the frame loop, pending delayed calls and routines, and
// loading a large JSON scene.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "engine/data/internal/scene_builder.h"
#include "engine/engine.h"

using namespace eng;

namespace {

struct Spinner : ScriptComponent {
  float angle = 0;
  void tick() override { angle += gameTime().deltaTime(); }
  void Ping() { angle += 1; }
  static void bind(ClassBinder<Spinner>& b) { b.field("angle", &Spinner::angle).op("Ping", &Spinner::Ping); }
};

constexpr int kObjects = 10000;

void BM_FrameLoopTicking(benchmark::State& st) {
  Engine e;
  classes().add<Spinner>("Spinner");
  for (int i = 0; i < kObjects; ++i) e.createObject("o").addComponent<Spinner>();
  e.frame();
  for (auto _ : st) e.frame();
  st.counters["ns_per_component"] =
      benchmark::Counter(static_cast<double>(st.iterations()) * kObjects, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameLoopTicking)->Unit(benchmark::kMicrosecond);

void BM_BareVirtualLoop(benchmark::State& st) {
  // The same components, ticked by a plain loop of virtual calls.
  Engine e;
  classes().add<Spinner>("Spinner");
  std::vector<Component*> v;
  for (int i = 0; i < kObjects; ++i) v.push_back(&e.createObject("o").addComponent<Spinner>());
  for (auto _ : st) {
    for (Component* c : v) c->tick();
    benchmark::ClobberMemory();
  }
  st.counters["ns_per_component"] =
      benchmark::Counter(static_cast<double>(st.iterations()) * kObjects, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BareVirtualLoop)->Unit(benchmark::kMicrosecond);

struct Sleeper : ScriptComponent {
  TimedRoutine nap() { co_await waitSeconds(1e6f); }
};

void BM_PendingCallsAndRoutines(benchmark::State& st) {
  Engine e;
  classes().add<Spinner>("Spinner");
  auto& host = e.createObject("host");
  auto& s = host.addComponent<Spinner>();
  auto& sl = host.addComponent<Sleeper>();
  for (int i = 0; i < kObjects; ++i) {
    s.scheduleCall("Ping", 1e6f);
    sl.startRoutine(sl.nap());
  }
  e.frame();
  for (auto _ : st) e.frame();
  st.counters["calls"] = static_cast<double>(e.pendingCallCount());
  st.counters["routines"] = static_cast<double>(e.routineCount());
}
BENCHMARK(BM_PendingCallsAndRoutines)->Unit(benchmark::kMicrosecond);

std::string bigScene(int n) {
  std::ostringstream s;
  s << "{\"objects\": [";
  for (int i = 0; i < n; ++i) {
    s << (i ? "," : "") << "{\"name\": \"o" << i << "\", \"position\": [" << i << ", 0, 0], \"euler\": [0, " << i
      << ", 0], \"components\": [{\"class\": \"Spinner\", \"angle\": " << i << "}], \"children\": [{\"name\": \"c\"}]}";
  }
  s << "]}";
  return s.str();
}

long peakRssKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

void BM_SceneLoad1000(benchmark::State& st) {
  Engine e;
  classes().add<Spinner>("Spinner");
  std::string text = bigScene(1000);
  long before = peakRssKb();
  for (auto _ : st) {
    auto built = SceneBuilder::buildSceneText(text, "big.json");
    if (!built.error.empty()) st.SkipWithError(built.error.c_str());
    e.adoptRoots(std::move(built.roots));
    st.PauseTiming();
    e.clearWorld();
    st.ResumeTiming();
  }
  st.counters["peak_rss_growth_kb"] = static_cast<double>(peakRssKb() - before);
  st.counters["file_kb"] = text.size() / 1024.0;
}
BENCHMARK(BM_SceneLoad1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
