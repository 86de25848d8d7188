// Navigation: the Village mesh build, and 100 agents walking back and forth
// across a field of pillars — moved through the engine's NavAgent facade, and
// the same crowd on the same mesh driven by Detour alone (the baseline the
// facade's cost is measured against).

#include <benchmark/benchmark.h>

#include <DetourCommon.h>

#include <string>
#include <vector>

#include "engine/data/internal/scene_builder.h"
#include "engine/engine.h"
#include "engine/navigation/nav_core.h"
#include "modules/modules.h"

namespace {

constexpr int kAgents = 100;
constexpr float kDt = 1.0f / 60;

// A 60 x 60 floor with a 5 x 5 grid of pillars in its middle.
std::string fieldScene() {
  // The floor box is 1 high and centred at y -0.5, so its top lies at y 0, the height of the
  // starts and goals. The string ends with the objects array still open; the return statement
  // closes it.
  std::string s = R"({"objects": [{"name": "Floor", "position": [0, -0.5, 0], "components": [
      {"class": "BoxCollider", "size": [60, 1, 60]}, {"class": "NavMeshSource"}]})";
  // Centres run -12, -6, 0, 6, 12 on both axes, so pillars of side 2 leave lanes 4 wide. Each
  // piece begins with a comma because the floor is already in the array.
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j)
      s +=
          R"(, {"name": "P", "position": [)" + std::to_string(-12 + 6 * i) + ", 1, " + std::to_string(-12 + 6 * j) +
          R"(], "components": [{"class": "BoxCollider", "size": [2, 2, 2]}, {"class": "NavMeshSource", "walkable": false}]})";
  return s + "]}";
}

// Ten agents to a row, 1.5 apart in x, and rows 4 apart in z, with i / 10 as integer division.
// Agent 37 starts at x -25 + 7 * 1.5 = -14.5, z -20 + 3 * 4 = -8; its goal has both signs turned,
// 14.5 and 8, so its way leads across the middle.
eng::Vec3 startOf(int i) {
  return {-25.0f + static_cast<float>(i % 10) * 1.5f, 0, -20.0f + static_cast<float>(i / 10) * 4};
}
eng::Vec3 goalOf(int i) {
  return {25.0f - static_cast<float>(i % 10) * 1.5f, 0, 20.0f - static_cast<float>(i / 10) * 4};
}

// The mesh is built after the engine has taken the roots and before a timed loop starts. nav comes
// from e, so it must not be used once the Field is gone.
struct Field {
  Field() {
    game::registerModules();
    game::installModules(e);
    eng::BuiltScene s = eng::SceneBuilder::buildSceneText(fieldScene(), "field.json");
    e.adoptRoots(std::move(s.roots));
    nav = e.service<eng::NavigationService>();
    nav->ensureMesh();
  }
  eng::Engine e;
  eng::NavigationService* nav = nullptr;
};

void BM_VillageMeshBuild(benchmark::State& state) {
  game::registerModules();
  eng::Engine e;
  game::installModules(e);
  auto r = e.loadSceneNow("Village");
  if (!r.ok) {
    state.SkipWithError(r.error.c_str());
    return;
  }
  eng::NavigationService& nav = *e.service<eng::NavigationService>();
  for (auto _ : state) benchmark::DoNotOptimize(nav.rebuild().polygons);
  state.counters["polygons"] = nav.lastBuild().polygons;
  state.counters["triangles"] = nav.lastBuild().triangles;
  state.counters["grid_cells"] = static_cast<double>(nav.lastBuild().gridWidth) * nav.lastBuild().gridHeight;
}
BENCHMARK(BM_VillageMeshBuild)->Unit(benchmark::kMillisecond);

// 100 NavAgents; each turns back when it arrives.
void BM_Crowd100_Facade(benchmark::State& state) {
  Field f;
  std::vector<eng::NavAgent*> agents;
  // True while the agent heads for its goal, false on the way back to its start.
  std::vector<bool> out(kAgents, true);
  for (int i = 0; i < kAgents; ++i) {
    eng::SceneObject& o = f.e.createObject("A" + std::to_string(i));
    o.setPosition(startOf(i));
    agents.push_back(&o.addComponent<eng::NavAgent>());
  }
  for (int i = 0; i < kAgents; ++i) agents[i]->setDestination(goalOf(i));
  for (auto _ : state) {
    f.nav->step(kDt);
    for (int i = 0; i < kAgents; ++i)
      if (!agents[i]->hasPath()) {
        out[i] = !out[i];
        agents[i]->setDestination(out[i] ? goalOf(i) : startOf(i));
      }
  }
}
BENCHMARK(BM_Crowd100_Facade)->Unit(benchmark::kMicrosecond);

