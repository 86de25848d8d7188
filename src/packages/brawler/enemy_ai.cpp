#include "packages/brawler/enemy_ai.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <typeinfo>

#include "engine/engine.h"
#include "engine/physics/collider.h"
#include "packages/brawler/audio_player.h"
#include "packages/brawler/events.h"
#include "packages/brawler/instances.h"

namespace brawler {

namespace {
// How far apart on z an enemy may stand and still attack.
constexpr float kLineTolerance = 0.4f;
// How far short of an ally in its way an approaching enemy stops: enough
// that the two stay apart in the physics' broad phase too.
constexpr float kQueueGap = 0.25f;

// Where the living enemies stand this frame, ordered by x, for the approach
// rule of WalkTo; built at the first walk of a frame, so that each walk looks
// only at its neighbours on x.
struct Spot {
  float x, z, r;
  EnemyAI* ai;
};
class Crowd : public eng::EngineService {
 public:
  ~Crowd() override;
  uint64_t frame = UINT64_MAX;
  std::vector<Spot> spots;
  float widest = 0;
  // The enemies found, in the order of the last snapshot (those left out of
  // it after), kept while the found list stands: a crowd moves little from
  // frame to frame, so the next snapshot comes nearly sorted.
  uint64_t foundStamp = 0;
  std::vector<EnemyAI*> order, leftOut;
};
// One engine at a time: forgotten when it goes with its engine.
Crowd* currentCrowd = nullptr;
Crowd::~Crowd() {
  if (currentCrowd == this) currentCrowd = nullptr;
}

// A footprint other than a capsule's: built from the collider's shape.
[[gnu::noinline]] float shapeFootprint(const eng::Collider& c, eng::Vec3 s, float k) {
  const eng::ColliderShape sh = c.shape();
  if (sh.kind != eng::ColliderShape::Kind::Box) return sh.radius * k;
  return std::max(std::fabs(sh.size.x * s.x), std::fabs(sh.size.z * s.z)) * 0.5f;
}

// The unit's reach on the ground: its collider's radius (boxes: the larger
// half side), 0 without one.
inline float footprint(const eng::SceneObject& o, const eng::Collider* c) {
  if (!c || !c->isEnabled()) return 0;
  const eng::Vec3 s = o.lossyScale();
  const float k = std::max(std::fabs(s.x), std::fabs(s.z));
  // Units carry capsules and every crowd reads them each frame: the radius
  // is read in place instead of building the whole shape.
  if (typeid(*c) == typeid(eng::CapsuleCollider)) return static_cast<const eng::CapsuleCollider*>(c)->radius * k;
  return shapeFootprint(*c, s, k);
}
}  // namespace

// What the crowd's snapshot reads of each enemy and tells it back.
struct CrowdPlaces {
  static void place(EnemyAI& ai, size_t spot) { ai.crowdSpot_ = spot; }
  // Where the enemy stands in the crowd this frame; false for the dead and
  // the downed, who hold no one back (a walker pushes past a body on the
  // ground). Its parts are read once.
  static bool spotOf(EnemyAI& ai, uint64_t frame, Spot& out) {
    const EnemyAI::Parts& p = ai.parts();
    if (p.dead()) return false;
    const UNITSTATE st = p.current();
    if (st == UNITSTATE::KNOCKDOWN || st == UNITSTATE::KNOCKDOWNGROUNDED || st == UNITSTATE::STANDUP) return false;
    const eng::SceneObject& o = ai.object();
    if (ai.footprintFrame_ != frame) {
      ai.footprintFrame_ = frame;
      const eng::Collider* c = p.collider;
      if (!c) c = o.getComponent<eng::Collider>();
      ai.footprintThen_ = footprint(o, c);
    }
    const eng::Vec3 at = o.position();
    out = {at.x, at.z, ai.footprintThen_, &ai};
    return true;
  }
};

namespace {
// Takes the frame's snapshot (see Crowd).
[[gnu::noinline]] void takeCrowdSnapshot(Crowd& c, uint64_t frame) {
  c.frame = frame;
  Instances& in = instances();
  if (const uint64_t stamp = in.foundStamp<EnemyAI>(); c.foundStamp != stamp) {
    c.foundStamp = stamp;
    in.found(c.order);
  }
  // Written in place: the spots and the ones left out together are the
  // enemies found.
  c.spots.resize(c.order.size());
  c.leftOut.resize(c.order.size());
  Spot* const spots = c.spots.data();
  size_t n = 0, out = 0;
  float widest = 0;
  for (EnemyAI* ai : c.order) {
    if (!CrowdPlaces::spotOf(*ai, frame, spots[n])) {
      c.leftOut[out++] = ai;
      continue;
    }
    widest = std::max(widest, spots[n].r);
    ++n;
  }
  c.spots.resize(n);
  c.widest = widest;
  // Insertion sort: linear on the nearly sorted list. Which of equal x comes
  // first does not matter (a walk asks only whether any ally holds it back).
  for (size_t i = 1; i < n; ++i) {
    if (!(spots[i].x < spots[i - 1].x)) continue;
    const Spot s = spots[i];
    size_t j = i;
    for (; j > 0 && s.x < spots[j - 1].x; --j) spots[j] = spots[j - 1];
    spots[j] = s;
  }
  EnemyAI** const order = c.order.data();
  for (size_t i = 0; i < n; ++i) {
    CrowdPlaces::place(*spots[i].ai, i);
    order[i] = spots[i].ai;
  }
  std::copy_n(c.leftOut.data(), out, order + n);
}

[[gnu::always_inline]] inline Crowd& crowd() {
  if (!currentCrowd) [[unlikely]] {
    eng::Engine& e = eng::engine();
    currentCrowd = e.service<Crowd>();
    if (!currentCrowd) currentCrowd = &e.addService(std::make_unique<Crowd>());
  }
  Crowd& c = *currentCrowd;
  const uint64_t frame = eng::gameTime().frameCount();
  if (c.frame != frame) [[unlikely]]
    takeCrowdSnapshot(c, frame);
  return c;
}
}  // namespace

void EnemyAI::bind(eng::ClassBinder<EnemyAI>& b) {
  bindUnit(b);
  b.field("target", &EnemyAI::target)
      .field("enableAI", &EnemyAI::enableAI)
      .field("targetSpotted", &EnemyAI::targetSpotted)
      .field("tactic", &EnemyAI::tactic)
      .field("sightDistance", &EnemyAI::sightDistance)
      .field("attackRange", &EnemyAI::attackRange)
      .field("closeRangeDistance", &EnemyAI::closeRangeDistance)
      .field("midRangeDistance", &EnemyAI::midRangeDistance)
      .field("farRangeDistance", &EnemyAI::farRangeDistance)
      .field("rangeMarging", &EnemyAI::rangeMarging)
      .field("attackInterval", &EnemyAI::attackInterval)
      .field("walkSpeed", &EnemyAI::walkSpeed)
      .field("attacks", &EnemyAI::attacks)
      .field("hitLayers", &EnemyAI::hitLayers)
      .field("deathRemoveDelay", &EnemyAI::deathRemoveDelay)
      .field("enemyDeathSFX", &EnemyAI::enemyDeathSFX)
      .op("Wake", &EnemyAI::Wake)
      .op("Death", &EnemyAI::Death);
}

void EnemyAI::created() {
  UnitCombat::created();
  instances().add(*this);
}

float EnemyAI::footprint() const {
  const eng::Collider* c = parts().collider;
  if (!c) c = object().getComponent<eng::Collider>();
  return brawler::footprint(object(), c);
}

float EnemyAI::footprintIn(uint64_t frame) const {
  if (footprintFrame_ != frame) {
    footprintFrame_ = frame;
    footprintThen_ = footprint();
  }
  return footprintThen_;
}

namespace {
// One walk's question to the crowd: from `me` in the direction (dirX, dirZ)
// towards a goal `toGoal` away, with the target at `them`.
struct Walk {
  eng::Vec3 me, them;
  float dirX, dirZ, toGoal;
  float mine;      // the walker's footprint
  float toThem;    // its squared distance to the target
  float from, to;  // the allies within reach on x
};

// Whether the ally at `s` holds back a walk from (meX, meZ) in the
// direction (dirX, dirZ) towards a goal `toGoal` away, by a walker of
// footprint `mine` whose squared distance to the target at (themX, themZ)
// is `toThem`.
[[gnu::always_inline]] inline bool holdsBack(float meX, float meZ, float themX, float themZ, float dirX, float dirZ,
                                             float toGoal, float mine, float toThem, const Spot& s) {
  const float dx = s.x - meX, dz = s.z - meZ;
  const float limit = mine + s.r + kQueueGap;
  if (dx * dx + dz * dz > limit * limit) return false;
  const float along = dx * dirX + dz * dirZ;
  if (along <= 0 || along >= toGoal + s.r) return false;
  // Only an ally already nearer the target holds one back, so two enemies
  // never wait for each other.
  const float allyToThem = (s.x - themX) * (s.x - themX) + (s.z - themZ) * (s.z - themZ);
  return allyToThem < toThem;
}
[[gnu::always_inline]] inline bool holdsBack(const Walk& w, const Spot& s) {
  return holdsBack(w.me.x, w.me.z, w.them.x, w.them.z, w.dirX, w.dirZ, w.toGoal, w.mine, w.toThem, s);
}

// The ally within reach on x that holds the walker back, if any; which of
// them does not matter, only whether one does.
[[gnu::noinline]] const Spot* scanCrowd(const Crowd& c, const Walk& w, const EnemyAI* self, size_t ownSpot) {
  const Spot* const begin = c.spots.data();
  const Spot* const end = begin + c.spots.size();
  if (ownSpot < c.spots.size() && begin[ownSpot].ai == self && begin[ownSpot].x == w.me.x) {
    // It stands where the crowd saw it: its neighbours lie on either side.
    // The side it walks to comes first, where one in its way stands.
    const Spot* const own = begin + ownSpot;
    auto below = [&]() -> const Spot* {
      for (const Spot* s = own; s != begin && (s - 1)->x >= w.from;)
        if (holdsBack(w, *--s)) return s;
      return nullptr;
    };
    auto above = [&]() -> const Spot* {
      for (const Spot* s = own + 1; s != end && s->x <= w.to; ++s)
        if (holdsBack(w, *s)) return s;
      return nullptr;
    };
    if (w.dirX < 0) {
      const Spot* s = below();
      return s ? s : above();
    }
    const Spot* s = above();
    return s ? s : below();
  }
  const Spot* s = std::lower_bound(begin, end, w.from, [](const Spot& a, float x) { return a.x < x; });
  for (; s != end && s->x <= w.to; ++s)
    if (s->ai != self && holdsBack(w, *s)) return s;
  return nullptr;
}
}  // namespace

[[gnu::always_inline]] inline bool EnemyAI::allyInTheWay(eng::Vec3 me, eng::Vec3 them, float dirX, float dirZ,
                                                         float toGoal) const {
  const Crowd& c = crowd();
  const float mine = footprintIn(c.frame);
  const float reach = mine + c.widest + kQueueGap;
  const float toThem = (me.x - them.x) * (me.x - them.x) + (me.z - them.z) * (me.z - them.z);
  const float from = me.x - reach, to = me.x + reach;
  // A queue stands still for many frames: the ally that held the walk back
  // last time most often still does, so it is asked first (when it is in
  // this frame's crowd, within reach on x and not the walker itself, the
  // answer is the scan's).
  const uint64_t version = eng::engine().structureVersion();
  if (heldBy_ && heldByVersion_ == version) {
    const size_t k = heldBy_->crowdSpot_;
    if (k < c.spots.size()) {
      const Spot& s = c.spots[k];
      if (s.ai == heldBy_ && heldBy_ != this && s.x >= from && s.x <= to &&
          holdsBack(me.x, me.z, them.x, them.z, dirX, dirZ, toGoal, mine, toThem, s))
        return true;
    }
  }
  const Walk w{me, them, dirX, dirZ, toGoal, mine, toThem, from, to};
  const Spot* s = scanCrowd(c, w, this, crowdSpot_);
  if (!s) return false;
  heldBy_ = s->ai;
  heldByVersion_ = version;
  return true;
}

void EnemyAI::started() {
  if (!target) target = eng::engine().findWithTag("Player");
}

void EnemyAI::Wake() {
  targetSpotted = true;
  if (!target) target = eng::engine().findWithTag("Player");
}

void EnemyAI::targetDied(eng::SceneObject& who) {
  if (target.get() != &who) return;
  target.reset();
  targetSpotted = false;
  if (!isDead() && isFree()) Idle();
}

void EnemyAI::Death() {
  stopAllRoutines();
  play(UNITSTATE::DEATH, "Death");
  stopMoving();
  if (!enemyDeathSFX.empty()) playSFXAtPosition(enemyDeathSFX, object().position());
  // The body stays on the ground but no longer blocks or takes hits.
  for (eng::Collider* c : object().getComponents<eng::Collider>()) c->setEnabled(false);
  if (eng::Rigidbody* rb = parts().body) rb->setEnabled(false);
  eng::engine().remove(object(), deathRemoveDelay);
}

void EnemyAI::LookAtTarget() {
  if (eng::SceneObject* t = target.get()) lookAt(*t);
}

void EnemyAI::Idle() { idle(parts()); }

bool EnemyAI::targetInAttackRange() const {
  eng::SceneObject* t = target.get();
  return t && inAttackRange(*t);
}

void EnemyAI::WalkTo(float distance, float margin) {
  if (eng::SceneObject* t = target.get()) walkTo(*t, distance, margin);
}

void EnemyAI::lookAt(const eng::SceneObject& t) { lookAt(object().position(), t.position()); }

void EnemyAI::lookAt(eng::Vec3 me, eng::Vec3 them) {
  const float dx = them.x - me.x;
  if (dx != 0) faceX(object(), dx);
}

[[gnu::always_inline]] inline void EnemyAI::idle(const Parts& p) {
  if (p.state && p.state->currentState == UNITSTATE::WALK) p.state->SetState(UNITSTATE::IDLE);
  stopMoving(p.body);
}

bool EnemyAI::inAttackRange(const eng::SceneObject& t) const {
  return inAttackRange(object().position(), t.position());
}

bool EnemyAI::inAttackRange(eng::Vec3 me, eng::Vec3 them) const {
  const eng::Vec3 d = them - me;
  return std::fabs(d.x) <= attackRange && std::fabs(d.z) <= kLineTolerance;
}

void EnemyAI::walkTo(const eng::SceneObject& t, float distance, float margin) {
  walkTo(object().position(), t.position(), distance, margin);
}

[[gnu::always_inline]] inline void EnemyAI::walkTo(eng::Vec3 me, eng::Vec3 them, float distance, float margin) {
  // Nothing in a walk adds or removes parts: they are read once.
  const Parts& p = parts();
  eng::Rigidbody* rb = p.body;
  if (!rb) return;
  const float side = me.x >= them.x ? 1.f : -1.f;
  eng::Vec3 goal{them.x + side * distance, me.y, them.z};
  if (ArenaBounds* arena = arenaBounds()) goal = arena->clamp(goal);
  const float ex = goal.x - me.x, ez = goal.z - me.z;
  if (std::fabs(ex) <= margin && std::fabs(ez) <= kLineTolerance * 0.5f) {
    idle(p);
    return;
  }
  const float len = std::sqrt(ex * ex + ez * ez);
  // A crowd queues rather than shoves: an ally nearer the target and in the
  // way holds the enemy where it stands.
  if (allyInTheWay(me, them, ex / len, ez / len, len)) {
    idle(p);
    return;
  }
  const float vy = rb->velocity().y;
  rb->setVelocity({ex / len * walkSpeed, vy, ez / len * walkSpeed});
  if (p.state) p.state->SetState(UNITSTATE::WALK);
}

[[gnu::always_inline]] inline void EnemyAI::decide(eng::SceneObject& t) {
  // Nothing in the step moves either of the two: their positions are read
  // once (facing turns the unit in place).
  const eng::Vec3 me = object().position(), them = t.position();
  lookAt(me, them);
  if (inAttackRange(me, them)) {
    if (tactic != ENEMYTACTIC::ENGAGE) {
      Idle();
      return;
    }
    const double now = eng::gameTime().timePrecise();
    if (now - lastAttack_ >= attackInterval && !attacks.empty()) {
      lastAttack_ = now;
      DamageObject a = attacks[nextAttack_ % attacks.size()];
      ++nextAttack_;
      startRoutine(attackRoutine(UNITSTATE::ATTACK, a, hitLayers));
    } else {
      Idle();
    }
    return;
  }
  float distance = 0, margin = 0;
  switch (tactic) {
    case ENEMYTACTIC::ENGAGE:
      distance = attackRange * 0.8f;
      break;
    case ENEMYTACTIC::KEEPCLOSEDISTANCE:
      distance = closeRangeDistance;
      margin = rangeMarging;
      break;
    case ENEMYTACTIC::KEEPMEDIUMDISTANCE:
      distance = midRangeDistance;
      margin = rangeMarging;
      break;
    case ENEMYTACTIC::KEEPFARDISTANCE:
      distance = farRangeDistance;
      margin = rangeMarging;
      break;
    case ENEMYTACTIC::STANDSTILL:
      Idle();
      return;
    default:
      return;
  }
  walkTo(me, them, distance, margin);
}

void EnemyAI::tick() {
  eng::SceneObject* t = target.get();
  if (!t || !enableAI) return;
  const Parts& p = parts();
  if (p.dead()) return;
  if (!targetSpotted) {
    const eng::Vec3 d = t->position() - object().position();
    if (d.sqrLength() > sightDistance * sightDistance) return;
    targetSpotted = true;
  }
  // Free: alive (above) and standing, walking or landing.
  const UNITSTATE s = p.current();
  if (s != UNITSTATE::IDLE && s != UNITSTATE::WALK && s != UNITSTATE::LAND) return;
  const GameRules& rules = gameRules();
  if (rules.decide) {
    if (rules.decide(*this)) return;
    // The game's rule may have dropped the target: without one the step
    // only stands a STANDSTILL unit.
    t = target.get();
    if (!t) {
      if (tactic == ENEMYTACTIC::STANDSTILL) Idle();
      return;
    }
  }
  decide(*t);
}

}  // namespace brawler
