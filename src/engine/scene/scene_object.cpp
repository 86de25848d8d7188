/*
 * Implements the handle table, the object tree with its transforms, and the component calls that
 * go through the engine. Local transform values are what is stored; a setter marks the world
 * values of the subtree stale, and the next read works them out through the parents. Reparenting
 * moves ownership between child lists and the engine's roots, with siblingIndex_ kept equal to the
 * place in the list. A switched active or enabled flag, or a new component, reaches the engine
 * only when the object is in the world.
 */
#include "engine/scene/scene_object.h"

#include "engine/core/assert.h"
#include "engine/core/slots.h"
#include "engine/engine.h"

namespace eng {

namespace {
// One counter for every table: see handle.h.
uint32_t nextGeneration() {
  static uint32_t g = 0;
  if (++g == 0) g = 1;  // 0 means "not set"
  return g;
}
}  // namespace

HandleId HandleTable::add(Handled* h) {
  const uint32_t index = takeSlot(slots_, free_);
  Slot& s = slots_[index];
  s.ptr = h;
  s.generation = nextGeneration();
  return {index, s.generation};
}

void HandleTable::remove(HandleId id) {
  // An id that is stale or already removed ends here, so a slot index cannot enter the free list
  // twice.
  if (get(id) == nullptr) return;
  Slot& s = slots_[id.index];
  s.ptr = nullptr;
  // Bump now so that stale handles fail even before the slot is reused.
  s.generation = nextGeneration();
  free_.push_back(id.index);
}

SceneObject::SceneObject(std::string name) : name_(std::move(name)) {}

// The object's own handle goes last, in the Handled base destructor, so it still resolves while
// the children and components are being destroyed.
SceneObject::~SceneObject() {
  // Children first, then components, so handles to parts die with the whole.
  children_.clear();
  components_.clear();
  if (tagSlot_ != kNoTagSlot && Engine::exists()) Engine::current().unindexTag(*this);
}

bool SceneObject::activeInHierarchy() const {
  for (const SceneObject* o = this; o; o = o->parent_)
    if (!o->activeSelf_) return false;
  return true;
}

void SceneObject::setActive(bool on) {
  if (activeSelf_ == on) return;
  activeSelf_ = on;
  if (inWorld_ && Engine::exists()) {
    Engine::current().lookupChanged();
    Engine::current().refreshTree(*this);
  }
}

void SceneObject::setTag(std::string t) {
  if (t == tag_) return;
  if (!Engine::exists()) {
    tag_ = std::move(t);
    return;
  }
  Engine& e = Engine::current();
  // An object in the tree counts even without a slot, so its new tag gets indexed. The old entry
  // is taken out while tag_ still holds the old name.
  const bool indexed = tagSlot_ != kNoTagSlot || e.inTree(*this);
  e.unindexTag(*this);
  tag_ = std::move(t);
  if (indexed) e.indexTag(*this);
  if (inWorld_) e.lookupChanged();
}

void SceneObject::markWorldDirty() {
  worldDirty_ = true;
  for (auto& c : children_)
    if (!c->worldDirty_) c->markWorldDirty();
}

void SceneObject::updateWorld() const {
  // The same sums as the parent's transformPoint, so a cached value is the
  // very value worked out afresh.
  if (parent_) {
    const SceneObject& p = *parent_;
    // Climbs only to the nearest ancestor whose values are current. Refreshing the parent first
    // also keeps the rule that an up-to-date object has no stale ancestor, which markWorldDirty
    // relies on when it skips stale children.
    if (p.worldDirty_) p.updateWorld();
    // With an unrotated parent at x = 10 and scale 2, a local x of 3 gives 10 + 2 * 3 = 16.
    worldPos_ = p.worldPos_ + p.worldRot_ * Vec3::scale(p.worldScale_, localPos_);
    worldRot_ = p.worldRot_ * localRot_;
    worldScale_ = Vec3::scale(p.worldScale_, localScale_);
  } else {
    worldPos_ = localPos_;
    worldRot_ = localRot_;
    worldScale_ = localScale_;
  }
  worldDirty_ = false;
  ++worldStamp_;
}

void SceneObject::setPosition(Vec3 p) {
  localPos_ = parent_ ? parent_->inverseTransformPoint(p) : p;
  worldChanged();
}

void SceneObject::setRotation(Quat q) {
  // Takes the parent's rotation off the left, the side on which updateWorld puts it back.
  // Normalizing keeps rounding errors from building up over repeated turns.
  localRot_ = (parent_ ? parent_->rotation().inverse() * q : q).normalized();
  worldChanged();
}

Vec3 SceneObject::transformPoint(Vec3 local) const {
  return position() + rotation() * Vec3::scale(lossyScale(), local);
}

// Undoes transformPoint in reverse order: position, then rotation, then scale. An axis with scale
// 0 has no inverse and yields 0, so no infinity or NaN from the division reaches a local position.
Vec3 SceneObject::inverseTransformPoint(Vec3 world) const {
  Vec3 d = rotation().inverse() * (world - position());
  Vec3 s = lossyScale();
  auto div = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
  return {div(d.x, s.x), div(d.y, s.y), div(d.z, s.z)};
}

void SceneObject::translate(Vec3 delta, bool worldSpace) {
  // A local delta is turned into the object's axes but not scaled, so its length is in world units
  // even under a scaled parent.
  setPosition(position() + (worldSpace ? delta : rotation() * delta));
}

void SceneObject::rotate(Vec3 eulerDeg, bool worldSpace) {
  Quat r = Quat::euler(eulerDeg);
  if (worldSpace) {
    setRotation(r * rotation());
  } else {
    // Multiplying on the right turns about the object's own axes, which needs no parent rotation;
    // the world case multiplies on the left.
    localRot_ = (localRot_ * r).normalized();
    worldChanged();
  }
}

void SceneObject::lookAt(Vec3 target, Vec3 up) {
  Vec3 d = target - position();
  // A target closer than about 1e-6 units gives no usable direction, so the rotation stays as it
  // was.
  if (d.sqrLength() < 1e-12f) return;
  setRotation(Quat::lookRotation(d, up));
}

void SceneObject::appendTo(ObjectList& list, std::unique_ptr<SceneObject> o) {
  o->siblingIndex_ = static_cast<uint32_t>(list.size());
  list.push_back(std::move(o));
}

std::unique_ptr<SceneObject> SceneObject::takeFrom(ObjectList& list, SceneObject* o) {
  const size_t i = o->siblingIndex_;
  // Guards against an object that is not in this list: its index may be out of range or name
  // another entry. Nothing is removed then, and the caller gets null.
  if (i >= list.size() || list[i].get() != o) return nullptr;
  auto out = std::move(list[i]);
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
  // Everything after the gap moves down one place: taking B out of A, B, C leaves C with index 1
  // instead of 2.
  for (size_t k = i; k < list.size(); ++k) list[k]->siblingIndex_ = static_cast<uint32_t>(k);
  return out;
}

std::unique_ptr<SceneObject> SceneObject::detachChild(SceneObject* c) {
  auto out = takeFrom(children_, c);
  if (out) out->parent_ = nullptr;
  return out;
}

void SceneObject::setParent(SceneObject* p, bool keepWorld) {
  if (p == parent_) return;
  ENG_ASSERT(p != this && !(p && p->isChildOf(*this)), "an object cannot become its own descendant");
  // World values, active state and tree membership are read before the move, because afterwards
  // they would be worked out through the new parent.
  Vec3 wp = position();
  Quat wr = rotation();
  Vec3 ws = lossyScale();
  bool wasActive = activeInHierarchy();
  const bool wasInTree = Engine::exists() && Engine::current().inTree(*this);

  // Holds ownership between the two lists; without it, leaving the old list would destroy the
  // object.
  std::unique_ptr<SceneObject> self;
  if (parent_) {
    self = parent_->detachChild(this);
  } else if (inWorld_) {
    self = takeFrom(Engine::current().roots_, this);
  }
  ENG_ASSERT(self != nullptr, "setParent on an object nobody owns");
  parent_ = p;
  appendTo(p ? p->children_ : Engine::current().roots_, std::move(self));
  markWorldDirty();
  if (keepWorld) {
    setPosition(wp);
    setRotation(wr);
    Vec3 ps = p ? p->lossyScale() : Vec3::one();
    auto div = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
    // A world scale of 2 under a parent scaled by 4 becomes a local 0.5. Where the parent's scale
    // is 0 the local scale becomes 0, and the old world scale cannot be kept.
    localScale_ = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
    worldChanged();
  }
  if (Engine::exists()) {
    // Its components now sit elsewhere in the scene order.
    Engine::current().queueTreeForLists(*this);
    if (wasInTree != Engine::current().inTree(*this)) {
      Engine::current().indexTags(*this, !wasInTree);
      Engine::current().lookupChanged();
    }
    if (inWorld_) {
      Engine::current().structureChanged();
      // Moving between two parents that are both active, or both inactive, leaves the effective
      // state alone and needs no refresh.
      if (wasActive != activeInHierarchy()) Engine::current().refreshTree(*this);
    }
  }
}

std::vector<SceneObject*> SceneObject::children() const {
  std::vector<SceneObject*> out;
  out.reserve(children_.size());
  for (auto& c : children_) out.push_back(c.get());
  return out;
}

// Takes the first child with a matching name at each level and never goes back: if two children
// are called A and only the second has a B, "A/B" returns null. A trailing slash looks for a child
// with an empty name.
SceneObject* SceneObject::find(const std::string& path) const {
  const SceneObject* cur = this;
  size_t start = 0;
  while (cur && start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    const SceneObject* next = nullptr;
    for (auto& c : cur->children_)
      if (c->name_ == part) {
        next = c.get();
        break;
      }
    cur = next;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return const_cast<SceneObject*>(cur == this ? nullptr : cur);
}

std::string SceneObject::path() const { return parent_ ? parent_->path() + "/" + name_ : name_; }

SceneObject* SceneObject::root() {
  SceneObject* o = this;
  while (o->parent_) o = o->parent_;
  return o;
}

// The walk starts at the parent, so an object is not its own child; setParent therefore tests for
// itself separately.
bool SceneObject::isChildOf(const SceneObject& other) const {
  for (const SceneObject* o = parent_; o; o = o->parent_)
    if (o == &other) return true;
  return false;
}

void SceneObject::attach(std::unique_ptr<Component> c, const ClassInfo* cls) {
  // Both links are set before the engine hears of the component, since classInfo asserts on a
  // missing class and isActiveAndEnabled reads the object.
  c->object_ = this;
  c->class_ = cls;
  Component& ref = *c;
  components_.push_back(std::move(c));
  if (inWorld_ && Engine::exists()) {
    Engine::current().structureChanged();
    Engine::current().queueForLists(ref);
    Engine::current().refreshComponent(ref);
  }
}

Component* SceneObject::addComponent(const ClassInfo& cls) {
  ENG_ASSERT(cls.create != nullptr, "class cannot be instantiated");
  auto c = cls.create();
  Component* p = c.get();
  attach(std::move(c), &cls);
  return p;
}

void SceneObject::removeComponent(Component& c, float delay) {
  ENG_ASSERT(&c.object() == this, "component belongs to another object");
  Engine::current().remove(c, delay);
}

Component* SceneObject::getComponent(const ClassInfo& cls) const {
  for (auto& c : components_)
    if (cls.isInstance(c.get())) return c.get();
  return nullptr;
}

// --- Component ---

Component::~Component() {
  // However it goes, its routines never run again.
  if (firstRoutine_ >= 0 && Engine::exists()) Engine::current().stopRoutines(*this);
}

void Component::setEnabled(bool on) {
  if (enabledSelf_ == on) return;
  enabledSelf_ = on;
  if (object_ && object_->inWorld() && Engine::exists()) Engine::current().refreshComponent(*this);
}

bool Component::isActiveAndEnabled() const { return enabledSelf_ && object_ && object_->activeInHierarchy(); }

const ClassInfo& Component::classInfo() const {
  ENG_ASSERT(class_ != nullptr, "component not attached");
  return *class_;
}

void Component::scheduleCall(const std::string& op, float delay) {
  Engine::current().scheduleCall(*this, op, delay, -1);
}
void Component::scheduleCall(const std::string& op, float delay, float interval) {
  // A negative interval is raised to 0, so it cannot be taken for the -1 that the overload without
  // an interval passes.
  Engine::current().scheduleCall(*this, op, delay, interval < 0 ? 0 : interval);
}
void Component::cancelCalls(const std::string& op) { Engine::current().cancelCalls(*this, op); }
void Component::cancelAllCalls() { Engine::current().cancelAllCalls(*this); }
bool Component::isCallPending(const std::string& op) const { return Engine::current().isCallPending(*this, op); }
void Component::startRoutine(TimedRoutine r) { Engine::current().startRoutine(*this, std::move(r)); }
void Component::stopAllRoutines() { Engine::current().stopRoutines(*this); }

}  // namespace eng
