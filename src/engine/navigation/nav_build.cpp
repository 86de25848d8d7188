// From scene objects to triangles, and from triangles to a Detour mesh.

#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <chrono>
#include <cmath>
#include <memory>

#include "engine/core/log.h"
#include "engine/core/report.h"
#include "engine/navigation/nav_core.h"
#include "engine/physics/collider.h"
#include "engine/render/renderer.h"

namespace eng::detail {

namespace {

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Recast's area ids: 0 blocks, 1..16 are our areas 0..15.
unsigned char recastArea(const NavMeshSource& s) {
  if (!s.walkable) return RC_NULL_AREA;
  // The shift by one keeps area 0 apart from `RC_NULL_AREA`, which is 0; `buildNavMesh` takes the
  // one off again when it picks the polygon flags.
  return static_cast<unsigned char>(s.area + 1);
}

// Feeds the faces of a shape into `g`, which it only refers to and must not outlive. `slopeCos` is
// the cosine of the steepest walkable slope, about 0.707 for 45 degrees.
struct Emitter {
  NavGeometry& g;
  unsigned char area;
  float slopeCos;
  // A walkable source's steep faces only block, like walls.
  void tri(Vec3 a, Vec3 b, Vec3 c) {
    Vec3 n = Vec3::cross(b - a, c - a);
    float len = n.length();
    // Written as a negation so that a NaN length is dropped too.
    if (!(len > 1e-9f)) return;  // degenerate: nothing to rasterise
    // |n.y| / len is the cosine of the face's slope: 1 for a floor, 0 for a wall. Taking the
    // absolute value makes the winding irrelevant, so the emitters below need not order their
    // corners outwards.
    unsigned char ar = area != RC_NULL_AREA && std::fabs(n.y) / len >= slopeCos ? area : RC_NULL_AREA;
    g.addTriangle(a, b, c, ar);
  }
  // The corners must run round the edge of the face, because the split is along a-c.
  void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
    tri(a, b, c);
    tri(a, c, d);
  }
};

void emitBox(Emitter& em, const SceneObject& o, Vec3 center, Vec3 size) {
  Vec3 h = size * 0.5f;
  Vec3 p[8];
  // Bit 0 of the index picks the x side, bit 1 y and bit 2 z: corner 5 is (+x, -y, +z). The faces
  // below rely on this, and their order such as 0, 1, 3, 2 walks round the edge instead of
  // crossing the face.
  for (int i = 0; i < 8; ++i) {
    Vec3 l{center.x + (i & 1 ? h.x : -h.x), center.y + (i & 2 ? h.y : -h.y), center.z + (i & 4 ? h.z : -h.z)};
    p[i] = o.transformPoint(l);
  }
  em.quad(p[0], p[1], p[3], p[2]);  // -z
  em.quad(p[4], p[5], p[7], p[6]);  // +z
  em.quad(p[0], p[1], p[5], p[4]);  // -y
  em.quad(p[2], p[3], p[7], p[6]);  // +y
  em.quad(p[0], p[2], p[6], p[4]);  // -x
  em.quad(p[1], p[3], p[7], p[5]);  // +x
}

// A capsule of half segment `half` along `axis` (a sphere when 0), as rings
// of eight points.
void emitCapsule(Emitter& em, Vec3 c, Vec3 axis, float radius, float half) {
  // The helper must not be parallel to `axis`, or the cross product would vanish and every ring
  // would collapse onto the axis. `axis` itself has to be of unit length.
  Vec3 ref = std::fabs(axis.y) < 0.9f ? Vec3::up() : Vec3::right();
  Vec3 u = Vec3::cross(axis, ref).normalized();
  Vec3 v = Vec3::cross(axis, u);
  // Ring points lie on the true surface, so the flat sides between them cut slightly inside it,
  // down to about 0.92 of the radius halfway along an edge.
  constexpr int kLon = 8;
  // The equator appears twice: one ring ends the lower cap, the other starts the upper, and the
  // band between them is the cylinder. For a sphere both coincide and `tri` drops the empty band.
  const float lats[] = {-90, -45, 0, 0, 45, 90};
  Vec3 ring[6][kLon];
  for (int i = 0; i < 6; ++i) {
    float la = lats[i] * mathf::kDeg2Rad;
    // With radius 0.5 and half 0.5 the rings sit at -1, -0.85, -0.5, 0.5, 0.85 and 1 along the
    // axis.
    float off = (i < 3 ? -half : half) + std::sin(la) * radius;
    float rr = std::cos(la) * radius;
    for (int j = 0; j < kLon; ++j) {
      float lo = 2 * mathf::kPi * static_cast<float>(j) / kLon;
      ring[i][j] = c + axis * off + u * (std::cos(lo) * rr) + v * (std::sin(lo) * rr);
    }
  }
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < kLon; ++j) {
      int k = (j + 1) % kLon;
      em.quad(ring[i][j], ring[i][k], ring[i + 1][k], ring[i + 1][j]);
    }
}

