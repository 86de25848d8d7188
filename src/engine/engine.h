#pragma once
// The engine: owns the loaded objects, runs the frame loop, the delayed calls,
// the routines, removals, scene loads and the store, and hosts the services.
//
// One frame (`frame()`), in this order:
//   0. services' start of frame (input sampling)
//   1. `started` for components that need it
//   2. fixed steps of 0.02 scaled s: `physicsTick` on every component, then
//      each service's physics step (the simulation step, then the contact and
//      zone hooks it collected)
//   3. the pointer pass (the main camera's ray through the mouse position:
//      `pointerExited`/`pointerEntered`, `pointerPressed`, `pointerReleased`
//      on 3D objects), then `tick`, then the navigation crowd's step (agents
//      move, their objects follow)
//   4. due delayed calls, then due routines
//   5. `lateTick`
//   6. services' render phase (visibility hooks, `postProcess`)
//   7. due removals take effect (`disabled` hooks, then the objects go)
//   8. a requested scene load (the old scene's objects go, the new ones get
//      `created`/`enabled`, then `sceneLoaded`)
//   9. services' end of frame, then the store commits the frame
// Objects created during a frame get their frame hooks from the next frame.
//
// What each phase allows. Every hook (in a frame, in a spawn, in a load, in an
// activation change) may read anything, spawn, create objects and components,
// activate and deactivate, schedule and cancel calls, start and stop
// routines, and ask for the deferred forms: `remove` (takes effect in 7 of
// this frame, or when its delay is up) and `loadScene` (takes effect in 8).
// Refused with a contract error naming the phase while the engine is inside
// any phase 0-9, a spawn, a load, an activation change or a clear (the
// operations free what the running phase walks):
//   - `clearWorld`
//   - `loadSceneNow` (the immediate load)
//   - `frame` / `runFrames` (a frame inside a frame)
// Refused during the simulation step of 2 (the physics facade checks it):
// adding or removing bodies, colliders and vehicles, changing gravity or the
// layer matrix; the contact and zone hooks run after it and may do all that.

#include <algorithm>
#include <bit>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/resources/resources.h"
#include "engine/runtime.h"
#include "engine/scene/scene_object.h"
#include "engine/store/save_store.h"
#include "engine/time/routine.h"
#include "engine/time/time.h"

namespace eng {

// A subsystem plugged into the frame loop (physics, input, audio, render...).
class EngineService {
 public:
  virtual ~EngineService() = default;
  // Before step 1 (input sampling).
  virtual void beginFrame() {}
  // Step 2, after every `physicsTick` of this fixed step.
  virtual void physicsStep(float /*dt*/) {}
  // Step 3, before `tick`: the pointer's hooks on 3D objects.
  virtual void pointerPhase() {}
  // Step 3, after every `tick` (the navigation crowd).
  virtual void afterTick() {}
  // Step 6.
  virtual void renderPhase() {}
  // After the frame's removals and scene load.
  virtual void endFrame() {}
  // A component or object is about to be destroyed (still readable). Only
  // components of the classes named by `keptClasses` (or of classes derived
  // from them) are told.
  virtual void componentRemoved(Component& /*c*/) {}
  // The classes whose components this service keeps track of, registered
  // ones; empty: it hears of every removal.
  virtual std::vector<std::type_index> keptClasses() const { return {}; }
  // A component of a kHookLiveReported class starts (or stops) hearing hooks.
  virtual void componentLiveChanged(Component& /*c*/, bool /*live*/) {}
  // Every object is about to go (engine reset).
  virtual void reset() {}
};

// Where the engine is, for the contract errors of operations that a running
// phase forbids (see the frame-order comment above).
enum class FramePhase : uint8_t {
  None,  // between frames, no hook running
  BeginFrame,
  Started,
  PhysicsTick,
  PhysicsStep,
  Pointer,
  Tick,
  Calls,
  Routines,
  LateTick,
  Render,
  Removals,
  SceneLoad,
  EndFrame,
  Spawn,       // the hooks of a spawn or of adopted objects
  Activation,  // the hooks of an activation change between frames
  Clear,       // the hooks of clearing the world
};
const char* phaseName(FramePhase p);

struct SceneLoadResult {
  bool ok = false;
  std::string error;
};

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The current runtime's engine; a runtime has one at a time.
  static Engine& current() {
    if (!current_) noEngine();
    return *current_;
  }
  static bool exists() { return current_ != nullptr; }

