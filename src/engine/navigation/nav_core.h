#pragma once
// Engine-internal: the Recast build and the Detour mesh, query and crowd
// behind NavigationService. Only the navigation sources (and the benchmark
// that measures the crowd against Detour alone) include this.

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/navigation/navigation.h"

namespace eng::detail {

struct NavMeshDeleter {
  void operator()(dtNavMesh* m) const { dtFreeNavMesh(m); }
};
struct NavQueryDeleter {
  void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
};
struct CrowdDeleter {
  void operator()(dtCrowd* c) const { dtFreeCrowd(c); }
};

// Triangles in world space, each with its Recast area (0: blocks only).
struct NavGeometry {
  std::vector<float> verts;  // x, y, z per vertex
  std::vector<int> tris;     // three vertex indices per triangle
  std::vector<unsigned char> areas;
  void addTriangle(Vec3 a, Vec3 b, Vec3 c, unsigned char area);
  int triangleCount() const { return static_cast<int>(areas.size()); }
};

struct NavBuildInput {
  NavGeometry geometry;
  float agentRadius = 0.5f, agentHeight = 2, agentClimb = 0.4f, agentSlope = 45;
  float cellSize = 0.2f, cellHeight = 0.1f, minRegionArea = 2;
};

struct NavMeshData {
  std::unique_ptr<dtNavMesh, NavMeshDeleter> mesh;
  std::unique_ptr<dtNavMeshQuery, NavQueryDeleter> query;
  float bmin[3] = {0, 0, 0}, bmax[3] = {0, 0, 0};
};

// Builds a single-tile mesh. Null mesh with `error` set when the input has no
// walkable surface or a stage fails; never throws, never half-builds.
NavMeshData buildNavMesh(const NavBuildInput& in, NavBuildStats& stats, std::string& error);

// Gathers the world's sources and settings into build input.
NavBuildInput gatherNavInput(const Engine& e);

// Polygon flags carry the area as one bit, so an area mask is a Detour
// include-flags filter.
inline unsigned short areaFlag(int area) { return static_cast<unsigned short>(1u << area); }
inline unsigned short maskFlags(int areaMask) { return static_cast<unsigned short>(areaMask & 0xffff); }

// Standard crowd agent parameters for a NavAgent's fields.
dtCrowdAgentParams crowdParams(const NavAgent& a, unsigned char filter);

struct NavAgentRec {
  Ref<NavAgent> agent;
  NavAgent* raw = nullptr;  // for lookups while the agent is being removed
  int slot = -1;            // crowd index; -1: not in the crowd
  dtCrowdAgentParams applied{};
  // Where to put it back when the crowd was remade under it.
  std::optional<Vec3> reinsertAt;
};

struct NavCore {
  NavMeshData data;
  NavBuildStats stats;
  std::unique_ptr<dtCrowd, CrowdDeleter> crowd;
  int crowdCapacity = 0;
  float crowdMaxRadius = 0;
  std::vector<int> filterMasks;                      // crowd filter index -> area mask
  std::vector<std::unique_ptr<NavAgentRec>> agents;  // registered (enabled) agents
  std::vector<NavAgentRec*> bySlot;                  // crowd index -> record

  bool hasMesh() const { return data.mesh != nullptr; }
  // Nearest polygon to `p` on the masked areas, searching ever wider up to
  // the whole mesh; false when none.
  bool nearestAnywhere(Vec3 p, int areaMask, dtPolyRef& ref, float out[3]) const;
  int filterFor(int areaMask);
  // Makes a crowd big enough for `agents` (rebuilt with every agent re-placed
  // when it grows).
  bool ensureCrowd(size_t wanted, float radius);
  void dropCrowd();
};

}  // namespace eng::detail