float maxAbs(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }

// A box goes through the object's full transform corner by corner. Round shapes get a world centre
// and a radius scaled by hand, so uneven scale leaves them round.
void emitCollider(Emitter& em, const Collider& c) {
  const SceneObject& o = c.object();
  ColliderShape s = c.shape();
  Vec3 sc = o.lossyScale();
  switch (s.kind) {
    case ColliderShape::Kind::Box:
      emitBox(em, o, s.center, s.size);
      break;
    case ColliderShape::Kind::Sphere: {
      // The largest absolute scale wins: radius 0.5 under scale (1, -3, 2) becomes 1.5.
      float r = std::fabs(s.radius) * std::max(std::fabs(sc.x), maxAbs(sc.y, sc.z));
      emitCapsule(em, o.transformPoint(s.center), Vec3::up(), r, 0);
      break;
    }
    case ColliderShape::Kind::Capsule: {
      // Directions 0, 1, 2 are x, y, z; anything else counts as y.
      int d = s.direction >= 0 && s.direction <= 2 ? s.direction : 1;
      float axisScale = d == 0 ? sc.x : d == 1 ? sc.y : sc.z;
      float across = d == 0 ? maxAbs(sc.y, sc.z) : d == 1 ? maxAbs(sc.x, sc.z) : maxAbs(sc.x, sc.y);
      float r = std::fabs(s.radius) * across;
      // The height includes both caps. At scale 1, height 2 and radius 0.5 leave a half segment of
      // 0.5; height 0.5 would give -0.25, which is raised to 0 and makes a sphere.
      float half = std::max(0.0f, std::fabs(s.height * axisScale) * 0.5f - r);
      Vec3 local = d == 0 ? Vec3::right() : d == 1 ? Vec3::up() : Vec3::forward();
      emitCapsule(em, o.transformPoint(s.center), o.transformDirection(local).normalized(), r, half);
      break;
    }
  }
}

bool poseIsFinite(const SceneObject& o) { return finite(o.position()) && finite(o.lossyScale()); }

void emitObject(NavGeometry& g, const NavMeshSource& src, const SceneObject& o, float slopeCos) {
  if (!o.activeInHierarchy()) return;
  // Only this object is left out; the rest of the scene still goes into the mesh.
  if (!poseIsFinite(o)) {
    report({.module = "navigation",
            .message = "'" + o.path() + "' has a position or scale that is not finite; left out of the mesh"});
    return;
  }
  Emitter em{g, recastArea(src), slopeCos};
  bool any = false;
  for (Collider* c : o.getComponents<Collider>()) {
    // Skipped colliders do not set `any`, so an object whose only collider is a trigger still
    // falls through to its renderer's box.
    if (!c->isActiveAndEnabled() || c->isTrigger) continue;
    emitCollider(em, *c);
    any = true;
  }
  // The renderer only stands in when no collider was emitted. Its bounds are taken as local, since
  // `emitBox` transforms the corners, and the drawn shape counts as a solid box.
  if (!any)
    if (Renderer* r = o.getComponent<Renderer>(); r && r->isActiveAndEnabled())
      emitBox(em, o, r->bounds.center, r->bounds.size);
}

// Depth first, applying one source's settings to the whole subtree. Children with their own source
// are passed over with all their descendants, because `gatherNavInput` visits each enabled source
// itself and would otherwise emit them twice.
void emitTree(NavGeometry& g, const NavMeshSource& src, const SceneObject& o, float slopeCos) {
  emitObject(g, src, o, slopeCos);
  for (size_t i = 0; i < o.childCount(); ++i) {
    const SceneObject& ch = *o.child(i);
    // A child with its own source speaks for itself.
    if (ch.getComponent<NavMeshSource>()) continue;
    emitTree(g, src, ch, slopeCos);
  }
}