  // --- frame loop ---
  void frame();
  void runFrames(int n);
  // Unscaled seconds per frame of the headless loop (default 1/60).
  void setFrameDuration(double s) { frameDuration_ = s; }
  double frameDuration() const { return frameDuration_; }
  Time& time() { return time_; }
  // None between frames; otherwise what the engine is running now.
  FramePhase phase() const { return phase_; }

  // --- objects ---
  // A new empty active root object in the world.
  SceneObject& createObject(const std::string& name, SceneObject* parent = nullptr);
  // Copies a template into the world with no parent; `created`/`enabled`
  // have run when it returns. Null (and a log line) when the template is bad.
  SceneObject* spawn(const ObjectTemplate& t, Vec3 position, Quat rotation);
  SceneObject* spawn(const ObjectTemplate& t);
  // Queues removal at the end of the frame, or `delay` scaled seconds later.
  void remove(SceneObject& o, float delay = 0);
  void remove(Component& c, float delay = 0);
  const std::vector<std::unique_ptr<SceneObject>>& roots() const { return roots_; }
  // Calls `f` on every object in scene order (depth first), inactive included.
  void forEachObject(const std::function<void(SceneObject&)>& f) const;

  // --- finding ---
  SceneObject* findWithTag(const std::string& tag) const;
  std::vector<SceneObject*> findAllWithTag(const std::string& tag) const;
  // By name, or by path "A/B/C" from a root; active objects only.
  SceneObject* find(const std::string& nameOrPath) const;
  Component* findComponent(const ClassInfo& cls, bool includeInactive = false) const;
  std::vector<Component*> findComponents(const ClassInfo& cls, bool includeInactive = false) const;
  template <class T>
  T* findComponent(bool includeInactive = false) const {
    return static_cast<T*>(findComponent(classInfoOf<T>(), includeInactive));
  }
  template <class T>
  std::vector<T*> findComponents(bool includeInactive = false) const {
    std::vector<T*> out;
    for (Component* c : findComponents(classInfoOf<T>(), includeInactive)) out.push_back(static_cast<T*>(c));
    return out;
  }

  // --- scenes ---
  // Build list: data/scenes/build.json ({"scenes": [names...]}), name <-> index.
  void setSceneFolder(std::string dir);
  const std::string& sceneFolder() const { return sceneDir_; }
  const std::vector<std::string>& buildList() const { return buildList_; }
  int buildIndexOf(const std::string& name) const;
  // Requests a load that happens after the current frame.
  void loadScene(const std::string& name);
  void loadScene(int buildIndex);
  bool loadPending() const { return pendingLoad_.has_value(); }
  // The scene a requested load will open; "" when none is requested.
  std::string pendingSceneName() const { return pendingLoad_ ? pendingLoad_->name : std::string(); }
  // Loads at once (between frames: the runner, the app's start).
  SceneLoadResult loadSceneNow(const std::string& name);
  const std::string& activeSceneName() const { return activeScene_; }
  int activeSceneIndex() const { return activeIndex_; }

  // --- store ---
  SaveStore& store() { return *store_; }
  void setStore(std::unique_ptr<SaveStore> s);
  std::unique_ptr<SaveStore> takeStore();

  // --- services ---
  template <class S>
  S& addService(std::unique_ptr<S> s) {
    S& ref = *s;
    services_.push_back({typeid(S), std::move(s)});
    removalHearers_.clear();
    return ref;
  }
  template <class S>
  S* service() const {
    for (auto& e : services_)
      if (e.type == typeid(S)) return static_cast<S*>(e.service.get());
    return nullptr;
  }

  // --- delayed calls and routines (normally through Component) ---
  void scheduleCall(Component& c, const std::string& op, float delay, float interval);
  void cancelCalls(Component& c, const std::string& op);
  void cancelAllCalls(Component& c);
  bool isCallPending(const Component& c, const std::string& op) const;
  // Calls not yet fired (once) or cancelled; a removed component's calls
  // count until their due time, when they are dropped.
  size_t pendingCallCount() const { return liveCalls_; }
  void startRoutine(Component& c, TimedRoutine r);
  void stopRoutines(Component& c);
  // Routines started and not yet freed (a stopped one is freed in the next
  // routine phase).
  size_t routineCount() const { return routinesInUse_; }

