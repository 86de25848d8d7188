// Engine core costs: hook dispatch against a bare virtual loop, delayed calls
// that really fire, routines, and loading a large JSON scene.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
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

// Wall time of one call of `f`, in ns.
template <class F>
double timed(F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  const auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::nano>(t1 - t0).count();
}

// Runs `ours` and `bare` alternately (which goes first alternates too) so the
// two share the machine's state of the moment, and reports both per unit of
// work, the difference and the ratio. The benchmark's own time is ours.
template <class Ours, class Bare>
void interleaved(benchmark::State& st, double unitsPerRun, Ours&& ours, Bare&& bare) {
  double tOurs = 0, tBare = 0;
  bool oursFirst = true;
  for (auto _ : st) {
    double o, b;
    if (oursFirst) {
      o = timed(ours);
      b = timed(bare);
    } else {
      b = timed(bare);
      o = timed(ours);
    }
    oursFirst = !oursFirst;
    tOurs += o;
    tBare += b;
    st.SetIterationTime(o * 1e-9);
  }
  const double units = unitsPerRun * static_cast<double>(st.iterations());
  st.counters["ours_ns"] = tOurs / units;
  st.counters["bare_ns"] = tBare / units;
  st.counters["diff_ns"] = (tOurs - tBare) / units;
  st.counters["ratio"] = tOurs / tBare;
}

// The frame's `tick` dispatch over N components against a bare virtual loop
// over the same components in the same order, run alternately.
void BM_HookDispatch(benchmark::State& st) {
  const int n = static_cast<int>(st.range(0));
  Engine e;
  classes().add<Spinner>("Spinner");
  std::vector<Component*> v;
  for (int i = 0; i < n; ++i) v.push_back(&e.createObject("o").addComponent<Spinner>());
  e.frame();
  interleaved(
      st, n, [&] { e.frame(); },
      [&] {
        for (Component* c : v) c->tick();
        benchmark::ClobberMemory();
      });
}
BENCHMARK(BM_HookDispatch)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->MinTime(0.5)
    ->Unit(benchmark::kMicrosecond);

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

// Times frames of `e` and reports how many of the pingers' calls fired per
// frame and the frame time per fired call (each fire also schedules one;
// subtract BM_FrameWithoutCalls / due for the calls alone).
void timeFiring(benchmark::State& st, Engine& e, const std::vector<Pinger*>& pingers) {
  int64_t before = 0;
  for (Pinger* p : pingers) before += p->fired;
  for (auto _ : st) e.frame();
  int64_t fired = -before;
  for (Pinger* p : pingers) fired += p->fired;
  st.counters["pending"] = static_cast<double>(e.pendingCallCount());
  st.counters["fired_per_frame"] = static_cast<double>(fired) / static_cast<double>(st.iterations());
  st.counters["ns_per_call"] =
      benchmark::Counter(static_cast<double>(fired), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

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
  timeFiring(st, e, pingers);
}
BENCHMARK(BM_DelayedCallsFiring)->Arg(1)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The same with a period of its own for each of the 100 components (from P
// to 2P, P set for about `due` calls per frame): calls come due out of the
// order they were scheduled in, so the queue sorts them (the figure above
// has every call scheduled after the ones before it).
void BM_DelayedCallsMixedDelays(benchmark::State& st) {
  const int due = static_cast<int>(st.range(0));
  Engine e;
  classes().add<Pinger>("Pinger");
  std::vector<Pinger*> pingers;
  const double dt = e.frameDuration();
  // Calls per frame: sum over the pending ones of dt / period, about
  // kPending * ln 2 * dt / P.
  const double p = kPending * 0.6931 * dt / due;
  for (int i = 0; i < kPingers; ++i) {
    pingers.push_back(&e.createObject("p").addComponent<Pinger>());
    pingers.back()->period = static_cast<float>(p * (1 + static_cast<double>(i) / kPingers));
  }
  for (int i = 0; i < kPending; ++i)
    pingers[i % kPingers]->scheduleCall("Ping", static_cast<float>(dt * (i / due + 0.5)));
  e.runFrames(static_cast<int>(4 * p / dt) + 1);  // settle into the steady state
  timeFiring(st, e, pingers);
}
BENCHMARK(BM_DelayedCallsMixedDelays)->Arg(1)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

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

// The engine's routine phase against a bare loop resuming 10,000 other
// coroutines of the same function, run alternately.
void BM_RoutineResume(benchmark::State& st) {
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
  Looper& bareHost = e.createObject("bare").addComponent<Looper>();
  std::vector<TimedRoutine::Handle> hs;
  for (int i = 0; i < kRoutines; ++i)
    hs.push_back((seconds ? bareHost.everySeconds(s) : bareHost.everyFrame()).release());
  for (auto h : hs) h.resume();  // up to the first wait, as a started routine
  e.runFrames(2);
  int64_t before = 0;
  for (Looper* l : hosts) before += l->resumes;
  const int64_t bareBefore = bareHost.resumes;
  interleaved(
      st, kRoutines, [&] { e.frame(); },
      [&] {
        for (auto h : hs) h.resume();
        benchmark::ClobberMemory();
      });
  int64_t resumed = -before;
  for (Looper* l : hosts) resumed += l->resumes;
  for (auto h : hs) h.destroy();
  const double frames = static_cast<double>(st.iterations());
  st.counters["resumed_per_frame"] = static_cast<double>(resumed) / frames;
  st.counters["bare_per_run"] = static_cast<double>(bareHost.resumes - bareBefore) / frames;
}
BENCHMARK(BM_RoutineResume)->Arg(0)->Arg(1)->UseManualTime()->MinTime(0.5)->Unit(benchmark::kMicrosecond);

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