// The same crowd on the same mesh, driven by Detour directly: update, read
// every agent's position and velocity, turn back the ones that arrived (by
// the facade's own arrival rule).
void BM_Crowd100_DetourAlone(benchmark::State& state) {
  Field f;
  eng::detail::NavCore& core = f.nav->core();
  dtCrowd* crowd = dtAllocCrowd();
  // Room for 128 agents, above kAgents, with 2.0 as the largest agent radius.
  crowd->init(128, 2.0f, core.data.mesh.get());
  crowd->getEditableFilter(0)->setIncludeFlags(0xffff);
  eng::NavAgent defaults;
  // The facade's agents keep their default settings, so parameters taken from a default NavAgent
  // make both crowds alike.
  dtCrowdAgentParams p = eng::detail::crowdParams(defaults, 0);
  dtNavMeshQuery* q = core.data.query.get();
  dtQueryFilter filter;
  const float ext[3] = {2, 4, 2};
  // Points are moved onto the mesh first, because Detour wants a polygon with the position. Agent
  // 29's goal (11.5, 12), for one, falls within the footprint of the pillar at (12, 12). The
  // search reaches 2 units sideways and 4 up or down.
  auto target = [&](int slot, eng::Vec3 g) {
    float pos[3] = {g.x, g.y, g.z}, near[3];
    dtPolyRef ref = 0;
    q->findNearestPoly(pos, ext, &filter, &ref, near);
    crowd->requestMoveTarget(slot, ref, near);
  };
  std::vector<int> slots;
  std::vector<bool> out(kAgents, true), moving(kAgents, true);
  std::vector<eng::Vec3> positions(kAgents), velocities(kAgents);
  for (int i = 0; i < kAgents; ++i) {
    eng::Vec3 s = startOf(i);
    float pos[3] = {s.x, s.y, s.z}, near[3];
    dtPolyRef ref = 0;
    q->findNearestPoly(pos, ext, &filter, &ref, near);
    slots.push_back(crowd->addAgent(near, &p));
    target(slots.back(), goalOf(i));
  }
  for (auto _ : state) {
    crowd->update(kDt, nullptr);
    for (int i = 0; i < kAgents; ++i) {
      const dtCrowdAgent* ag = crowd->getAgent(slots[i]);
      positions[i] = {ag->npos[0], ag->npos[1], ag->npos[2]};
      velocities[i] = {ag->vel[0], ag->vel[1], ag->vel[2]};
      // A new request is not valid until a later update has found its path; until then the corners
      // may still belong to the old one.
      if (ag->targetState != DT_CROWDAGENT_TARGET_VALID) continue;
      // Stays huge when the known corners stop short of the path's end, so such an agent never
      // counts as arrived.
      float rem = 1e30f;
      if (ag->ncorners == 0)
        rem = dtVdist(ag->npos, ag->targetPos);
      else if (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END) {
        // Agent to first corner, then corner to corner, at three floats each: with two corners 3
        // and 4 away in turn, rem is 7.
        rem = dtVdist(ag->npos, ag->cornerVerts);
        for (int k = 1; k < ag->ncorners; ++k) rem += dtVdist(&ag->cornerVerts[(k - 1) * 3], &ag->cornerVerts[k * 3]);
      }
      if (rem <= 0.05f) {
        out[i] = !out[i];
        target(slots[i], out[i] ? goalOf(i) : startOf(i));
      }
    }
    benchmark::DoNotOptimize(positions.data());
    benchmark::DoNotOptimize(velocities.data());
  }
  // Freed while f still exists, since the crowd works on f's mesh.
  dtFreeCrowd(crowd);
}
BENCHMARK(BM_Crowd100_DetourAlone)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