  // --- engine side ---
  // Brings a component's hooks in line with its object's state.
  void refreshComponent(Component& c);
  void refreshTree(SceneObject& o);
  // Adds built objects to the world and runs their hooks.
  void adoptRoots(std::vector<std::unique_ptr<SceneObject>> objs);
  void structureChanged() {
    ++structureVersion_;
    ++lookupVersion_;
  }
  // Changes whenever a finding (by tag, the main camera) may answer
  // differently: structure, tags, activation, removal requests, and the
  // hooks of cameras and renderers starting or stopping.
  uint64_t lookupVersion() const { return lookupVersion_; }
  void lookupChanged() { ++lookupVersion_; }
  // The main camera as last found, and the lookup version it was found at.
  struct CachedLookup {
    uint64_t version = 0;
    Ref<Component> found;
  };
  CachedLookup& mainCameraCache() { return mainCameraCache_; }
  // Puts a component (or every component of a subtree) where it belongs in
  // the frame lists at the next frame's start: newly in the world, or moved.
  void queueForLists(Component& c);
  void queueTreeForLists(SceneObject& o);
  // True when `a` comes before `b` in scene order (depth first, components
  // in attach order). Both in the world.
  bool precedes(const Component& a, const Component& b);
  // Changes whenever objects or components are added, removed or re-parented;
  // services key their cached lists on it. No two engines of a process share
  // a value.
  uint64_t structureVersion() const { return structureVersion_; }
  // Drops every object, with their hooks. Between frames only (the runner,
  // the app's quit); hooks use `remove`.
  void clearWorld();

 private:
  // A pending call lives in a slot of `calls_`; the heap orders the slots by
  // (due, seq). Cancelling marks the slot (it is freed when the heap reaches
  // it) and unlinks it from its component's list, so cancelling and asking
  // cost the component's own calls, not every pending one.
  struct Call {
    Ref<Component> target;
    const OperationInfo* op = nullptr;  // resolved when scheduled
    double due = 0;
    float interval = -1;  // < 0: once
    uint32_t seq = 0;
    int32_t prev = -1, next = -1;  // the component's list
    bool cancelled = false;
  };
  // A heap entry, ordered by (due, seq) as one unsigned 128-bit number: the
  // due time's bits (due times are never negative, so their bits sort as
  // numbers) above the sequence number, with the slot in the low bits (it
  // never decides: sequence numbers differ). Sequence numbers are renumbered
  // before they outgrow 32 bits.
  struct CallEntry {
    uint64_t order;  // seq << 32 | slot
    uint64_t dueBits;
    static CallEntry make(double due, uint32_t seq, uint32_t slot) {
      return {static_cast<uint64_t>(seq) << 32 | slot, std::bit_cast<uint64_t>(due)};
    }
    unsigned __int128 key() const { return static_cast<unsigned __int128>(dueBits) << 64 | order; }
    double due() const { return std::bit_cast<double>(dueBits); }
    uint32_t seq() const { return static_cast<uint32_t>(order >> 32); }
    uint32_t slot() const { return static_cast<uint32_t>(order); }
  };
  // A 4-ary min-heap of entries (half the depth of a binary one), laid out
  // so that the four children of a node share one cache line.
  class CallHeap {
   public:
    bool empty() const { return size() == 0; }
    size_t size() const { return v_.size() - kPad; }
    const CallEntry& top() const { return v_[kPad]; }
    void push(const CallEntry& e);
    CallEntry pop();
    void clear() { v_.resize(kPad); }
    // Puts the entries in order (a sorted array is a heap too) and calls
    // `f` on each, which may change its sequence number but not its order.
    template <class F>
    void forEachInOrder(F&& f) {
      std::sort(v_.begin() + kPad, v_.end(), [](const CallEntry& a, const CallEntry& b) { return a.key() < b.key(); });
      for (size_t i = kPad; i < v_.size(); ++i) f(v_[i]);
    }
    // Drops the entries `drop` says so and restores the order.
    template <class F>
    void eraseIf(F&& drop) {
      v_.erase(std::remove_if(v_.begin() + kPad, v_.end(), drop), v_.end());
      for (size_t i = size() / 4 + 1; i-- > 0;) siftDown(i);
    }

