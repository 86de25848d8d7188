#include "engine/engine.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <utility>

#include "engine/core/assert.h"
#include "engine/core/slots.h"
#include "engine/data/internal/scene_builder.h"

namespace eng {

namespace {
// Due times are compared with a little slack: a wait of 3 s at 1/60 s per
// frame must end on frame 180, not 181, whatever the rounding of the sum.
constexpr double kTimeSlack = 1e-6;
}  // namespace

namespace {
// Each engine counts its structure versions in a range of its own, so a
// cache keyed on a version never mistakes a later engine for an earlier one.
uint64_t nextStructureBase() {
  static uint64_t serial = 0;
  return ++serial << 32;
}
}  // namespace

Engine::Engine() : runtime_(&Runtime::current()) {
  structureVersion_ = nextStructureBase();
  ENG_ASSERT(current_ == nullptr, "only one engine at a time in a runtime");
  makeCurrent(this);
  runtime_->engine_ = this;
  // Store trouble (a failed commit) reaches the diagnostic log like any other.
  setStoreErrorSink([](const std::string& m) { logError(m); });
  store_ = makeMemoryStore();
  setSceneFolder(std::string(GAME_DATA_DIR) + "/scenes");
}

Engine::~Engine() {
  clearWorld();
  // A clean end keeps every write; `crash` in the runner discards first.
  store_->save();
  for (auto& r : routines_) {
    if (!r.inUse) continue;
    if (!r.dead) r.owner->firstRoutine_ = -1;  // a component outside the world outlives its routines
    r.handle.destroy();
  }
  routines_.clear();
  // Components that outlive the engine (never in its world) forget its calls.
  for (auto& k : calls_)
    if (Component* c = k.target.get()) c->firstCall_ = -1;
  calls_.clear();
  callQueue_.clear();
  for (auto& s : services_) s.service->reset();
  services_.clear();
  setStoreErrorSink(nullptr);
  runtime_->engine_ = nullptr;
  if (current_ == this) makeCurrent(nullptr);
}

void Engine::noEngine() { contractFailed("current_", __FILE__, __LINE__, "no engine"); }

const char* phaseName(FramePhase p) {
  switch (p) {
    case FramePhase::None:
      return "none";
    case FramePhase::BeginFrame:
      return "start of frame";
    case FramePhase::Started:
      return "started";
    case FramePhase::PhysicsTick:
      return "physicsTick";
    case FramePhase::PhysicsStep:
      return "physics step";
    case FramePhase::Pointer:
      return "pointer";
    case FramePhase::Tick:
      return "tick";
    case FramePhase::Calls:
      return "delayed calls";
    case FramePhase::Routines:
      return "routines";
    case FramePhase::LateTick:
      return "lateTick";
    case FramePhase::Render:
      return "render";
    case FramePhase::Removals:
      return "removals";
    case FramePhase::SceneLoad:
      return "scene load";
    case FramePhase::EndFrame:
      return "end of frame";
    case FramePhase::Spawn:
      return "spawn";
    case FramePhase::Activation:
      return "activation";
    case FramePhase::Clear:
      return "clear";
  }
  return "?";
}

void Engine::requireIdle(const char* operation) const {
  if (phase_ == FramePhase::None) return;
  std::string msg = std::string(operation) + " inside the " + phaseName(phase_) +
                    " phase: hooks use remove() and loadScene(), which take effect at the end of the frame";
  contractFailed("phase() == FramePhase::None", __FILE__, __LINE__, msg.c_str());
}

// ---------------------------------------------------------------- frame loop

namespace {

// The frame's hottest loops, each at the start of a cache line of its own:
// left where the surrounding code happens to put them, a loop that straddles
// two lines costs about a cycle a component (each turn's fetch spans both).
[[gnu::noinline, gnu::aligned(64)]] void tickEach(const std::vector<Component*>& items) {
  for (Component* c : items) c->tick();
}
[[gnu::noinline, gnu::aligned(64)]] void lateTickEach(const std::vector<Component*>& items) {
  for (Component* c : items) c->lateTick();
}

}  // namespace

void Engine::frame() {
  requireIdle("frame()");
  time_.frame_++;
  time_.nextFrame_ += 1;  // frame_ + 1, exact: both count from the start
  time_.unscaledDt_ = frameDuration_;
  time_.dt_ = frameDuration_ * time_.scale_;
  time_.now_ += time_.dt_;
  time_.unscaledNow_ += frameDuration_;

  {
    PhaseScope p(*this, FramePhase::BeginFrame);  // 0
    for (auto& s : services_) s.service->beginFrame();
  }
  updateLists();

  runStarted();     // 1
  runFixedSteps();  // 2
  {
    PhaseScope p(*this, FramePhase::Pointer);  // 3
    for (auto& s : services_) s.service->pointerPhase();
  }
  {
    PhaseScope p(*this, FramePhase::Tick);
    tickEach(tickList_.items);
    for (auto& s : services_) s.service->afterTick();
  }
  runCalls();  // 4
  runRoutines();
  {
    PhaseScope p(*this, FramePhase::LateTick);  // 5
    lateTickEach(lateList_.items);
  }
  {
    PhaseScope p(*this, FramePhase::Render);  // 6
    for (auto& s : services_) s.service->renderPhase();
  }
  runRemovals(false);                         // 7
  performPendingLoad();                       // 8
  PhaseScope p(*this, FramePhase::EndFrame);  // 9
  for (auto& s : services_) s.service->endFrame();
  store_->commitFrame();
}

void Engine::runFrames(int n) {
  for (int i = 0; i < n; ++i) frame();
}

namespace {
// Stands in a frame list where a component does not hear hooks (or was
// removed): its frame hooks do nothing. Made once and never freed (it is no
// part of any world).
struct ListStandIn final : Component {
  void tick() override {}
  void lateTick() override {}
  void physicsTick() override {}
};
Component* listHole() {
  static Component* hole = new ListStandIn();
  return hole;
}
}  // namespace

void Engine::queueForLists(Component& c) {
  if (c.listQueued_ || !c.class_ || !(c.class_->hooks & (kHookTick | kHookLateTick | kHookPhysicsTick))) return;
  c.listQueued_ = true;
  listQueue_.emplace_back(&c);
}

void Engine::queueTreeForLists(SceneObject& o) {
  for (auto& c : o.components_) queueForLists(*c);
  for (auto& ch : o.children_) queueTreeForLists(*ch);
}

bool Engine::inTree(const SceneObject& o) const {
  const SceneObject* r = &o;
  while (r->parent_) r = r->parent_;
  return r->siblingIndex_ < roots_.size() && roots_[r->siblingIndex_].get() == r;
}

void Engine::indexTag(SceneObject& o) {
  if (o.tagSlot_ != SceneObject::kNoTagSlot || o.tag_ == "Untagged") return;
  auto& bucket = tagged_[o.tag_];
  o.tagSlot_ = static_cast<uint32_t>(bucket.size());
  bucket.push_back(&o);
}

void Engine::unindexTag(SceneObject& o) {
  if (o.tagSlot_ == SceneObject::kNoTagSlot) return;
  auto it = tagged_.find(o.tag_);
  ENG_ASSERT(it != tagged_.end(), "an indexed object's tag has a bucket");
  auto& bucket = it->second;
  SceneObject* last = bucket.back();
  bucket[o.tagSlot_] = last;
  last->tagSlot_ = o.tagSlot_;
  bucket.pop_back();
  o.tagSlot_ = SceneObject::kNoTagSlot;
}

void Engine::indexTags(SceneObject& o, bool on) {
  if (on)
    indexTag(o);
  else
    unindexTag(o);
  for (auto& ch : o.children_) indexTags(*ch, on);
}

bool Engine::objectPrecedes(const SceneObject& a, const SceneObject& b) {
  auto path = [](const SceneObject& o, std::vector<uint32_t>& out) {
    out.clear();
    for (const SceneObject* p = &o; p; p = p->parent_) out.push_back(p->siblingIndex_);
  };
  path(a, pathA_);
  path(b, pathB_);
  // The paths run leaf to root: compare from the root down; an ancestor
  // comes before its descendants.
  size_t ia = pathA_.size(), ib = pathB_.size();
  while (ia > 0 && ib > 0) {
    --ia;
    --ib;
    if (pathA_[ia] != pathB_[ib]) return pathA_[ia] < pathB_[ib];
  }
  return ia == 0 && ib > 0;
}

bool Engine::precedes(const Component& a, const Component& b) {
  const SceneObject& oa = *a.object_;
  const SceneObject& ob = *b.object_;
  if (&oa != &ob) return objectPrecedes(oa, ob);  // an object's components come before its children's
  for (auto& c : oa.components_) {
    if (c.get() == &a) return &a != &b;
    if (c.get() == &b) return false;
  }
  return false;
}

void Engine::unlist(Component& c) {
  for (FrameList* l : {&tickList_, &lateList_, &physicsList_}) {
    uint32_t& pos = c.listPos_[l->which];
    if (pos == Component::kUnlisted) continue;
    l->items[pos] = listHole();
    l->owners[pos] = nullptr;
    ++l->holes;
    pos = Component::kUnlisted;
  }
}

void Engine::compactList(FrameList& l) {
  size_t n = 0;
  for (size_t i = 0; i < l.owners.size(); ++i)
    if (Component* c = l.owners[i]) {
      c->listPos_[l.which] = static_cast<uint32_t>(n);
      l.items[n] = l.items[i];
      l.owners[n++] = c;
    }
  l.items.resize(n);
  l.owners.resize(n);
  l.holes = 0;
}

void Engine::placeInList(FrameList& l, Component& c) {
  auto& owners = l.owners;
  while (!owners.empty() && !owners.back()) {
    owners.pop_back();
    l.items.pop_back();
    --l.holes;
  }
  Component* const called = c.live_ ? &c : listHole();
  // Spawned and loaded objects come last in scene order: appended.
  if (owners.empty() || precedes(*owners.back(), c)) {
    c.listPos_[l.which] = static_cast<uint32_t>(owners.size());
    owners.push_back(&c);
    l.items.push_back(called);
    return;
  }
  if (l.holes) compactList(l);
  auto it =
      std::upper_bound(owners.begin(), owners.end(), &c, [&](Component* x, Component* y) { return precedes(*x, *y); });
  const size_t at = static_cast<size_t>(it - owners.begin());
  owners.insert(it, &c);
  l.items.insert(l.items.begin() + static_cast<std::ptrdiff_t>(at), called);
  for (size_t k = at; k < owners.size(); ++k) owners[k]->listPos_[l.which] = static_cast<uint32_t>(k);
}

void Engine::updateLists() {
  // Most frames: nothing queued and too few holes to sweep.
  if (listQueue_.empty() && tickList_.holes + lateList_.holes + physicsList_.holes <= kListHolesKept) return;
  if (!listQueue_.empty()) {
    listBatch_.swap(listQueue_);
    // Moved ones leave their old places first, so every list stays in order
    // for the searches below.
    for (auto& r : listBatch_)
      if (Component* c = r.get()) {
        c->listQueued_ = false;
        unlist(*c);
      }
    for (auto& r : listBatch_) {
      Component* c = r.get();
      if (!c || !inTree(*c->object_)) continue;
      for (FrameList* l : {&tickList_, &lateList_, &physicsList_})
        if (c->class_->hooks & l->hook) placeInList(*l, *c);
    }
    listBatch_.clear();
  }
  for (FrameList* l : {&tickList_, &lateList_, &physicsList_})
    if (l->holes > kListHolesKept && l->holes * 2 > l->items.size()) compactList(*l);
}

void Engine::runStarted() {
  if (startQueue_.empty()) return;
  PhaseScope phase(*this, FramePhase::Started);
  std::vector<Ref<Component>> queue;
  queue.swap(startQueue_);
  for (auto& r : queue) {
    Component* c = r.get();
    // A component switched off before its first frame starts when it is
    // switched on again (it is queued again then).
    if (!c || !c->live_ || c->startedDone_) continue;
    c->startedDone_ = true;
    c->started();
  }
}

void Engine::runFixedSteps() {
  time_.fixedAccumulator_ += time_.dt_;
  const double step = Time::kFixedStep;
  int steps = 0;
  while (time_.fixedAccumulator_ + kTimeSlack >= step && steps++ < Time::kMaxFixedStepsPerFrame) {
    time_.fixedAccumulator_ -= step;
    time_.inFixedStep_ = true;
    {
      PhaseScope p(*this, FramePhase::PhysicsTick);
      for (Component* c : physicsList_.items) c->physicsTick();
    }
    {
      PhaseScope p(*this, FramePhase::PhysicsStep);
      for (auto& s : services_) s.service->physicsStep(Time::kFixedStep);
    }
    time_.inFixedStep_ = false;
  }
  // A frame longer than the cap: the rest is dropped, not carried on to make
  // every later frame as long.
  if (time_.fixedAccumulator_ + kTimeSlack >= step) time_.fixedAccumulator_ = std::fmod(time_.fixedAccumulator_, step);
  if (time_.fixedAccumulator_ < 0) time_.fixedAccumulator_ = 0;
}

void Engine::scheduleCall(Component& c, const std::string& op, float delay, float interval) {
  const OperationInfo* info = c.class_ ? c.class_->operation(op, 0) : nullptr;
  if (!info) {
    logError("scheduleCall: " + (c.class_ ? c.class_->name : std::string("?")) + " has no operation \"" + op +
             "\" without arguments");
    return;
  }
  double due = time_.now_ + std::max(0.0f, delay);
  if (!(due > 0)) due = 0;  // no -0 or NaN in the heap's key
  const uint32_t slot = newCallSlot();
  Call& k = calls_[slot];
  k.target = Ref<Component>(&c);
  k.op = info;
  k.due = due;
  k.interval = interval;
  k.seq = callSeq_++;
  k.cancelled = false;
  k.prev = -1;
  k.next = c.firstCall_;
  if (c.firstCall_ >= 0) calls_[c.firstCall_].prev = static_cast<int32_t>(slot);
  c.firstCall_ = static_cast<int32_t>(slot);
  ++liveCalls_;
  callQueue_.push(CallEntry::make(due, k.seq, slot));
}

void Engine::CallHeap::push(const CallEntry& e) {
  v_.push_back(e);
  siftUp(size() - 1, e);
}

void Engine::CallHeap::siftUp(size_t i, const CallEntry& e) {
  const auto key = e.key();
  while (i > 0) {
    const size_t parent = (i - 1) / 4;
    if (at(parent).key() <= key) break;
    at(i) = at(parent);
    i = parent;
  }
  at(i) = e;
}

Engine::CallEntry Engine::CallHeap::pop() {
  const CallEntry out = top();
  const CallEntry last = v_.back();
  v_.pop_back();
  const size_t n = size();
  if (n == 0) return out;
  // The hole at the top goes down along the smallest children to the
  // bottom, and the last entry (which mostly belongs near the bottom) goes
  // up from there: fewer comparisons than sifting it down from the top.
  size_t i = 0;
  for (;;) {
    const size_t first = 4 * i + 1;
    size_t best;
    if (first + 4 <= n) {
      const CallEntry* c = &at(first);
      const auto k0 = c[0].key(), k1 = c[1].key(), k2 = c[2].key(), k3 = c[3].key();
      // Without branches: which child is smallest is anyone's guess.
      const size_t b1 = k1 < k0, b3 = k3 < k2;
      const auto m01 = b1 ? k1 : k0, m23 = b3 ? k3 : k2;
      const size_t i01 = b1, i23 = 2 + b3;
      const size_t pick = 0 - static_cast<size_t>(m23 < m01);  // all ones or zero
      best = first + (i01 ^ ((i01 ^ i23) & pick));
    } else if (first < n) {
      best = first;
      for (size_t k = first + 1; k < n; ++k)
        if (at(k).key() < at(best).key()) best = k;
    } else {
      break;
    }
    at(i) = at(best);
    i = best;
  }
  siftUp(i, last);
  return out;
}

void Engine::renumberCalls() {
  // Between batches (no call is held outside the heap), so renumbering in
  // order keeps every (due, seq) order as it was.
  uint32_t n = 0;
  callQueue_.forEachInOrder([&](CallEntry& e) {
    calls_[e.slot()].seq = n;
    e = CallEntry::make(e.due(), n++, e.slot());
  });
  callSeq_ = n;
}

void Engine::CallHeap::siftDown(size_t i) {
  const size_t n = size();
  if (i >= n) return;
  const CallEntry e = at(i);
  const auto key = e.key();
  for (;;) {
    const size_t first = 4 * i + 1;
    if (first >= n) break;
    size_t best = first;
    const size_t last = std::min(first + 4, n);
    for (size_t c = first + 1; c < last; ++c)
      if (at(c).key() < at(best).key()) best = c;
    if (key <= at(best).key()) break;
    at(i) = at(best);
    i = best;
  }
  at(i) = e;
}

uint32_t Engine::newCallSlot() { return takeSlot(calls_, freeCalls_); }

void Engine::freeCallSlot(uint32_t slot) {
  Call& k = calls_[slot];
  if (k.cancelled)
    --cancelledCalls_;
  else
    --liveCalls_;
  k.target.reset();
  k.cancelled = false;
  freeCalls_.push_back(slot);
}

void Engine::unlinkCall(uint32_t slot, Component& c) {
  Call& k = calls_[slot];
  if (k.prev >= 0)
    calls_[k.prev].next = k.next;
  else
    c.firstCall_ = k.next;
  if (k.next >= 0) calls_[k.next].prev = k.prev;
  k.prev = k.next = -1;
}

void Engine::cancelCalls(Component& c, const std::string& op) {
  const OperationInfo* info = c.class_ ? c.class_->operation(op, 0) : nullptr;
  if (!info) return;  // never scheduled: scheduling refuses unknown operations
  for (int32_t i = c.firstCall_; i >= 0;) {
    const int32_t next = calls_[i].next;
    if (calls_[i].op == info) {
      unlinkCall(static_cast<uint32_t>(i), c);
      calls_[i].cancelled = true;
      --liveCalls_;
      ++cancelledCalls_;
    }
    i = next;
  }
  compactCalls();
}

void Engine::cancelAllCalls(Component& c) {
  for (int32_t i = c.firstCall_; i >= 0;) {
    const int32_t next = calls_[i].next;
    calls_[i].prev = calls_[i].next = -1;
    calls_[i].cancelled = true;
    --liveCalls_;
    ++cancelledCalls_;
    i = next;
  }
  c.firstCall_ = -1;
  compactCalls();
}

void Engine::compactCalls() {
  // Cancelled calls wait in the heap for their due time; when they outnumber
  // the live ones, sweep them out so cancel-and-reschedule cannot grow it.
  if (cancelledCalls_ < 64 || cancelledCalls_ < liveCalls_) return;
  callQueue_.eraseIf([&](const CallEntry& e) {
    if (!calls_[e.slot()].cancelled) return false;
    freeCallSlot(e.slot());
    return true;
  });
}

bool Engine::isCallPending(const Component& c, const std::string& op) const {
  const OperationInfo* info = c.class_ ? c.class_->operation(op, 0) : nullptr;
  if (!info) return false;
  for (int32_t i = c.firstCall_; i >= 0; i = calls_[i].next)
    if (calls_[i].op == info) return true;
  return false;
}

void Engine::runCalls() {
  if (callSeq_ >= (1u << 31)) renumberCalls();
  // Most frames nothing is due: one look at the earliest.
  const double now = time_.now_ + kTimeSlack;
  if (callQueue_.empty() || callQueue_.top().due() > now) return;
  // Take out everything due now, in (due, seq) order; calls these calls
  // schedule or repeat wait for the next frame at the earliest.
  callBatch_.clear();
  while (!callQueue_.empty() && callQueue_.top().due() <= now) callBatch_.push_back(callQueue_.pop());
  PhaseScope phase(*this, FramePhase::Calls);
  // A call that throws (a caught contract error in a test) leaves the rest of
  // the batch pending, as if the frame had stopped before them.
  size_t i = 0;
  struct Requeue {
    Engine& e;
    size_t& i;
    ~Requeue() {
      for (; i < e.callBatch_.size(); ++i) e.callQueue_.push(e.callBatch_[i]);
      e.callBatch_.clear();
    }
  } requeue{*this, i};
  for (; i < callBatch_.size();) {
    const CallEntry entry = callBatch_[i++];
    const uint32_t slot = entry.slot();
    Call& k = calls_[slot];
    Component* c = k.target.get();
    if (k.cancelled || !c) {  // cancelled by an earlier call, or its component is gone
      freeCallSlot(slot);
      continue;
    }
    const OperationInfo* op = k.op;
    if (k.interval < 0) {
      unlinkCall(slot, *c);
      freeCallSlot(slot);
    } else {
      // Repeat from the planned time so the interval does not drift; a zero
      // interval means once per frame.
      k.due = k.interval > 0 ? k.due + k.interval : time_.now_ + 1e-9;
      if (k.interval > 0 && k.due <= now) k.due = time_.now_ + k.interval;
      callQueue_.push(CallEntry::make(k.due, k.seq, slot));
    }
    Component* self = op->isStatic ? nullptr : c;
    if (op->callNoArgs)
      op->callNoArgs(self);
    else
      op->call(self, {});
  }
}

void Engine::startRoutine(Component& c, TimedRoutine r) {
  TimedRoutine::Handle h = r.release();
  if (!h) return;
  if (!c.object_ || !c.object_->activeInHierarchy()) {
    // Like starting a routine on an inactive object elsewhere: refused.
    logWarning("Routine couldn't be started because the object '" + (c.object_ ? c.object_->name() : "") +
               "' is inactive");
    h.destroy();
    return;
  }
  Ref<Component> owner(&c);
  h.resume();
  if (detail::routineError) {
    h.destroy();
    std::rethrow_exception(std::exchange(detail::routineError, nullptr));
  }
  // The first run may have ended it, or deactivated or removed its owner.
  if (h.done() || !owner || !c.object_->activeInHierarchy()) {
    h.destroy();
    return;
  }
  const uint32_t slot = takeSlot(routines_, freeRoutines_);
  Routine& x = routines_[slot];
  x.owner = &c;
  x.handle = h;
  x.dead = false;
  x.inUse = true;
  x.prev = -1;
  x.next = c.firstRoutine_;
  if (c.firstRoutine_ >= 0) routines_[c.firstRoutine_].prev = static_cast<int32_t>(slot);
  c.firstRoutine_ = static_cast<int32_t>(slot);
  auto& p = h.promise();
  p.slot = slot;
  x.seq = routineSeq_++;
  p.flags = c.object_->inWorld_ ? 0 : Promise::kCheckOwner;
  ++routinesInUse_;
  // The newest comes last in start order: the awake list stays in order.
  // One started by a routine waits beside the list being visited, for the
  // next phase.
  if (sleepsLong(p)) {
    addSleeper(p);
  } else {
    p.flags |= Promise::kAwake;
    (phase_ == FramePhase::Routines ? startedInVisit_ : awake_).push_back(h);
  }
}

void Engine::addSleeper(const Promise& p) {
  auto& heap = p.wait == WaitKind::Seconds ? sleepScaled_ : sleepReal_;
  const Routine& x = routines_[p.slot];
  heap.push_back({p.wakeAt(), x.seq, p.slot, x.gen});
  std::push_heap(heap.begin(), heap.end());
}

void Engine::markRoutineDead(uint32_t slot) {
  Routine& x = routines_[slot];
  if (x.dead) return;
  x.dead = true;
  x.handle.promise().flags |= Promise::kStopped;
  ++x.gen;
  if (x.prev >= 0)
    routines_[x.prev].next = x.next;
  else
    x.owner->firstRoutine_ = x.next;
  if (x.next >= 0) routines_[x.next].prev = x.prev;
  x.prev = x.next = -1;
  deadRoutines_.push_back(slot);
}

void Engine::freeDeadRoutines() {
  // A routine stopped after its visit (or started and stopped in the same
  // phase) is still held by the awake list: drop those entries first, as the
  // next visit would, so no entry outlives its frame.
  bool held = false;
  for (uint32_t slot : deadRoutines_) held |= (routines_[slot].handle.promise().flags & Promise::kAwake) != 0;
  if (held)
    std::erase_if(awake_, [](TimedRoutine::Handle h) {
      auto& p = h.promise();
      if (!(p.flags & Promise::kStopped)) return false;
      p.flags &= ~Promise::kAwake;
      return true;
    });
  for (uint32_t slot : deadRoutines_) {
    Routine& x = routines_[slot];
    x.handle.destroy();
    x.handle = {};
    x.owner = nullptr;
    x.inUse = false;
    --routinesInUse_;
    freeRoutines_.push_back(slot);
  }
  deadRoutines_.clear();
}

void Engine::stopRoutines(Component& c) {
  // Only marked here: the routine asking may be the one running. The frame's
  // routine phase (or the engine's end) frees them.
  while (c.firstRoutine_ >= 0) markRoutineDead(static_cast<uint32_t>(c.firstRoutine_));
}

void Engine::runRoutines() {
  if (routinesInUse_ == 0) return;
  PhaseScope phase(*this, FramePhase::Routines);
  // Sleepers nearing their time join the awake list, in start order.
  arriving_.clear();
  for (auto* heap : {&sleepScaled_, &sleepReal_}) {
    const double near = (heap == &sleepScaled_ ? time_.now_ : time_.unscaledNow_) + kNearSeconds;
    while (!heap->empty() && heap->front().wakeAt <= near) {
      std::pop_heap(heap->begin(), heap->end());
      const Sleeper& z = heap->back();
      if (routines_[z.slot].gen == z.gen) {
        TimedRoutine::Handle h = routines_[z.slot].handle;
        h.promise().flags |= Promise::kAwake;
        arriving_.push_back(h);
      }
      heap->pop_back();
    }
  }
  if (!arriving_.empty()) {
    auto bySeq = [this](TimedRoutine::Handle a, TimedRoutine::Handle b) {
      return routines_[a.promise().slot].seq < routines_[b.promise().slot].seq;
    };
    std::sort(arriving_.begin(), arriving_.end(), bySeq);
    merged_.clear();
    std::merge(awake_.begin(), awake_.end(), arriving_.begin(), arriving_.end(), std::back_inserter(merged_), bySeq);
    awake_.swap(merged_);
  }

  // Only sleepers: nothing to visit, and nothing can start meanwhile.
  if (awake_.empty()) {
    if (!deadRoutines_.empty()) freeDeadRoutines();
    return;
  }

  // Visit each in start order, keeping the ones that still wait in place.
  // Routines started meanwhile wait beside it (the list stays where it is)
  // for the next phase. Everything a visit reads is in the routine's own
  // promise.
  TimedRoutine::Handle* const list = awake_.data();
  TimedRoutine::Handle* const end = list + awake_.size();
  TimedRoutine::Handle *in = list, *out = list;  // the next to visit, the next place to keep one
  // A timed wait's wake value against its kind's clock, by wait kind:
  // `clockOf` says whether it wakes now (the common cases, a routine neither
  // stopped nor owner-checked, take one comparison whatever the kind),
  // `nearOf` whether it stays among the awake after it waited again (NaN for
  // an ended routine and an until wait: never).
  static_assert(static_cast<int>(WaitKind::Seconds) == 1 && static_cast<int>(WaitKind::RealSeconds) == 2 &&
                static_cast<int>(WaitKind::Frame) == 3 && static_cast<int>(WaitKind::Until) == 4);
  constexpr double kNever = std::numeric_limits<double>::quiet_NaN();
  const RoutineClocks clockOf = {time_.now_ + kTimeSlack, time_.unscaledNow_ + kTimeSlack,
                                 static_cast<double>(time_.frame_)};
  const double nearOf[5] = {kNever, time_.now_ + kNearSeconds, time_.unscaledNow_ + kNearSeconds,
                            std::numeric_limits<double>::infinity(), kNever};
  constexpr uint16_t kFirstCommon = Promise::stateOf(WaitKind::Seconds, Promise::kAwake);
  // A routine that throws (a caught contract error in a test) has ended: it
  // is marked dead and its entry goes in the next phase; the ones not
  // reached yet keep waiting. The throw is taken on by the visit's helpers,
  // after they close the list (so no handler here, and the loop's places
  // stay in registers).
  {
    while (in != end) {
      const TimedRoutine::Handle h = *in++;
      Promise& p = h.promise();
      const unsigned common = static_cast<unsigned>(p.state()) - kFirstCommon;
      // Each kept in place (a store of the same value while none before it
      // has gone: cheaper than testing).
      if (common < 3) [[likely]] {
        *out = h;
        if (!(clockOf[common] >= p.wakeAt())) {
          ++out;
          continue;
        }
      } else {
        const int v = visitUncommon(p, clockOf, in - 1, out);  // a throw leaves it waiting
        if (v < 0) continue;
        *out = h;
        if (v == 0) {
          ++out;
          continue;
        }
      }
      h.resume();
      ++out;
      // Still among the awake unless it ended (its final suspension sets its
      // wait to None) or sleeps long; one stopped meanwhile stays listed
      // until the sweep at the phase's end. The wait was just written alone:
      // read alone too (a wider load would wait for the store).
      if (nearOf[static_cast<uint8_t>(p.wait)] >= p.wakeAt()) [[likely]]
        continue;
      if (!keptAfterResume(h, in, out)) --out;
    }
  }
  closeVisit(in, out);
  freeDeadRoutines();
}

int Engine::visitUncommon(Promise& p, const RoutineClocks& clockOf, AwakeEnd visited, AwakeEnd kept) {
  if (p.flags & Promise::kStopped) {
    p.flags &= ~Promise::kAwake;
    return -1;
  }
  bool wake = true;
  switch (p.wait) {
    case WaitKind::None:
      break;
    case WaitKind::Seconds:
    case WaitKind::RealSeconds:
    case WaitKind::Frame:
      wake = clockOf[static_cast<int>(p.wait) - 1] >= p.wakeAt();
      break;
    case WaitKind::Until: {
      const std::function<bool()>* cond = p.until();
      try {
        wake = !cond || !*cond || (*cond)();
      } catch (...) {
        closeVisit(visited, kept);  // it waits on: not counted as visited
        throw;
      }
      break;
    }
  }
  // Deactivation and removal stop the routines of an owner in the world; one
  // outside it is checked here.
  if (wake && (p.flags & Promise::kCheckOwner) && !routines_[p.slot].owner->object_->activeInHierarchy()) {
    markRoutineDead(p.slot);
    p.flags &= ~Promise::kAwake;
    return -1;
  }
  return wake ? 1 : 0;
}

bool Engine::keptAfterResume(TimedRoutine::Handle h, AwakeEnd visited, AwakeEnd kept) {
  Promise& p = h.promise();
  if (h.done()) {
    markRoutineDead(p.slot);
    if (detail::routineError) {
      closeVisit(visited, kept);
      std::rethrow_exception(std::exchange(detail::routineError, nullptr));
    }
  } else if (!(p.flags & Promise::kStopped)) {
    if (!sleepsLong(p)) return true;
    addSleeper(p);
  }
  p.flags &= ~Promise::kAwake;
  return false;
}

void Engine::closeVisit(AwakeEnd visited, AwakeEnd kept) {
  // The ones not visited (after a throw) move up behind the kept ones, and
  // the routines started meanwhile come last.
  awake_.erase(awake_.begin() + (kept - awake_.data()), awake_.begin() + (visited - awake_.data()));
  awake_.insert(awake_.end(), startedInVisit_.begin(), startedInVisit_.end());
  startedInVisit_.clear();
}

// ---------------------------------------------------------------- lifecycle

void Engine::setLive(Component& c, bool live) {
  c.live_ = live;
  for (FrameList* l : {&tickList_, &lateList_, &physicsList_})
    if (const uint32_t pos = c.listPos_[l->which]; pos != Component::kUnlisted) l->items[pos] = live ? &c : listHole();
  if (!c.class_ || !(c.class_->hooks & kHookLiveReported)) return;
  lookupChanged();
  for (auto& s : services_) s.service->componentLiveChanged(c, live);
}

void Engine::refreshComponent(Component& c) {
  SceneObject& o = *c.object_;
  if (!o.inWorld_) return;
  PhaseScope phase(*this, FramePhase::Activation, true);
  bool active = o.activeInHierarchy();
  if (active && !c.createdDone_) {
    c.createdDone_ = true;
    c.created();
  }
  // A hook may have changed the object or the flag: read them again.
  bool want = o.inWorld_ && o.activeInHierarchy() && c.enabledSelf_ && c.createdDone_ && !c.removalQueued_;
  if (want && !c.live_) {
    setLive(c, true);
    if (!c.startedDone_ && c.class_ && (c.class_->hooks & (kHookStarted | kHookTick))) startQueue_.push_back(&c);
    c.enabled();
  } else if (!want && c.live_) {
    setLive(c, false);
    c.disabled();
  }
  if (!o.activeInHierarchy()) stopRoutines(c);
}

void Engine::refreshTree(SceneObject& o) {
  PhaseScope phase(*this, FramePhase::Activation, true);
  Ref<SceneObject> keep(&o);
  for (size_t i = 0; i < o.components_.size(); ++i) {
    refreshComponent(*o.components_[i]);
    if (!keep) return;
  }
  for (size_t i = 0; i < o.children_.size(); ++i) {
    refreshTree(*o.children_[i]);
    if (!keep) return;
  }
}

void Engine::adoptRoots(std::vector<std::unique_ptr<SceneObject>> objs) {
  PhaseScope phase(*this, FramePhase::Spawn, true);
  std::vector<Ref<SceneObject>> added;
  for (auto& o : objs) {
    std::function<void(SceneObject&)> mark = [&](SceneObject& x) {
      x.inWorld_ = true;
      indexTag(x);
      for (auto& ch : x.children_) mark(*ch);
    };
    mark(*o);
    queueTreeForLists(*o);
    added.push_back(o.get());
    SceneObject::appendTo(roots_, std::move(o));
  }
  structureChanged();
  for (auto& r : added)
    if (r) refreshTree(*r);
}

SceneObject& Engine::createObject(const std::string& name, SceneObject* parent) {
  auto o = std::make_unique<SceneObject>(name);
  SceneObject& ref = *o;
  ref.inWorld_ = true;
  if (parent) {
    ref.parent_ = parent;
    ref.inWorld_ = parent->inWorld_;
    SceneObject::appendTo(parent->children_, std::move(o));
  } else {
    SceneObject::appendTo(roots_, std::move(o));
  }
  structureChanged();
  return ref;
}

SceneObject* Engine::spawn(const ObjectTemplate& t) {
  auto built = SceneBuilder::instantiate(t);
  if (!built.root) return spawnFailed(built.error);
  const Vec3 position = built.root->localPos_;  // the template's own pose
  const Quat rotation = built.root->localRot_;
  return adoptSpawned(std::move(built.root), position, rotation);
}

SceneObject* Engine::spawn(const ObjectTemplate& t, Vec3 position, Quat rotation) {
  auto built = SceneBuilder::instantiate(t);
  if (!built.root) return spawnFailed(built.error);
  return adoptSpawned(std::move(built.root), position, rotation);
}

SceneObject* Engine::spawnFailed(const std::string& error) {
  logError(error);
  return nullptr;
}

SceneObject* Engine::adoptSpawned(std::unique_ptr<SceneObject> root, Vec3 position, Quat rotation) {
  SceneObject* p = root.get();
  p->setLocalPosition(position);
  p->setLocalRotation(rotation);
  std::vector<std::unique_ptr<SceneObject>> v;
  v.push_back(std::move(root));
  adoptRoots(std::move(v));
  return p;
}

void Engine::remove(SceneObject& o, float delay) {
  removals_.push_back({o.handleId(), false, time_.now_ + std::max(0.0f, delay)});
  if (delay <= 0) {
    o.removalQueued_ = true;
    lookupChanged();  // finding by tag skips it from now on
  }
}

void Engine::remove(Component& c, float delay) {
  removals_.push_back({c.handleId(), true, time_.now_ + std::max(0.0f, delay)});
}

void Engine::runRemovals(bool all) {
  if (removals_.empty()) return;
  PhaseScope phase(*this, FramePhase::Removals);
  std::vector<Removal> due;
  std::erase_if(removals_, [&](const Removal& r) {
    if (all || r.due <= time_.now_ + kTimeSlack) {
      due.push_back(r);
      return true;
    }
    return false;
  });
  for (auto& r : due) {
    // Look the target up again: it may be gone already (removed twice, or
    // with its parent).
    Handled* h = handles().get(r.target);
    if (!h) continue;
    if (r.isComponent) {
      if (auto* c = dynamic_cast<Component*>(h)) destroyComponent(*c);
    } else if (auto* o = dynamic_cast<SceneObject*>(h)) {
      destroyObject(*o);
    }
  }
}

void Engine::notifyRemoved(SceneObject& o) {
  for (auto& c : o.components_) {
    c->removalQueued_ = true;
    if (c->live_) {
      setLive(*c, false);
      c->disabled();
    }
  }
  for (auto& ch : o.children_) notifyRemoved(*ch);
  for (auto& c : o.components_) {
    stopRoutines(*c);
    unlist(*c);
    tellRemoved(*c);
  }
}

void Engine::tellRemoved(Component& c) {
  const uint32_t hearers = removalHearers(c);
  for (size_t i = 0; i < services_.size(); ++i)
    if (hearers >> i & 1u) services_[i].service->componentRemoved(c);
}

uint32_t Engine::removalHearers(const Component& c) {
  constexpr uint32_t kEveryone = ~0u;
  // A component without a class record, or more services than bits: all hear.
  if (!c.class_ || services_.size() >= 31) return kEveryone;
  const uint32_t index = c.class_->index;
  if (index < removalHearers_.size() && removalHearers_[index]) return removalHearers_[index];
  uint32_t hearers = kHeard;
  for (size_t i = 0; i < services_.size(); ++i) {
    const std::vector<std::type_index> kept = services_[i].service->keptClasses();
    bool hears = kept.empty();
    for (const std::type_index& t : kept) {
      const ClassInfo* k = classes().find(t);
      // A kept class nobody registered cannot be told apart: hear them all.
      if (!k || k->isInstance(&c)) hears = true;
    }
    if (hears) hearers |= 1u << i;
  }
  if (index >= removalHearers_.size()) removalHearers_.resize(index + 1, 0);
  removalHearers_[index] = hearers;
  return hearers;
}

void Engine::destroyObject(SceneObject& o) {
  Ref<SceneObject> keep(&o);
  o.removalQueued_ = true;
  notifyRemoved(o);
  if (!keep) return;
  structureChanged();
  if (o.parent_) {
    o.parent_->detachChild(&o);  // the returned owner frees it here
  } else {
    auto owned = SceneObject::takeFrom(roots_, &o);  // frees it here
    ENG_ASSERT(owned != nullptr, "a removed root is among the roots");
  }
}

void Engine::destroyComponent(Component& c) {
  Ref<Component> keep(&c);
  c.removalQueued_ = true;
  if (c.live_) {
    setLive(c, false);
    c.disabled();
  }
  if (!keep) return;
  stopRoutines(c);
  unlist(c);
  tellRemoved(c);
  auto& comps = c.object_->components_;
  structureChanged();
  std::erase_if(comps, [&](const std::unique_ptr<Component>& p) { return p.get() == &c; });
}

void Engine::clearWorld() {
  requireIdle("clearWorld()");
  PhaseScope phase(*this, FramePhase::Clear);
  removals_.clear();
  while (!roots_.empty()) destroyObject(*roots_.back());
  pendingLoad_.reset();
  structureChanged();
}

void Engine::forEachObject(const std::function<void(SceneObject&)>& f) const {
  std::function<void(SceneObject&)> walk = [&](SceneObject& o) {
    f(o);
    for (size_t i = 0; i < o.children_.size(); ++i) walk(*o.children_[i]);
  };
  for (size_t i = 0; i < roots_.size(); ++i) walk(*roots_[i]);
}

// ---------------------------------------------------------------- finding

namespace {
// Depth-first over the objects whose own flags (and their parents') are on,
// or over all of them; `f` returns true to stop.
bool walkObjects(const std::vector<std::unique_ptr<SceneObject>>& roots, bool includeInactive,
                 const std::function<bool(SceneObject&)>& f) {
  std::function<bool(SceneObject&)> walk = [&](SceneObject& o) {
    if (!includeInactive && !o.activeSelf()) return false;
    if (f(o)) return true;
    for (size_t i = 0; i < o.childCount(); ++i)
      if (walk(*o.child(i))) return true;
    return false;
  };
  for (auto& r : roots)
    if (walk(*r)) return true;
  return false;
}
}  // namespace

SceneObject* Engine::findWithTag(const std::string& tag) const {
  SceneObject* found = nullptr;
  if (tag == "Untagged") {
    walkObjects(roots_, false, [&](SceneObject& o) {
      if (o.tag_ == tag && !o.removalQueued_) found = &o;
      return found != nullptr;
    });
    return found;
  }
  // The first in scene order among the active ones of that tag.
  auto it = tagged_.find(tag);
  if (it == tagged_.end()) return nullptr;
  auto& self = const_cast<Engine&>(*this);
  for (SceneObject* o : it->second)
    if (!o->removalQueued_ && o->activeInHierarchy() && (!found || self.objectPrecedes(*o, *found))) found = o;
  return found;
}

std::vector<SceneObject*> Engine::findAllWithTag(const std::string& tag) const {
  std::vector<SceneObject*> out;
  if (tag == "Untagged") {
    walkObjects(roots_, false, [&](SceneObject& o) {
      if (o.tag_ == tag && !o.removalQueued_) out.push_back(&o);
      return false;
    });
    return out;
  }
  auto it = tagged_.find(tag);
  if (it == tagged_.end()) return out;
  for (SceneObject* o : it->second)
    if (!o->removalQueued_ && o->activeInHierarchy()) out.push_back(o);
  auto& self = const_cast<Engine&>(*this);
  std::sort(out.begin(), out.end(), [&](SceneObject* a, SceneObject* b) { return self.objectPrecedes(*a, *b); });
  return out;
}

SceneObject* Engine::find(const std::string& nameOrPath) const {
  if (nameOrPath.find('/') != std::string::npos) {
    size_t slash = nameOrPath.find('/');
    std::string first = nameOrPath.substr(0, slash);
    for (auto& r : roots_)
      if (r->name_ == first) {
        SceneObject* o = r->find(nameOrPath.substr(slash + 1));
        if (o && o->activeInHierarchy()) return o;
      }
    return nullptr;
  }
  SceneObject* found = nullptr;
  walkObjects(roots_, false, [&](SceneObject& o) {
    if (o.name_ == nameOrPath) found = &o;
    return found != nullptr;
  });
  return found;
}

Component* Engine::findComponent(const ClassInfo& cls, bool includeInactive) const {
  Component* found = nullptr;
  walkObjects(roots_, includeInactive, [&](SceneObject& o) {
    found = o.getComponent(cls);
    return found != nullptr;
  });
  return found;
}

std::vector<Component*> Engine::findComponents(const ClassInfo& cls, bool includeInactive) const {
  std::vector<Component*> out;
  walkObjects(roots_, includeInactive, [&](SceneObject& o) {
    for (auto& c : o.components_)
      if (cls.isInstance(c.get())) out.push_back(c.get());
    return false;
  });
  return out;
}

// ---------------------------------------------------------------- scenes

void Engine::setSceneFolder(std::string dir) {
  sceneDir_ = std::move(dir);
  buildList_.clear();
  std::string err;
  buildList_ = SceneBuilder::readBuildList(sceneDir_ + "/build.json", err);
  if (!err.empty()) logError(err);
}

int Engine::buildIndexOf(const std::string& name) const {
  for (size_t i = 0; i < buildList_.size(); ++i)
    if (buildList_[i] == name) return static_cast<int>(i);
  return -1;
}

void Engine::loadScene(const std::string& name) { pendingLoad_ = LoadRequest{name, buildIndexOf(name)}; }

void Engine::loadScene(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) {
    logError("Cannot load scene: build index " + std::to_string(buildIndex) + " is out of range (build list has " +
             std::to_string(buildList_.size()) + " scenes)");
    return;
  }
  pendingLoad_ = LoadRequest{buildList_[buildIndex], buildIndex};
}

