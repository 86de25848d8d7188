// Engine core costs: hook dispatch against a bare virtual loop, delayed calls
// that really fire, routines, and loading a large JSON scene.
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

void perComponent(benchmark::State& st, int64_t n) {
  st.counters["ns_per_component"] = benchmark::Counter(static_cast<double>(st.iterations()) * static_cast<double>(n),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The frame's `tick` dispatch over N components; its baseline is the bare
// virtual loop below over the same components.
void BM_FrameLoopTicking(benchmark::State& st) {
  const int n = static_cast<int>(st.range(0));
  Engine e;
  classes().add<Spinner>("Spinner");
  for (int i = 0; i < n; ++i) e.createObject("o").addComponent<Spinner>();
  e.frame();
  for (auto _ : st) e.frame();
  perComponent(st, n);
}
BENCHMARK(BM_FrameLoopTicking)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_BareVirtualLoop(benchmark::State& st) {
  const int n = static_cast<int>(st.range(0));
  Engine e;
  classes().add<Spinner>("Spinner");
  std::vector<Component*> v;
  for (int i = 0; i < n; ++i) v.push_back(&e.createObject("o").addComponent<Spinner>());
  for (auto _ : st) {
    for (Component* c : v) c->tick();
    benchmark::ClobberMemory();
  }
  perComponent(st, n);
}
BENCHMARK(BM_BareVirtualLoop)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Each fired call schedules itself again one period later, so the pending
// count stays at kPending and `due` calls fire in every frame.
struct Pinger : ScriptComponent {
  float period = 1;
  int64_t fired = 0;
  void Ping() {
    ++fired;
    scheduleCall("Ping", period);
  }
  static void bind(ClassBinder<Pinger>& b) { b.op("Ping", &Pinger::Ping); }
};

constexpr int kPending = 10000;
constexpr int kPingers = 100;

// A frame of the same engine with the same objects and no calls: what the
// delayed-call figures are measured against.
void BM_FrameWithoutCalls(benchmark::State& st) {
  Engine e;
  classes().add<Pinger>("Pinger");
  for (int i = 0; i < kPingers; ++i) e.createObject("p").addComponent<Pinger>();
  e.frame();
  for (auto _ : st) e.frame();
}
BENCHMARK(BM_FrameWithoutCalls)->Unit(benchmark::kMicrosecond);

void BM_DelayedCallsFiring(benchmark::State& st) {
  const int due = static_cast<int>(st.range(0));
  Engine e;
  classes().add<Pinger>("Pinger");
  std::vector<Pinger*> pingers;
  const double dt = e.frameDuration();
  const float period = static_cast<float>(dt * (kPending / due));
  for (int i = 0; i < kPingers; ++i) {
    pingers.push_back(&e.createObject("p").addComponent<Pinger>());
    pingers.back()->period = period;
  }
  // Due times in the middle of frames, `due` of them in each.
  for (int i = 0; i < kPending; ++i)
    pingers[i % kPingers]->scheduleCall("Ping", static_cast<float>(dt * (i / due + 0.5)));
  e.runFrames(kPending / due + 1);  // settle into the steady state
  int64_t before = 0;
  for (Pinger* p : pingers) before += p->fired;
  for (auto _ : st) e.frame();
  int64_t fired = -before;
  for (Pinger* p : pingers) fired += p->fired;
  st.counters["pending"] = static_cast<double>(e.pendingCallCount());
  st.counters["fired_per_frame"] = static_cast<double>(fired) / static_cast<double>(st.iterations());
  // Frame time per fired call (each fire also schedules one); subtract
  // BM_FrameWithoutCalls / due for the calls alone.
  st.counters["ns_per_call"] =
      benchmark::Counter(static_cast<double>(fired), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DelayedCallsFiring)->Arg(1)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Routines that wake every frame, by a frame wait or a seconds wait; the
// baseline resumes the very same coroutines in a bare loop.
struct Looper : ScriptComponent {
  int64_t resumes = 0;
  static void bind(ClassBinder<Looper>&) {}
  TimedRoutine everyFrame() {
    for (;;) {
      co_await waitFrame();
      ++resumes;
    }
  }
  TimedRoutine everySeconds(float s) {
    for (;;) {
      co_await waitSeconds(s);
      ++resumes;
    }
  }
};

constexpr int kRoutines = 10000;

void BM_RoutinesResumed(benchmark::State& st) {
  const bool seconds = st.range(0) != 0;
  Engine e;
  classes().add<Looper>("Looper");
  std::vector<Looper*> hosts;
  for (int i = 0; i < kPingers; ++i) hosts.push_back(&e.createObject("l").addComponent<Looper>());
  // A seconds wait of one frame's time wakes in every frame.
  const float s = static_cast<float>(e.frameDuration());
  for (int i = 0; i < kRoutines; ++i) {
    Looper& l = *hosts[i % kPingers];
    l.startRoutine(seconds ? l.everySeconds(s) : l.everyFrame());
  }
  e.runFrames(2);
  int64_t before = 0;
  for (Looper* l : hosts) before += l->resumes;
  for (auto _ : st) e.frame();
  int64_t resumed = -before;
  for (Looper* l : hosts) resumed += l->resumes;
  st.counters["resumed_per_frame"] = static_cast<double>(resumed) / static_cast<double>(st.iterations());
  st.counters["ns_per_resume"] =
      benchmark::Counter(static_cast<double>(resumed), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RoutinesResumed)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_BareCoroutineResume(benchmark::State& st) {
  Engine e;
  classes().add<Looper>("Looper");
  Looper& l = e.createObject("l").addComponent<Looper>();
  std::vector<TimedRoutine::Handle> hs;
  for (int i = 0; i < kRoutines; ++i) hs.push_back(l.everyFrame().release());
  for (auto _ : st) {
    for (auto h : hs) h.resume();
    benchmark::ClobberMemory();
  }
  for (auto h : hs) h.destroy();
  st.counters["ns_per_resume"] = benchmark::Counter(static_cast<double>(st.iterations()) * kRoutines,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BareCoroutineResume)->Unit(benchmark::kMicrosecond);

// Sleeping calls and routines: a frame with them should cost what a frame
// without them does (BM_FrameWithoutCalls).
struct Sleeper : ScriptComponent {
  TimedRoutine nap() { co_await waitSeconds(1e6f); }
  static void bind(ClassBinder<Sleeper>&) {}
};

void BM_PendingCallsAndRoutines(benchmark::State& st) {
  Engine e;
  classes().add<Spinner>("Spinner");
  classes().add<Sleeper>("Sleeper");
  auto& host = e.createObject("host");
  auto& s = host.addComponent<Spinner>();
  auto& sl = host.addComponent<Sleeper>();
  for (int i = 0; i < kPending; ++i) {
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