   private:
    // Node i lives at v_[i + kPad]: its children 4i+1..4i+4 then start on a
    // multiple of four entries (64 bytes) of a line-aligned array.
    static constexpr size_t kPad = 3;
    template <class T>
    struct LineAligned {
      using value_type = T;
      LineAligned() = default;
      template <class U>
      LineAligned(const LineAligned<U>&) {}
      T* allocate(size_t n) { return static_cast<T*>(::operator new (n * sizeof(T), std::align_val_t{64})); }
      void deallocate(T* p, size_t) { ::operator delete (p, std::align_val_t{64}); }
      bool operator==(const LineAligned&) const = default;
    };
    CallEntry& at(size_t i) { return v_[i + kPad]; }
    void siftDown(size_t i);
    // Puts `e` at hole `i` or above it, moving larger parents down.
    void siftUp(size_t i, const CallEntry& e);
    std::vector<CallEntry, LineAligned<CallEntry>> v_ = std::vector<CallEntry, LineAligned<CallEntry>>(kPad);
  };
  // The pending calls in (due, seq) order: a heap, and beside it a run of
  // entries pushed in order (the common case: calls scheduled with the same
  // delay, or repeating at the same interval, each come after the last), so
  // those cost no sifting. A push that would break the run's order goes into
  // the heap; the earliest is the smaller of the two fronts.
  class CallQueue {
   public:
    bool empty() const { return heap_.empty() && runHead_ == run_.size(); }
    size_t size() const { return heap_.size() + (run_.size() - runHead_); }
    const CallEntry& top() const { return fromRun() ? run_[runHead_] : heap_.top(); }
    void push(const CallEntry& e) {
      if (runHead_ == run_.size() || run_.back().key() < e.key())
        pushRun(e);
      else
        heap_.push(e);
    }
    CallEntry pop() {
      if (!fromRun()) return heap_.pop();
      const CallEntry e = run_[runHead_++];
      if (runHead_ == run_.size()) run_.clear(), runHead_ = 0;
      return e;
    }
    void clear() {
      heap_.clear();
      run_.clear();
      runHead_ = 0;
    }
    // Calls `f` on every entry in order; `f` may change an entry's sequence
    // number but not its order. Leaves every entry in the heap.
    template <class F>
    void forEachInOrder(F&& f) {
      for (size_t i = runHead_; i < run_.size(); ++i) heap_.push(run_[i]);
      run_.clear();
      runHead_ = 0;
      heap_.forEachInOrder(f);
    }
    // Drops the entries `drop` says so.
    template <class F>
    void eraseIf(F&& drop) {
      heap_.eraseIf(drop);
      run_.erase(run_.begin(), run_.begin() + static_cast<std::ptrdiff_t>(runHead_));
      runHead_ = 0;
      std::erase_if(run_, drop);  // stays in order
    }

   private:
    bool fromRun() const {
      return runHead_ != run_.size() && (heap_.empty() || run_[runHead_].key() < heap_.top().key());
    }
    void pushRun(const CallEntry& e) {
      // What was taken from the front is given back once it is half the run.
      if (runHead_ > 64 && runHead_ * 2 > run_.size()) {
        run_.erase(run_.begin(), run_.begin() + static_cast<std::ptrdiff_t>(runHead_));
        runHead_ = 0;
      }
      run_.push_back(e);
    }
    CallHeap heap_;
    std::vector<CallEntry> run_;
    size_t runHead_ = 0;
  };
  // A routine in a slot of `routines_`. The awake list holds, in start
  // order, the routines that may wake soon (frame and until waits, sleeps
  // ending within kNearSeconds) and is checked every phase; longer sleeps
  // wait in a heap by wake time and are not visited until they near it.
  // Stopping a routine (deactivation, removal, the component's end) marks it
  // dead and its promise stopped first, and bumps its `gen`, so every heap
  // entry of it goes stale at once; its frame is freed once the awake list no
  // longer holds it. `owner` is valid while the routine is not dead.
  struct Routine {
    Component* owner = nullptr;
    TimedRoutine::Handle handle;
    uint64_t seq = 0;  // start order: the order they resume in
    uint32_t gen = 0;
    int32_t prev = -1, next = -1;  // the owner's list
    bool dead = false;
    bool inUse = false;
  };
  using Promise = TimedRoutine::promise_type;
  struct Sleeper {
    double wakeAt;
    uint64_t seq;
    uint32_t slot;
    uint32_t gen;
    // Later is larger, for the std heap functions.
    bool operator<(const Sleeper& o) const { return wakeAt != o.wakeAt ? wakeAt > o.wakeAt : seq > o.seq; }
  };
  static constexpr double kNearSeconds = 0.1;
  struct Removal {
    HandleId target;
    bool isComponent;
    double due;
  };
  struct ServiceEntry {
    std::type_index type;
    std::unique_ptr<EngineService> service;
  };