// Recast objects must go back through Recast's own free functions, not `delete`. These deleters
// let `buildNavMesh` return early at any stage without leaking.
struct HeightfieldDel {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactDel {
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContourDel {
  void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyDel {
  void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct DetailDel {
  void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

// Settings that Recast cannot work with are replaced, so a bad scene value
// still gives a mesh (the caller has logged it).
float positiveOr(float v, float fallback) { return std::isfinite(v) && v > 0 ? v : fallback; }

}  // namespace

// Vertices are not shared: each triangle appends nine floats, three indices and one area, so the
// arrays stay in step. The second triangle starts at base 9 / 3 = 3 and uses indices 3, 4, 5.
void NavGeometry::addTriangle(Vec3 a, Vec3 b, Vec3 c, unsigned char area) {
  int base = static_cast<int>(verts.size() / 3);
  for (Vec3 p : {a, b, c}) {
    verts.push_back(p.x);
    verts.push_back(p.y);
    verts.push_back(p.z);
  }
  tris.push_back(base);
  tris.push_back(base + 1);
  tris.push_back(base + 2);
  areas.push_back(area);
}

// Takes a snapshot of settings and geometry, so `buildNavMesh` works from the returned value
// without touching the scene. With no `NavMeshSettings` component the defaults of `NavBuildInput`
// stay.
NavBuildInput gatherNavInput(const Engine& e) {
  NavBuildInput in;
  if (auto* s = e.findComponent<NavMeshSettings>()) {
    // Zero is allowed where it has a meaning, such as no climb or no margin, but not for the cell
    // sizes, which are divisors later.
    auto check = [&](const char* name, float v, float fallback, bool allowZero) {
      bool ok = std::isfinite(v) && (allowZero ? v >= 0 : v > 0);
      if (!ok)
        report({.module = "NavMeshSettings",
                .place = "on '" + s->object().path() + "'",
                .message = name + (" " + std::to_string(v)) + " is out of range; using " + std::to_string(fallback)});
      return ok ? v : fallback;
    };
    in.agentRadius = check("agentRadius", s->agentRadius, 0.5f, true);
    in.agentHeight = check("agentHeight", s->agentHeight, 2, false);
    in.agentClimb = check("agentClimb", s->agentClimb, 0.4f, true);
    in.agentSlope = check("agentSlope", s->agentSlope, 45, true);
    // At 90 degrees the cosine drops to about 0 and vertical walls would pass the slope test in
    // `Emitter::tri`.
    if (in.agentSlope > 89) in.agentSlope = 89;
    in.cellSize = check("cellSize", s->cellSize, 0.2f, false);
    in.cellHeight = check("cellHeight", s->cellHeight, 0.1f, false);
    in.minRegionArea = check("minRegionArea", s->minRegionArea, 2, true);
  }
  // Must follow the settings above, so that the checked and capped slope is the one used.
  float slopeCos = std::cos(in.agentSlope * mathf::kDeg2Rad);
  for (NavMeshSource* src : e.findComponents<NavMeshSource>()) {
    if (!src->isActiveAndEnabled()) continue;
    if (src->includeChildren)
      emitTree(in.geometry, *src, src->object(), slopeCos);
    else
      emitObject(in.geometry, *src, src->object(), slopeCos);
  }
  return in;
}

// Bad values are replaced without a log line. Speed and acceleration may be 0, which holds the
// agent still, but radius and height must be positive.
dtCrowdAgentParams crowdParams(const NavAgent& a, unsigned char filter) {
  dtCrowdAgentParams p{};
  p.radius = positiveOr(a.radius, 0.5f);
  p.height = positiveOr(a.height, 2.0f);
  p.maxAcceleration = std::isfinite(a.acceleration) && a.acceleration >= 0 ? a.acceleration : 8.0f;
  p.maxSpeed = std::isfinite(a.speed) && a.speed >= 0 ? a.speed : 3.5f;
  // Both ranges grow with the agent: radius 0.5 looks 6 m around for neighbours and optimises its
  // path over 15 m.
  p.collisionQueryRange = p.radius * 12;
  p.pathOptimizationRange = p.radius * 30;
  p.separationWeight = 2;
  p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                  DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
  p.obstacleAvoidanceType = 0;
  p.queryFilterType = filter;
  return p;
}

// Runs the Recast stages in order, from voxels through regions, contours and polygons to a detail
// mesh, then packs the result as a single Detour tile. On failure it returns empty data with the
// reason in `error`; on success `error` is left untouched, so `stats.ok` tells that a mesh was
// built.
NavMeshData buildNavMesh(const NavBuildInput& in, NavBuildStats& stats, std::string& error) {
  auto t0 = std::chrono::steady_clock::now();
  NavMeshData out;
  stats = NavBuildStats{};
  const NavGeometry& g = in.geometry;
  stats.triangles = g.triangleCount();
  auto done = [&](const std::string& why) {
    error = why;
    stats.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    return NavMeshData{};
  };
  bool anyWalkable = false;
  // This also stops empty geometry here, before `rcCalcBounds` reads the first vertex.
  for (unsigned char a : g.areas) anyWalkable = anyWalkable || a != RC_NULL_AREA;
  if (!anyWalkable) return done("no walkable surface");

  rcConfig cfg{};
  cfg.cs = in.cellSize;
  cfg.ch = in.cellHeight;
  cfg.walkableSlopeAngle = in.agentSlope;
  // Sizes become whole cells, rounded against the agent: height and radius up, climb down. Radius
  // 0.5 with 0.2 cells gives 3 cells, a margin of 0.6 m. Recast needs a height of at least 3
  // cells.
  cfg.walkableHeight = std::max(3, static_cast<int>(std::ceil(in.agentHeight / cfg.ch)));
  cfg.walkableClimb = static_cast<int>(std::floor(in.agentClimb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(in.agentRadius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(12 / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  // Areas are divided by the area of a cell: 2 square metres at cell size 0.2 is about 50 cells.
  cfg.minRegionArea = static_cast<int>(in.minRegionArea / (cfg.cs * cfg.cs));
  cfg.mergeRegionArea = static_cast<int>(20 / (cfg.cs * cfg.cs));
  // Detour polygons hold at most six vertices, and it refuses mesh data built with more.
  cfg.maxVertsPerPoly = 6;
  cfg.detailSampleDist = cfg.cs * 6;
  // Tighter than the usual one cell: characters stand on the floor, not a
  // hand's breadth above it, where a polygon reaches a step or a ramp.
  cfg.detailSampleMaxError = cfg.ch * 0.2f;
  const int nverts = static_cast<int>(g.verts.size() / 3);
  rcCalcBounds(g.verts.data(), nverts, cfg.bmin, cfg.bmax);
  // Room above the highest floor for the agents' height.
  cfg.bmax[1] += in.agentHeight;
  // Recast rounds a floor up to the next cell boundary. Starting the grid
  // half a cell off the boundary and lowering the result by half a cell
  // puts floors at their true height (within half a cell) instead of up to
  // a whole cell above it: y = 0 comes out as 0.
  cfg.bmin[1] = std::floor(cfg.bmin[1] / cfg.ch) * cfg.ch - 0.5f * cfg.ch;
  // Has to come before the cell counts, which are converted to integers further down.
  for (int i = 0; i < 3; ++i)
    if (!std::isfinite(cfg.bmin[i]) || !std::isfinite(cfg.bmax[i])) return done("geometry is not finite");
  double cellsX = (cfg.bmax[0] - cfg.bmin[0]) / cfg.cs, cellsZ = (cfg.bmax[2] - cfg.bmin[2]) / cfg.cs;
  // One tile: past this the grid would not fit memory or Detour's 16-bit
  // vertex indices; a coarser cellSize is the cure.
  constexpr double kMaxCells = 4096.0 * 4096.0;
  // At cell size 0.2, a square of 800 m is 4000 x 4000 cells and passes; 1000 m is 25 million
  // cells and is refused. The counts are doubles, so the product cannot overflow an int.
  if (cellsX * cellsZ > kMaxCells || cellsX > 32767 || cellsZ > 32767)
    return done("the area is too large for the cell size " + std::to_string(cfg.cs) + " (" +
                std::to_string(static_cast<long long>(cellsX)) + " x " +
                std::to_string(static_cast<long long>(cellsZ)) + " cells)");
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  // Geometry thinner than half a cell rounds to 0 cells, so at least one is kept.
  cfg.width = std::max(cfg.width, 1);
  cfg.height = std::max(cfg.height, 1);
  stats.gridWidth = cfg.width;
  stats.gridHeight = cfg.height;

  rcContext ctx(false);
  std::unique_ptr<rcHeightfield, HeightfieldDel> hf(rcAllocHeightfield());
  if (!hf || !rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return done("out of memory for the height field");
  if (!rcRasterizeTriangles(&ctx, g.verts.data(), nverts, g.tris.data(), g.areas.data(), g.triangleCount(), *hf,
                            cfg.walkableClimb))
    return done("rasterising failed");
  // This filter makes low steps walkable again, so it runs first; after the other two it could
  // bring back spans they had ruled out.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);

  std::unique_ptr<rcCompactHeightfield, CompactDel> chf(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf))
    return done("compacting the height field failed");
  // The later stages read only the compact copy, so the large height field is released early.
  hf.reset();
  // Pulls the walkable area back from walls and edges by the agent's radius, so that paths can
  // treat the agent as a point.
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return done("eroding the walkable area failed");
  // `rcBuildRegions` grows its regions from these distances, so this must come first.
  if (!rcBuildDistanceField(&ctx, *chf)) return done("the distance field failed");
  if (!rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) return done("regions failed");

  std::unique_ptr<rcContourSet, ContourDel> cset(rcAllocContourSet());
  if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
    return done("contours failed");
  if (cset->nconts == 0) return done("no walkable region is large enough for the agent");
  std::unique_ptr<rcPolyMesh, PolyDel> pmesh(rcAllocPolyMesh());
  if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) return done("polygons failed");
  std::unique_ptr<rcPolyMeshDetail, DetailDel> dmesh(rcAllocPolyMeshDetail());
  if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
    return done("the detail mesh failed");
  if (pmesh->npolys == 0) return done("no walkable region is large enough for the agent");
  if (pmesh->nverts >= 0xffff) return done("too many vertices for one tile; use a larger cellSize");

  // Undoes the half cell taken off the grid's start. Polygon vertices are cell indices relative to
  // `bmin`, so moving the bounds moves them; detail vertices are absolute heights and are lowered
  // one by one.
  pmesh->bmin[1] -= 0.5f * cfg.ch;
  pmesh->bmax[1] -= 0.5f * cfg.ch;
  for (int i = 0; i < dmesh->nverts; ++i) dmesh->verts[i * 3 + 1] -= 0.5f * cfg.ch;

  for (int i = 0; i < pmesh->npolys; ++i) {
    unsigned char a = pmesh->areas[i];
    // Area id 3 gets `areaFlag(2)`. Ids outside 1..`kNavAreaCount` get no flag, and Detour's
    // standard filter passes only polygons that share a flag with its mask.
    pmesh->flags[i] = a == RC_NULL_AREA || a > kNavAreaCount ? 0 : areaFlag(a - 1);
  }

  dtNavMeshCreateParams p{};
  p.verts = pmesh->verts;
  p.vertCount = pmesh->nverts;
  p.polys = pmesh->polys;
  p.polyAreas = pmesh->areas;
  p.polyFlags = pmesh->flags;
  p.polyCount = pmesh->npolys;
  p.nvp = pmesh->nvp;
  p.detailMeshes = dmesh->meshes;
  p.detailVerts = dmesh->verts;
  p.detailVertsCount = dmesh->nverts;
  p.detailTris = dmesh->tris;
  p.detailTriCount = dmesh->ntris;
  // Detour takes these in world units, unlike the cell counts in `cfg`.
  p.walkableHeight = in.agentHeight;
  p.walkableRadius = in.agentRadius;
  p.walkableClimb = in.agentClimb;
  rcVcopy(p.bmin, pmesh->bmin);
  rcVcopy(p.bmax, pmesh->bmax);
  p.cs = cfg.cs;
  p.ch = cfg.ch;
  p.buildBvTree = true;
  unsigned char* navData = nullptr;
  int navDataSize = 0;
  if (!dtCreateNavMeshData(&p, &navData, &navDataSize)) return done("Detour refused the mesh data");
  std::unique_ptr<dtNavMesh, NavMeshDeleter> mesh(dtAllocNavMesh());
  if (!mesh) {
    dtFree(navData);
    return done("out of memory for the mesh");
  }
  // `DT_TILE_FREE_DATA` hands `navData` to the mesh once this succeeds; until then it has to be
  // freed here.
  if (dtStatusFailed(mesh->init(navData, navDataSize, DT_TILE_FREE_DATA))) {
    dtFree(navData);  // not owned by the mesh when init fails
    return done("Detour could not load the mesh");
  }
  std::unique_ptr<dtNavMeshQuery, NavQueryDeleter> query(dtAllocNavMeshQuery());
  // 4096 is the size of the search node pool, which bounds how much of the mesh one path search
  // can explore.
  if (!query || dtStatusFailed(query->init(mesh.get(), 4096))) return done("the mesh query failed");
  // The query keeps a plain pointer to the mesh. Moving the owner does not move the mesh itself,
  // so that pointer stays valid, but the two must be kept together.
  out.mesh = std::move(mesh);
  out.query = std::move(query);
  rcVcopy(out.bmin, pmesh->bmin);
  rcVcopy(out.bmax, pmesh->bmax);
  stats.ok = true;
  stats.polygons = pmesh->npolys;
  stats.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  return out;
}

}  // namespace eng::detail
