/*
 * Keeps a Detour mesh, query and crowd in step with the scene's components, and copies crowd
 * motion back onto scene objects. Enabling, disabling or removing sources and settings only sets a
 * stale flag; the next frame or query then rebuilds the mesh, which empties the crowd. Agents are
 * first registered and get a crowd slot later, when a step or a destination request places the
 * waiting ones. Each step feeds moved objects and changed fields into the crowd, updates it, then
 * writes back position, rotation, velocity and path state. A slot is valid only for the crowd that
 * gave it, so dropping the crowd resets every slot to -1.
 */
#include <DetourCommon.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/report.h"
#include "engine/navigation/nav_core.h"

namespace eng {

using detail::NavAgentRec;
using detail::NavCore;

namespace {

// Stands for "nothing found" in a hit position and "length not known yet" in an agent's remaining
// distance.
constexpr float kInf = std::numeric_limits<float>::infinity();
// An agent closer than this to the end of its path has arrived.
constexpr float kArriveDistance = 0.05f;
// How far around an object the agent looks for the mesh when it joins it.
constexpr float kPlaceExtents[3] = {2.0f, 4.0f, 2.0f};
// A target that moved less than this is slid along the existing path
// instead of being planned again (followers set theirs every frame).
constexpr float kSlideTarget = 1.0f;
// Capacity doubles from here until it fits: 65 agents get 128 places, 200 get 256.
constexpr int kFirstCrowdCapacity = 64;

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
Vec3 fromArr(const float* f) { return {f[0], f[1], f[2]}; }
void toArr(Vec3 v, float* f) {
  f[0] = v.x;
  f[1] = v.y;
  f[2] = v.z;
}

std::string where(const Component& c) { return "'" + c.object().path() + "'"; }

// Decides whether step must push new parameters to the crowd. Only these five are compared, so a
// change in any other parameter does not reach the crowd by itself.
bool sameParams(const dtCrowdAgentParams& a, const dtCrowdAgentParams& b) {
  return a.radius == b.radius && a.height == b.height && a.maxAcceleration == b.maxAcceleration &&
         a.maxSpeed == b.maxSpeed && a.queryFilterType == b.queryFilterType;
}

}  // namespace

// ---------------------------------------------------------------- core

namespace detail {

// `p` must be finite: with an infinite coordinate the box could never outgrow `span` and the loop
// would not end. requestDestination checks this before calling.
bool NavCore::nearestAnywhere(Vec3 p, int areaMask, dtPolyRef& ref, float out[3]) const {
  if (!data.query) return false;
  dtQueryFilter filter;
  filter.setIncludeFlags(maskFlags(areaMask));
  float pos[3];
  toArr(p, pos);
  // Wider and wider boxes: most targets are near the mesh, and a large box
  // is slow on a big mesh.
  float span = 0;
  // `span` becomes the largest distance on any axis from the point to either side of the mesh
  // bounds, so a box with larger half-extents covers the whole mesh even when the point lies
  // outside it.
  for (int i = 0; i < 3; ++i)
    span = std::max({span, std::fabs(pos[i] - data.bmin[i]), std::fabs(pos[i] - data.bmax[i])});
  float ext[3] = {kPlaceExtents[0], kPlaceExtents[1], kPlaceExtents[2]};
  // The size test comes after the search, so the last box tried already spans the mesh. With a
  // span of 50 the half-widths run 2, 8, 32, 128, and a miss at 128 is final. The z extent equals
  // the x extent throughout, so testing x and y is enough.
  for (;;) {
    ref = 0;
    // Detour reports success with a zero reference when the box holds no matching polygon, so both
    // the status and `ref` are tested.
    if (dtStatusSucceed(data.query->findNearestPoly(pos, ext, &filter, &ref, out)) && ref) return true;
    if (ext[0] > span && ext[1] > span) return false;
    for (float& e : ext) e *= 4;
  }
}

// Agents with equal masks share one crowd filter. The index is the mask's place in `filterMasks`,
// and dropCrowd leaves that list alone, so an index stays valid when the crowd is remade.
int NavCore::filterFor(int areaMask) {
  for (size_t i = 0; i < filterMasks.size(); ++i)
    if (filterMasks[i] == areaMask) return static_cast<int>(i);
  if (filterMasks.size() >= DT_CROWD_MAX_QUERY_FILTER_TYPE) {
    report({.module = "navigation",
            .message = "more than " + std::to_string(DT_CROWD_MAX_QUERY_FILTER_TYPE) +
                       " different agent area masks; the extra ones walk every area",
            .once = {"navigation: area masks"}});
    return 0;
  }
  filterMasks.push_back(areaMask);
  // Without a crowd the mask is only recorded here; ensureCrowd writes all recorded masks into the
  // crowd it makes.
  if (crowd) crowd->getEditableFilter(static_cast<int>(filterMasks.size() - 1))->setIncludeFlags(maskFlags(areaMask));
  return static_cast<int>(filterMasks.size() - 1);
}

// Clears the slot both in the record and in the agent itself, because resetPath uses the agent's
// own copy to index the crowd. The agents stay registered and count as waiting afterwards.
void NavCore::dropCrowd() {
  crowd.reset();
  crowdCapacity = 0;
  crowdMaxRadius = 0;
  bySlot.clear();
  for (auto& r : agents) {
    r->slot = -1;
    if (r->raw) r->raw->slot_ = -1;
  }
}

// Needs a mesh. A crowd's capacity and largest radius are fixed when it is initialised, so
// exceeding either means a new one. On success the old agents are not back yet: they have no slot,
// only a `reinsertAt` that placeWaiting uses. On failure the old crowd is gone as well.
bool NavCore::ensureCrowd(size_t wanted, float radius) {
  if (crowd && static_cast<int>(wanted) <= crowdCapacity && radius <= crowdMaxRadius) return true;
  int cap = std::max(kFirstCrowdCapacity, crowdCapacity);
  while (cap < static_cast<int>(wanted)) cap *= 2;
  // Both limits and the kept positions must be taken before dropCrowd, which zeroes the limits and
  // clears the slots. The radius limit is at least 2, so agents of radius 0.5 and 1.5 share a
  // crowd, while one of radius 3 forces a new one.
  float maxR = std::max({2.0f, radius, crowdMaxRadius});
  // Agents keep their place and target through the rebuild.
  struct Keep {
    NavAgentRec* rec;
    Vec3 pos;
  };
  std::vector<Keep> keep;
  if (crowd)
    for (auto& r : agents)
      if (r->slot >= 0) keep.push_back({r.get(), fromArr(crowd->getAgent(r->slot)->npos)});
  dropCrowd();
  std::unique_ptr<dtCrowd, CrowdDeleter> c(dtAllocCrowd());
  if (!c || !c->init(cap, maxR, data.mesh.get())) {
    report({.module = "navigation", .message = "the crowd could not be made for " + std::to_string(cap) + " agents"});
    return false;
  }
  crowd = std::move(c);
  crowdCapacity = cap;
  crowdMaxRadius = maxR;
  bySlot.assign(static_cast<size_t>(cap), nullptr);
  // A new crowd starts with default filters, so each recorded mask is written again under its old
  // index.
  for (size_t i = 0; i < filterMasks.size(); ++i)
    crowd->getEditableFilter(static_cast<int>(i))->setIncludeFlags(maskFlags(filterMasks[i]));
  for (auto& k : keep) k.rec->reinsertAt = k.pos;
  return true;
}

}  // namespace detail

// ---------------------------------------------------------------- components

void NavMeshSettings::enabled() {
  if (NavigationService* s = navigationService()) s->markStale();
}
void NavMeshSettings::disabled() {
  if (NavigationService* s = navigationService()) s->markStale();
}
void NavMeshSettings::bind(ClassBinder<NavMeshSettings>& b) {
  b.field("agentRadius", &NavMeshSettings::agentRadius)
      .field("agentHeight", &NavMeshSettings::agentHeight)
      .field("agentClimb", &NavMeshSettings::agentClimb)
      .field("agentSlope", &NavMeshSettings::agentSlope)
      .field("cellSize", &NavMeshSettings::cellSize)
      .field("cellHeight", &NavMeshSettings::cellHeight)
      .field("minRegionArea", &NavMeshSettings::minRegionArea);
}

void NavMeshSource::enabled() {
  // Polygon flags are 16 bits wide with one bit per area. Area 16 would shift its bit out of the
  // range and leave a flag of 0, which no mask can match.
  if (area < 0 || area >= kNavAreaCount) {
    report({.module = "NavMeshSource",
            .place = "on " + where(*this),
            .message =
                "area " + std::to_string(area) + " is not in 0.." + std::to_string(kNavAreaCount - 1) + "; using 0"});
    area = 0;
  }
  if (NavigationService* s = navigationService()) s->markStale();
}
void NavMeshSource::disabled() {
  if (NavigationService* s = navigationService()) s->markStale();
}
void NavMeshSource::bind(ClassBinder<NavMeshSource>& b) {
  b.field("walkable", &NavMeshSource::walkable)
      .field("area", &NavMeshSource::area)
      .field("includeChildren", &NavMeshSource::includeChildren);
}

bool NavAgent::setDestination(Vec3 target) {
  NavigationService* s = navigationService();
  if (!s || !isActiveAndEnabled()) return false;
  return s->requestDestination(*this, target);
}

// The agent's own state is cleared even when it has no slot or there is no service, so a waiting
// agent does not get its old destination back when it is placed.
void NavAgent::resetPath() {
  hasPath_ = false;
  remaining_ = 0;
  NavigationService* s = navigationService();
  if (s && slot_ >= 0 && s->core().crowd) s->core().crowd->resetMoveTarget(slot_);
}

void NavAgent::enabled() {
  if (NavigationService* s = navigationService()) s->addAgent(*this);
}
void NavAgent::disabled() {
  if (NavigationService* s = navigationService()) s->removeAgent(*this);
}

void NavAgent::bind(ClassBinder<NavAgent>& b) {
  b.field("speed", &NavAgent::speed)
      .field("acceleration", &NavAgent::acceleration)
      .field("angularSpeed", &NavAgent::angularSpeed)
      .field("stoppingDistance", &NavAgent::stoppingDistance)
      .field("radius", &NavAgent::radius)
      .field("height", &NavAgent::height)
      .field("areaMask", &NavAgent::areaMask)
      .field("updateRotation", &NavAgent::updateRotation)
      .property("destination", &NavAgent::destination, &NavAgent::setDestinationValue)
      .property("velocity", &NavAgent::velocity)
      .property("hasPath", &NavAgent::hasPath)
      .property("isOnNavMesh", &NavAgent::isOnNavMesh)
      .property("remainingDistance", &NavAgent::remainingDistance)
      .op("ResetPath", &NavAgent::resetPath);
}

// ---------------------------------------------------------------- service

NavigationService::NavigationService() : core_(std::make_unique<NavCore>()) {}
NavigationService::~NavigationService() = default;

const NavBuildStats& NavigationService::lastBuild() const { return core_->stats; }

// Not a plain getter: a stale mesh is built first, so this call can take as long as a full build.
bool NavigationService::hasMesh() { return ensureMesh(); }

bool NavigationService::ensureMesh() {
  if (stale_) rebuild();
  return core_->hasMesh();
}

const NavBuildStats& NavigationService::rebuild() {
  // Cleared before the outcome is known, so a scene whose build fails is not built again every
  // frame, only after something marks it stale.
  stale_ = false;
  NavCore& c = *core_;
  // The crowd was initialised with the old mesh, so it has to go before the mesh is freed.
  c.dropCrowd();
  c.data = {};
  bool anySource = Engine::exists() && !engine().findComponents<NavMeshSource>().empty();
  // A scene without sources is a normal case: it ends with no mesh and zeroed stats, and no error
  // is reported.
  if (!anySource) {
    c.stats = {};
  } else {
    std::string error;
    c.data = detail::buildNavMesh(detail::gatherNavInput(engine()), c.stats, error);
    if (!c.data.mesh)
      report({.module = "navigation", .message = "no mesh for scene '" + engine().activeSceneName() + "': " + error});
  }
  // Every agent joins the new mesh (or waits, and says so).
  for (auto& r : c.agents) {
    // The saved spot belongs to the old mesh, so agents rejoin from where their objects stand.
    // `hasPath_` survives when there is a new mesh, which lets placeWaiting ask for the old
    // destination again.
    r->reinsertAt.reset();
    if (NavAgent* a = r->agent.get()) {
      forgetReport("NavAgent.noMesh", *a);
      forgetReport("NavAgent.offMesh", *a);
      if (!c.hasMesh()) a->hasPath_ = false;
    }
  }
  return c.stats;
}

bool NavigationService::samplePosition(Vec3 source, NavMeshHit& hit, float maxDistance, int areaMask) {
  hit = NavMeshHit{};
  hit.position = {kInf, kInf, kInf};
  // Written as a negated comparison so that a NaN distance is refused along with negative ones.
  if (!finite(source) || !(maxDistance >= 0) || !ensureMesh()) return false;
  dtQueryFilter filter;
  filter.setIncludeFlags(detail::maskFlags(areaMask));
  float pos[3], ext[3], near[3];
  toArr(source, pos);
  // Keeps the search box finite when the caller passes an infinite distance.
  float r = std::min(maxDistance, 1e6f);
  ext[0] = ext[1] = ext[2] = r;
  dtPolyRef ref = 0;
  if (dtStatusFailed(core_->data.query->findNearestPoly(pos, ext, &filter, &ref, near)) || !ref) return false;
  Vec3 p = fromArr(near);
  float d = Vec3::distance(p, source);
  // The search covers a box, not a sphere. With a distance of 2, a point 2 away on both x and z
  // lies in the box but is about 2.83 away, so it is refused here.
  if (d > maxDistance) return false;
  hit.position = p;
  hit.distance = d;
  hit.hit = true;
  unsigned char area = 0;
  // Stored areas are one higher than the public numbers because Recast's 0 means blocked: a stored
  // 3 is reported as area 2. If the lookup fails, the hit still counts and its area stays -1.
  if (dtStatusSucceed(core_->data.mesh->getPolyArea(ref, &area)) && area > 0) hit.area = area - 1;
  return true;
}

// Registers the agent only, so it works without a mesh; the crowd slot comes from placeWaiting.
// Adding an agent twice has no effect.
void NavigationService::addAgent(NavAgent& a) {
  if (a.registered_) return;
  auto rec = std::make_unique<NavAgentRec>();
  rec->agent = &a;
  rec->raw = &a;
  a.registered_ = true;
  a.slot_ = -1;
  a.hasPath_ = false;
  a.velocity_ = {};
  core_->agents.push_back(std::move(rec));
}

void NavigationService::removeAgent(NavAgent& a) {
  if (!a.registered_) return;
  NavCore& c = *core_;
  auto it = std::find_if(c.agents.begin(), c.agents.end(), [&](auto& r) { return r->raw == &a; });
  if (it != c.agents.end()) {
    if ((*it)->slot >= 0 && c.crowd) {
      c.crowd->removeAgent((*it)->slot);
      // The record is destroyed just below, so leaving it in `bySlot` would keep a dangling
      // pointer.
      c.bySlot[static_cast<size_t>((*it)->slot)] = nullptr;
    }
    c.agents.erase(it);
  }
  a.registered_ = false;
  a.slot_ = -1;
  a.hasPath_ = false;
  a.velocity_ = {};
}

size_t NavigationService::agentCount() const { return core_->agents.size(); }

// Expects a record without a slot and a live agent, as placeWaiting ensures. It may remake the
// crowd, which takes the slots of all other agents, so callers must not rely on slots read before
// the call.
bool NavigationService::place(NavAgentRec& r, Vec3 at) {
  NavCore& c = *core_;
  NavAgent& a = *r.raw;
  if (!c.hasMesh()) {
    report({.level = LogLevel::Warning,
            .module = "NavAgent",
            .place = "on " + where(a),
            .message = "the scene has no navigation mesh; the agent stays put",
            .once = onceKey("NavAgent.noMesh", a)});
    return false;
  }
  if (!finite(at)) return false;
  dtQueryFilter filter;
  filter.setIncludeFlags(detail::maskFlags(a.areaMask));
  float pos[3], near[3];
  toArr(at, pos);
  dtPolyRef ref = 0;
  c.data.query->findNearestPoly(pos, kPlaceExtents, &filter, &ref, near);
  if (!ref) {
    report({.level = LogLevel::Warning,
            .module = "NavAgent",
            .place = "on " + where(a),
            .message = "no navigation mesh near " + std::to_string(at.x) + ", " + std::to_string(at.y) + ", " +
                       std::to_string(at.z) + "; the agent stays put",
            .once = onceKey("NavAgent.offMesh", a)});
    return false;
  }
  int filterIdx = c.filterFor(a.areaMask);
  dtCrowdAgentParams p = detail::crowdParams(a, static_cast<unsigned char>(filterIdx));
  // Asks for room for every registered agent, not just those placed so far, so a batch of new
  // agents grows the crowd once.
  if (!c.ensureCrowd(c.agents.size(), p.radius)) return false;
  int slot = c.crowd->addAgent(near, &p);
  if (slot < 0) return false;
  r.slot = slot;
  r.applied = p;
  c.bySlot[static_cast<size_t>(slot)] = &r;
  a.slot_ = slot;
  // Holds the object's own position, not the mesh point: the object has not been moved yet, and
  // step would take any difference for a move by code and pull the agent out again.
  a.written_ = a.object().position();
  forgetReport("NavAgent.noMesh", a);
  forgetReport("NavAgent.offMesh", a);
  return true;
}

// A crowd remade to grow puts back the agents it held, where they stood.
void NavigationService::placeWaiting() {
  NavCore& c = *core_;
  for (size_t i = 0; i < c.agents.size(); ++i) {
    NavAgentRec& r = *c.agents[i];
    if (r.slot >= 0 || !r.agent) continue;
    Vec3 at = r.reinsertAt ? *r.reinsertAt : r.raw->object().position();
    bool hadPath = r.raw->hasPath_;
    // Read before place, which may replace the crowd. If 64 agents are in and a 65th arrives,
    // capacity goes from 64 to 128 and the 64 need placing again, so the index is set to wrap to 0
    // on the next increment. A capacity of 0 means there was no crowd and nobody lost a slot.
    size_t before = c.crowdCapacity;
    if (place(r, at)) {
      r.reinsertAt.reset();
      if (hadPath) requestDestination(*r.raw, r.raw->destination_);
    }
    // A crowd that grew dropped everyone: start over.
    if (static_cast<size_t>(c.crowdCapacity) != before && before != 0) i = static_cast<size_t>(-1);
  }
}

// Plans a path to the mesh point nearest the target, so a target off the mesh is accepted. Returns
// false, with no path set, when the agent cannot be placed, no polygon fits its mask or the crowd
// refuses. A target that is not finite leaves the current path as it is.
bool NavigationService::requestDestination(NavAgent& a, Vec3 target) {
  if (!finite(target)) {
    report({.module = "NavAgent",
            .place = "on " + where(a),
            .message = "destination " + std::to_string(target.x) + ", " + std::to_string(target.y) + ", " +
                       std::to_string(target.z) + " is not a point; ignored",
            .once = onceKey("NavAgent.target", a)});
    return false;
  }
  NavCore& c = *core_;
  ensureMesh();
  auto it = std::find_if(c.agents.begin(), c.agents.end(), [&](auto& r) { return r->raw == &a; });
  if (it == c.agents.end()) return false;
  NavAgentRec& r = **it;
  if (r.slot < 0) placeWaiting();
  // Set after placeWaiting, which may itself request the previous destination for an agent that
  // still had a path.
  a.destination_ = target;
  if (r.slot < 0) {
    a.hasPath_ = false;
    return false;
  }
  dtPolyRef ref = 0;
  float near[3];
  if (!c.nearestAnywhere(target, a.areaMask, ref, near)) {
    a.hasPath_ = false;
    return false;
  }
  dtCrowdAgent* ag = c.crowd->getEditableAgent(r.slot);
  if (!a.hasPath_ && dtVdist(ag->npos, near) <= std::max(a.stoppingDistance, kArriveDistance)) {
    // Already there: no path to walk (followers ask every frame).
    c.crowd->resetMoveTarget(r.slot);
    a.remaining_ = 0;
    return true;
  }
  const dtQueryFilter* filter = c.crowd->getFilter(ag->params.queryFilterType);
  bool slid = false;
  // Sliding needs a finished, complete path. While one is still being planned, or when it stops
  // short of the goal, the target is requested anew.
  if (a.hasPath_ && ag->targetState == DT_CROWDAGENT_TARGET_VALID && !ag->partial &&
      dtVdist(ag->targetPos, near) < kSlideTarget) {
    // A small move of the goal: slide the path's end instead of planning anew.
    if (ag->corridor.moveTargetPosition(near, c.data.query.get(), filter) && ag->corridor.getLastPoly() != 0) {
      dtVcopy(ag->targetPos, ag->corridor.getTarget());
      ag->targetRef = ag->corridor.getLastPoly();
      // The slide follows the mesh surface and can stop early, for example at a wall. Unless it
      // ends within 1 cm of the wanted point, a full request follows.
      slid = dtVdist(ag->targetPos, near) < 0.01f;
    }
  }
  if (!slid && !c.crowd->requestMoveTarget(r.slot, ref, near)) {
    a.hasPath_ = false;
    return false;
  }
  a.hasPath_ = true;
  // A straight-line estimate until step can measure along the path's corners.
  a.remaining_ = Vec3::distance(fromArr(ag->npos), fromArr(near));
  return true;
}

void NavigationService::beginFrame() {
  if (stale_) rebuild();
}

void NavigationService::afterTick() {
  if (!Engine::exists()) return;
  step(engine().time().deltaTime());
}

// The order matters: moved objects and changed fields go in first, then waiting agents are placed,
// then the crowd moves, and only then are the objects written.
void NavigationService::step(float dt) {
  NavCore& c = *core_;
  if (c.agents.empty()) return;
  ensureMesh();
  if (!c.hasMesh()) {
    placeWaiting();  // logs once per agent
    return;
  }
  // Agents moved by code are put back on the mesh where they now stand;
  // changed fields reach the crowd.
  for (auto& rp : c.agents) {
    NavAgentRec& r = *rp;
    NavAgent* a = r.agent.get();
    if (!a || r.slot < 0) continue;
    Vec3 now = a->object().position();
    // `written_` is what the object reported after the last write, so a larger difference means
    // other code moved it. No `reinsertAt` is set, so the agent rejoins at the new place and, if
    // it had a path, plans it again from there.
    if (Vec3::distance(now, a->written_) > 1e-4f) {
      c.crowd->removeAgent(r.slot);
      c.bySlot[static_cast<size_t>(r.slot)] = nullptr;
      r.slot = a->slot_ = -1;
      continue;
    }
    dtCrowdAgentParams p = detail::crowdParams(*a, static_cast<unsigned char>(c.filterFor(a->areaMask)));
    if (!sameParams(p, r.applied)) {
      if (p.radius > c.crowdMaxRadius) {
        // The crowd must be remade for this radius; the agent rejoins below.
        r.reinsertAt = fromArr(c.crowd->getAgent(r.slot)->npos);
        c.ensureCrowd(c.agents.size(), p.radius);
        // Remaking the crowd has taken every slot, so the loop has nothing left to compare.
        // placeWaiting reads each agent's fields afresh when it puts them back.
        break;
      }
      c.crowd->updateAgentParameters(r.slot, &p);
      r.applied = p;
    }
  }
  placeWaiting();
  // Reached without a crowd when no agent could be placed or the crowd could not be made.
  if (!c.crowd) return;
  // With time stopped the crowd stands still, but the loop below still runs and puts newly placed
  // agents on the mesh.
  if (dt > 0) c.crowd->update(dt, nullptr);

  for (auto& rp : c.agents) {
    NavAgentRec& r = *rp;
    NavAgent* a = r.agent.get();
    if (!a || r.slot < 0) continue;
    const dtCrowdAgent* ag = c.crowd->getAgent(r.slot);
    Vec3 pos = fromArr(ag->npos);
    Vec3 vel = fromArr(ag->vel);
    SceneObject& o = a->object();
    o.setPosition(pos);
    // Read back from the object instead of copying `pos`, so the next step compares like with like
    // even if the object's transform rounds the value.
    a->written_ = o.position();
    a->velocity_ = vel;
    if (a->updateRotation && dt > 0) {
      // Only the horizontal part of the velocity sets the heading, so agents stay upright on
      // slopes. Below a speed of about 0.01 the direction is mostly noise and the rotation is
      // kept.
      Vec3 flat{vel.x, 0, vel.z};
      if (flat.sqrLength() > 1e-4f)
        o.setRotation(Quat::rotateTowards(o.rotation(), Quat::lookRotation(flat), a->angularSpeed * dt));
    }
    if (!a->hasPath_) continue;
    // A request still being planned keeps its path and its estimated distance; only a failed or
    // missing target ends the path here.
    if (ag->targetState != DT_CROWDAGENT_TARGET_VALID) {
      if (ag->targetState == DT_CROWDAGENT_TARGET_FAILED || ag->targetState == DT_CROWDAGENT_TARGET_NONE) {
        a->hasPath_ = false;
        a->remaining_ = 0;
      }
      continue;
    }
    // The path's length through its first corners; unknown (infinite) while
    // its end is beyond them.
    float rem = kInf;
    if (ag->ncorners == 0) {
      rem = dtVdist(ag->npos, ag->targetPos);
    } else if (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END) {
      // Corners are packed three floats each. With the first corner 3 away and the end 4 beyond
      // it, the remaining distance is 7.
      rem = dtVdist(ag->npos, &ag->cornerVerts[0]);
      for (int i = 1; i < ag->ncorners; ++i) rem += dtVdist(&ag->cornerVerts[(i - 1) * 3], &ag->cornerVerts[i * 3]);
    }
    a->remaining_ = rem;
    // An infinite `rem` does not pass with a finite stopping distance, so an agent near its goal
    // in a straight line but with a long way round keeps walking.
    if (rem <= std::max(a->stoppingDistance, kArriveDistance)) {
      c.crowd->resetMoveTarget(r.slot);
      a->hasPath_ = false;
      a->remaining_ = 0;
    }
  }
}

void NavigationService::componentRemoved(Component& c) {
  if (auto* a = dynamic_cast<NavAgent*>(&c))
    removeAgent(*a);
  else if (dynamic_cast<NavMeshSource*>(&c) || dynamic_cast<NavMeshSettings*>(&c))
    stale_ = true;
}

std::vector<std::type_index> NavigationService::keptClasses() const {
  return {typeid(NavAgent), typeid(NavMeshSource), typeid(NavMeshSettings)};
}

// dropCrowd must run before the list is cleared, since it resets slots through the records.
// Clearing `registered_` lets the same agents be added again later.
void NavigationService::reset() {
  core_->dropCrowd();
  for (auto& r : core_->agents)
    if (NavAgent* a = r->agent.get()) a->registered_ = false, a->slot_ = -1;
  core_->agents.clear();
  core_->data = {};
  core_->stats = {};
  stale_ = true;
}

NavigationService& installNavigation(Engine& e) {
  // A second install returns the existing service, so agents are not scanned again.
  if (auto* s = e.service<NavigationService>()) return *s;
  NavigationService& s = e.addService(std::make_unique<NavigationService>());
  // Agents and sources already in the world join.
  e.forEachObject([&](SceneObject& o) {
    for (NavAgent* a : o.getComponents<NavAgent>())
      if (a->isActiveAndEnabled()) s.addAgent(*a);
  });
  // Agents enabled before the service existed could not register, hence the scan above. Sources
  // need none, because a rebuild searches the world for them.
  s.markStale();
  return s;
}

NavigationService* navigationService() { return Engine::exists() ? engine().service<NavigationService>() : nullptr; }

// Without a service the result looks the same as a miss, so callers need not tell the two apart.
bool samplePosition(Vec3 source, NavMeshHit& hit, float maxDistance, int areaMask) {
  if (NavigationService* s = navigationService()) return s->samplePosition(source, hit, maxDistance, areaMask);
  hit = NavMeshHit{};
  hit.position = {kInf, kInf, kInf};
  return false;
}

}  // namespace eng