  // Enters a phase for its lifetime. `nested` scopes (spawn, activation,
  // clear) keep the phase they run inside, if any, so errors name the frame
  // phase.
  class PhaseScope {
   public:
    PhaseScope(Engine& e, FramePhase p, bool nested = false) : e_(e), previous_(e.phase_) {
      if (!nested || previous_ == FramePhase::None) e.phase_ = p;
    }
    ~PhaseScope() { e_.phase_ = previous_; }
    PhaseScope(const PhaseScope&) = delete;
    PhaseScope& operator=(const PhaseScope&) = delete;

   private:
    Engine& e_;
    FramePhase previous_;
  };
  // A contract error unless the engine is between frames with no hook running.
  void requireIdle(const char* operation) const;

  SceneObject* spawnFailed(const std::string& error);
  SceneObject* adoptSpawned(std::unique_ptr<SceneObject> root, Vec3 position, Quat rotation);
  // A frame list: components in scene order (`owners`; null where one was
  // removed, swept out when the holes outnumber the rest). `items` is what
  // the frame calls: the owner while it hears hooks, otherwise a stand-in
  // whose hooks do nothing, so the frame loop is a bare virtual loop.
  struct FrameList {
    uint32_t hook;
    int which;  // index into Component::listPos_
    std::vector<Component*> items;
    std::vector<Component*> owners;
    size_t holes = 0;
  };
  // A list is swept once it has more holes than this and than entries.
  static constexpr size_t kListHolesKept = 64;
  void setLive(Component& c, bool live);
  void updateLists();
  void placeInList(FrameList& l, Component& c);
  void unlist(Component& c);
  static void compactList(FrameList& l);

 public:
  // Under one of the roots.
  bool inTree(const SceneObject& o) const;
  // The index of tagged objects in the scene tree ("Untagged" ones are not
  // in it): finding by tag looks at the objects of that tag only.
  void indexTag(SceneObject& o);
  void unindexTag(SceneObject& o);
  void indexTags(SceneObject& o, bool on);
  bool objectPrecedes(const SceneObject& a, const SceneObject& b);

 private:
  void runStarted();
  void runFixedSteps();
  void runCalls();
  uint32_t newCallSlot();
  void freeCallSlot(uint32_t slot);
  void unlinkCall(uint32_t slot, Component& c);
  void compactCalls();
  void renumberCalls();
  void runRoutines();
  void freeDeadRoutines();
  // A suspended routine whose wait ends later than kNearSeconds from now
  // waits in a heap by wake time (`addSleeper`), not among the awake.
  bool sleepsLong(const Promise& p) const {
    return (p.wait == WaitKind::Seconds && p.wakeAt() > time_.now_ + kNearSeconds) ||
           (p.wait == WaitKind::RealSeconds && p.wakeAt() > time_.unscaledNow_ + kNearSeconds);
  }
  void addSleeper(const Promise& p);
  // The routine phase's visit, out of its loop: a routine that is stopped,
  // owner-checked or in an until wait (-1 dropped, 0 waits on, 1 wakes); a
  // resumed one that ended, was stopped or sleeps long (false: dropped from
  // the awake); the list's end after the visits (also before a throw goes
  // on), given the ends of the visited and of the kept in `awake_`.
  using RoutineClocks = double[3];  // scaled, unscaled (with slack), frame
  using AwakeEnd = const TimedRoutine::Handle*;
  [[gnu::noinline]] int visitUncommon(Promise& p, const RoutineClocks& clockOf, AwakeEnd visited, AwakeEnd kept);
  [[gnu::noinline]] bool keptAfterResume(TimedRoutine::Handle h, AwakeEnd visited, AwakeEnd kept);
  void closeVisit(AwakeEnd visited, AwakeEnd kept);
  void markRoutineDead(uint32_t slot);
  void runRemovals(bool all);
  void destroyObject(SceneObject& o);
  void destroyComponent(Component& c);
  void notifyRemoved(SceneObject& o);
  // Tells the services that keep `c`'s kind that it goes.
  void tellRemoved(Component& c);
  // Bit i: services_[i] keeps components of `c`'s class (kHeard: worked out).
  uint32_t removalHearers(const Component& c);
  static constexpr uint32_t kHeard = 1u << 31;
  void performPendingLoad();
  SceneLoadResult loadSceneFile(const std::string& name, int index);