void Engine::performPendingLoad() {
  if (!pendingLoad_) return;
  LoadRequest req = *pendingLoad_;
  pendingLoad_.reset();
  PhaseScope phase(*this, FramePhase::SceneLoad);
  SceneLoadResult r = loadSceneFile(req.name, req.index);
  if (!r.ok) logError(r.error);
}

SceneLoadResult Engine::loadSceneNow(const std::string& name) {
  requireIdle("loadSceneNow()");
  pendingLoad_.reset();
  PhaseScope phase(*this, FramePhase::SceneLoad);
  return loadSceneFile(name, buildIndexOf(name));
}

SceneLoadResult Engine::loadSceneFile(const std::string& name, int index) {
  std::string file = sceneDir_ + "/" + name + ".json";
  // A NUL would cut the path short of the name's checks and of ".json".
  if (name.empty() || name.find_first_of(std::string_view("/\0", 2)) != std::string::npos ||
      name.find("..") != std::string::npos || !std::filesystem::exists(file))
    return {false, "Scene '" + name + "' couldn't be loaded: no such scene in " + sceneDir_};
  // Build first: a broken file leaves the current scene as it was.
  auto built = SceneBuilder::buildScene(file);
  if (!built.error.empty()) return {false, built.error};

  removals_.clear();
  for (size_t i = roots_.size(); i-- > 0;) {
    if (i >= roots_.size()) continue;
    if (!roots_[i]->survives_) destroyObject(*roots_[i]);
  }
  activeScene_ = name;
  activeIndex_ = index;
  adoptRoots(std::move(built.roots));
  updateLists();
  std::vector<Ref<Component>> wanting;
  forEachObject([&](SceneObject& o) {
    for (auto& c : o.components_)
      if (c->class_ && (c->class_->hooks & kHookSceneLoaded)) wanting.push_back(c.get());
  });
  for (auto& r : wanting)
    if (Component* c = r.get(); c && c->live_) c->sceneLoaded(index);
  return {true, ""};
}

// ---------------------------------------------------------------- store

void Engine::setStore(std::unique_ptr<SaveStore> s) {
  ENG_ASSERT(s != nullptr, "the engine always has a store");
  store_ = std::move(s);
}

std::unique_ptr<SaveStore> Engine::takeStore() {
  auto s = std::move(store_);
  store_ = makeMemoryStore();
  return s;
}

}  // namespace eng
