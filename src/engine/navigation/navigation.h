#pragma once
// The navigation service: a navigation mesh built from the scene's static
// geometry, sampling of that mesh, and agents moved over it by a crowd
// (Recast and Detour behind this facade; no header here names them).
//
// Geometry. Every active, enabled `NavMeshSource` contributes the colliders of
// its object (boxes exactly; spheres and capsules as small polyhedra), or the
// renderer bounds when the object has no collider; with `includeChildren` also
// those of its descendants. A walkable source's faces that are flatter than
// the agent slope are walkable in its area; a source that is not walkable only
// blocks. The build settings (agent radius, height, climb, slope and the voxel
// size) come from the first `NavMeshSettings` in the world, or the defaults.
//
// When. Adding, removing, switching or changing a source or the settings marks
// the mesh stale; it is rebuilt at the start of the next frame or by the first
// query that needs it, whichever comes first, so a scene load builds it once.
// Objects moved by code are seen at the next rebuild only (sources are static).
//
// Areas. Area numbers are 0..15; area 0 is the first navigation area. An area
// mask has bit (1 << area) for each area it takes in; -1 takes every area.
//
// Agents. The crowd steps once per frame right after every `tick` (engine
// frame step 3), in scaled time (time scale 0: no motion), then each agent's
// object is placed at the agent's position on the mesh. An agent whose object
// was moved by code is put back on the mesh at its new place.

#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/math/vec3.h"
#include "engine/navigation/nav_agent.h"
#include "engine/reflect/class_info.h"

namespace eng {

namespace detail {
struct NavCore;
struct NavAgentRec;
}  // namespace detail

inline constexpr int kNavAllAreas = -1;
inline constexpr int kNavAreaCount = 16;

// The scene's build settings (one per scene; the first one found counts).
class NavMeshSettings : public Component {
 public:
  float agentRadius = 0.5f;    // walkable area keeps this far from walls
  float agentHeight = 2.0f;    // free height needed above the floor
  float agentClimb = 0.4f;     // highest step walked up
  float agentSlope = 45.0f;    // steepest walkable slope, degrees
  float cellSize = 0.2f;       // voxel width
  float cellHeight = 0.1f;     // voxel height
  float minRegionArea = 2.0f;  // islands smaller than this (square metres) are dropped

  void enabled() override;
  void disabled() override;

  static void bind(ClassBinder<NavMeshSettings>& b);
};

// Marks an object's colliders (or its renderer bounds) as navigation geometry.
class NavMeshSource : public Component {
 public:
  bool walkable = true;
  int area = 0;
  bool includeChildren = false;

  void enabled() override;
  void disabled() override;

  static void bind(ClassBinder<NavMeshSource>& b);
};

struct NavMeshHit {
  Vec3 position;  // infinite when nothing was found
  float distance = 0;
  int area = -1;
  bool hit = false;
};

struct NavBuildStats {
  bool ok = false;    // a mesh with at least one polygon exists
  int triangles = 0;  // input triangles
  int polygons = 0;   // polygons of the mesh
  int gridWidth = 0, gridHeight = 0;
  double milliseconds = 0;  // wall time of the last build
};

class NavigationService final : public EngineService {
 public:
  NavigationService();
  ~NavigationService() override;

  // Builds the mesh now if it is stale; true when a mesh exists afterwards.
  bool ensureMesh();
  // Rebuilds the mesh now, whatever its state.
  const NavBuildStats& rebuild();
  bool hasMesh();
  const NavBuildStats& lastBuild() const;
  void markStale() { stale_ = true; }

  // The nearest point of the mesh within `maxDistance` of `source` on the
  // areas in `areaMask`; false (and an infinite position) when there is none.
  bool samplePosition(Vec3 source, NavMeshHit& hit, float maxDistance, int areaMask);

  // Agents (NavAgent calls these).
  void addAgent(NavAgent& a);
  void removeAgent(NavAgent& a);
  bool requestDestination(NavAgent& a, Vec3 target);
  size_t agentCount() const;

  // One crowd step of `dt` scaled seconds (the engine calls it each frame).
  void step(float dt);

  // EngineService.
  void beginFrame() override;
  void afterTick() override;
  void componentRemoved(Component& c) override;
  std::vector<std::type_index> keptClasses() const override;
  void reset() override;

  // Engine side: the library objects behind the facade.
  detail::NavCore& core() { return *core_; }

 private:
  // Puts an agent into the crowd at `at`; logs once why it cannot.
  bool place(detail::NavAgentRec& r, Vec3 at);
  // Places every agent that is not in the crowd yet.
  void placeWaiting();

  std::unique_ptr<detail::NavCore> core_;
  bool stale_ = true;
};

// Installs the navigation service into `e` (once; later calls return it).
NavigationService& installNavigation(Engine& e);
// The current engine's navigation service, or null when it is not installed.
NavigationService* navigationService();

// Sampling through the current engine's service (false without one).
bool samplePosition(Vec3 source, NavMeshHit& hit, float maxDistance, int areaMask);

}  // namespace eng