  [[noreturn]] static void noEngine();
  // Makes `e` (or none) the current engine, and its clock the routines'.
  static void makeCurrent(Engine* e) {
    current_ = e;
    detail::routineClock = e ? &e->time_ : &detail::idleClock;
  }
  friend class Runtime;
  friend class SceneObject;  // moves roots
  // The current runtime's engine, kept here for the hot accessors.
  static inline Engine* current_ = nullptr;
  Runtime* runtime_;

  Time time_;
  FramePhase phase_ = FramePhase::None;
  double frameDuration_ = 1.0 / 60.0;
  std::vector<std::unique_ptr<SceneObject>> roots_;
  uint64_t structureVersion_ = 1;
  uint64_t lookupVersion_ = 1;
  CachedLookup mainCameraCache_;
  FrameList tickList_{kHookTick, 0, {}, {}}, lateList_{kHookLateTick, 1, {}, {}},
      physicsList_{kHookPhysicsTick, 2, {}, {}};
  std::vector<Ref<Component>> listQueue_, listBatch_;
  std::vector<uint32_t> pathA_, pathB_;  // scratch of `precedes`
  std::unordered_map<std::string, std::vector<SceneObject*>> tagged_;
  std::vector<Ref<Component>> startQueue_;
  std::vector<Call> calls_;
  std::vector<uint32_t> freeCalls_;
  CallQueue callQueue_;
  std::vector<CallEntry> callBatch_;  // the calls due in this frame's phase 4
  size_t liveCalls_ = 0;              // scheduled, not fired (once) nor cancelled
  size_t cancelledCalls_ = 0;         // cancelled, slot not yet freed
  uint32_t callSeq_ = 0;
  std::vector<Routine> routines_;
  std::vector<uint32_t> freeRoutines_;
  size_t routinesInUse_ = 0;
  uint64_t routineSeq_ = 0;
  std::vector<TimedRoutine::Handle> awake_, arriving_, merged_, startedInVisit_;
  std::vector<Sleeper> sleepScaled_, sleepReal_;
  std::vector<uint32_t> deadRoutines_;
  std::vector<Removal> removals_;
  std::unique_ptr<SaveStore> store_;
  std::vector<ServiceEntry> services_;
  // removalHearers by ClassInfo::index, worked out on a class's first removal
  // (0: not yet), from the services' kept classes' own instance tests.
  std::vector<uint32_t> removalHearers_;

  std::string sceneDir_;
  std::vector<std::string> buildList_;
  struct LoadRequest {
    std::string name;
    int index;
  };
  std::optional<LoadRequest> pendingLoad_;
  std::string activeScene_;
  int activeIndex_ = -1;
};

// Shorthands for game code.
inline Engine& engine() { return Engine::current(); }
inline Time& gameTime() { return Engine::current().time(); }
inline SaveStore& store() { return Engine::current().store(); }
inline void remove(SceneObject& o, float delay = 0) { Engine::current().remove(o, delay); }
inline SceneObject* spawn(const ObjectTemplate& t, Vec3 p, Quat r) { return Engine::current().spawn(t, p, r); }

}  // namespace eng
