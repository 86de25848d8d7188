// Loading the GamePlay scene (every class of the game registered): the whole
// load as the game does it, the build alone (parse and objects, no world),
// the data reader's parse of the file on its own,
// and, as baselines, nlohmann/json's parse of the same text into its tree and
// as a bare SAX pass that builds nothing.
#include <benchmark/benchmark.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/data/internal/scene_builder.h"
#include "engine/engine.h"
#include "engine/runtime.h"
#include "modules/modules.h"

namespace {

std::string sceneText(const char* name) {
  std::ifstream in(std::string(GAME_DATA_DIR) + "/scenes/" + name + ".json", std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void BM_LoadGamePlay(benchmark::State& st) {
  game::registerModules();
  eng::Engine e;
  if (!e.loadSceneNow("GamePlay").ok) st.SkipWithError("load failed");
  size_t objects = 0;
  e.forEachObject([&](eng::SceneObject&) { ++objects; });
  for (auto _ : st) {
    // Each load also removes the previous one's objects.
    eng::SceneLoadResult r = e.loadSceneNow("GamePlay");
    if (!r.ok) st.SkipWithError(r.error.c_str());
  }
  st.counters["objects"] = static_cast<double>(objects);
}
BENCHMARK(BM_LoadGamePlay)->Unit(benchmark::kMillisecond);

// Clearing a loaded GamePlay from a world with the game's services (physics,
// navigation, render...), which are told of each removal they keep.
void BM_UnloadGamePlay(benchmark::State& st) {
  game::registerModules();
  eng::Engine e;
  game::installModules(e);
  size_t objects = 0;
  for (auto _ : st) {
    st.PauseTiming();
    if (!e.loadSceneNow("GamePlay").ok) st.SkipWithError("load failed");
    objects = 0;
    e.forEachObject([&](eng::SceneObject&) { ++objects; });
    st.ResumeTiming();
    e.clearWorld();
  }
  st.counters["objects"] = static_cast<double>(objects);
}
BENCHMARK(BM_UnloadGamePlay)->Unit(benchmark::kMillisecond);

// Registering every class of the game, as each process does at its start.
void BM_RegisterModules(benchmark::State& st) {
  size_t n = 0;
  for (auto _ : st) {
    eng::Runtime r;
    game::registerModules();
    n = eng::classes().all().size();
  }
  st.counters["classes"] = static_cast<double>(n);
}
BENCHMARK(BM_RegisterModules)->Unit(benchmark::kMicrosecond);

void BM_ParseGamePlay(benchmark::State& st) {
  const std::string text = sceneText("GamePlay");
  for (auto _ : st) {
    eng::json::Document doc;
    if (!doc.parse(text, eng::kMaxDataNesting)) st.SkipWithError(doc.error.c_str());
    benchmark::DoNotOptimize(doc.root().size());
  }
  st.counters["file_kb"] = static_cast<double>(text.size()) / 1024.0;
}
BENCHMARK(BM_ParseGamePlay)->Unit(benchmark::kMillisecond);

// Parse and build the objects, without putting them into a world (they are
// freed again at the end of each iteration).
void BM_BuildGamePlay(benchmark::State& st) {
  game::registerModules();
  eng::Engine e;  // the services the components' fields look resources up in
  const std::string text = sceneText("GamePlay");
  for (auto _ : st) {
    eng::BuiltScene b = eng::SceneBuilder::buildSceneText(text, "GamePlay.json");
    if (!b.error.empty()) st.SkipWithError(b.error.c_str());
    benchmark::DoNotOptimize(b.roots.data());
  }
}
BENCHMARK(BM_BuildGamePlay)->Unit(benchmark::kMillisecond);

void BM_ParseGamePlayNlohmannTree(benchmark::State& st) {
  const std::string text = sceneText("GamePlay");
  for (auto _ : st) benchmark::DoNotOptimize(nlohmann::json::parse(text));
  st.counters["file_kb"] = static_cast<double>(text.size()) / 1024.0;
}
BENCHMARK(BM_ParseGamePlayNlohmannTree)->Unit(benchmark::kMillisecond);

// Counts the events, so the pass cannot be skipped.
struct CountingSax : nlohmann::json_sax<nlohmann::json> {
  size_t n = 0;
  bool null() override { return ++n; }
  bool boolean(bool) override { return ++n; }
  bool number_integer(number_integer_t) override { return ++n; }
  bool number_unsigned(number_unsigned_t) override { return ++n; }
  bool number_float(number_float_t, const string_t&) override { return ++n; }
  bool string(string_t&) override { return ++n; }
  bool binary(binary_t&) override { return ++n; }
  bool start_object(std::size_t) override { return ++n; }
  bool key(string_t&) override { return ++n; }
  bool end_object() override { return ++n; }
  bool start_array(std::size_t) override { return ++n; }
  bool end_array() override { return ++n; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }
};

void BM_ParseGamePlayNlohmannSax(benchmark::State& st) {
  const std::string text = sceneText("GamePlay");
  size_t events = 0;
  for (auto _ : st) {
    CountingSax sax;
    nlohmann::json::sax_parse(text, &sax);
    events = sax.n;
  }
  st.counters["events"] = static_cast<double>(events);
}
BENCHMARK(BM_ParseGamePlayNlohmannSax)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
