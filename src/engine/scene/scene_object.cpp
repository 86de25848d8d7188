#include "engine/scene/scene_object.h"

#include "engine/core/assert.h"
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
  uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.push_back({});
  }
  Slot& s = slots_[index];
  s.ptr = h;
  s.generation = nextGeneration();
  return {index, s.generation};
}

void HandleTable::remove(HandleId id) {
  if (get(id) == nullptr) return;
  Slot& s = slots_[id.index];
  s.ptr = nullptr;
  // Bump now so that stale handles fail even before the slot is reused.
  s.generation = nextGeneration();
  free_.push_back(id.index);
}

SceneObject::SceneObject(std::string name) : name_(std::move(name)) {}

SceneObject::~SceneObject() {
  // Children first, then components, so handles to parts die with the whole.
  children_.clear();
  components_.clear();
}

bool SceneObject::activeInHierarchy() const {
  for (const SceneObject* o = this; o; o = o->parent_)
    if (!o->activeSelf_) return false;
  return true;
}

void SceneObject::setActive(bool on) {
  if (activeSelf_ == on) return;
  activeSelf_ = on;
  if (inWorld_ && Engine::exists()) Engine::current().refreshTree(*this);
}

Vec3 SceneObject::position() const { return parent_ ? parent_->transformPoint(localPos_) : localPos_; }

void SceneObject::setPosition(Vec3 p) { localPos_ = parent_ ? parent_->inverseTransformPoint(p) : p; }

Quat SceneObject::rotation() const { return parent_ ? parent_->rotation() * localRot_ : localRot_; }

void SceneObject::setRotation(Quat q) { localRot_ = (parent_ ? parent_->rotation().inverse() * q : q).normalized(); }

Vec3 SceneObject::lossyScale() const { return parent_ ? Vec3::scale(parent_->lossyScale(), localScale_) : localScale_; }

Vec3 SceneObject::transformPoint(Vec3 local) const {
  return position() + rotation() * Vec3::scale(lossyScale(), local);
}

Vec3 SceneObject::inverseTransformPoint(Vec3 world) const {
  Vec3 d = rotation().inverse() * (world - position());
  Vec3 s = lossyScale();
  auto div = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
  return {div(d.x, s.x), div(d.y, s.y), div(d.z, s.z)};
}

void SceneObject::translate(Vec3 delta, bool worldSpace) {
  setPosition(position() + (worldSpace ? delta : rotation() * delta));
}

void SceneObject::rotate(Vec3 eulerDeg, bool worldSpace) {
  Quat r = Quat::euler(eulerDeg);
  if (worldSpace)
    setRotation(r * rotation());
  else
    localRot_ = (localRot_ * r).normalized();
}

void SceneObject::lookAt(Vec3 target, Vec3 up) {
  Vec3 d = target - position();
  if (d.sqrLength() < 1e-12f) return;
  setRotation(Quat::lookRotation(d, up));
}

std::unique_ptr<SceneObject> SceneObject::detachChild(SceneObject* c) {
  for (auto it = children_.begin(); it != children_.end(); ++it)
    if (it->get() == c) {
      auto out = std::move(*it);
      children_.erase(it);
      out->parent_ = nullptr;
      return out;
    }
  return nullptr;
}

void SceneObject::setParent(SceneObject* p, bool keepWorld) {
  if (p == parent_) return;
  ENG_ASSERT(p != this && !(p && p->isChildOf(*this)), "an object cannot become its own descendant");
  Vec3 wp = position();
  Quat wr = rotation();
  Vec3 ws = lossyScale();
  bool wasActive = activeInHierarchy();

  std::unique_ptr<SceneObject> self;
  if (parent_) {
    self = parent_->detachChild(this);
  } else if (inWorld_) {
    auto& roots = const_cast<std::vector<std::unique_ptr<SceneObject>>&>(Engine::current().roots());
    for (auto it = roots.begin(); it != roots.end(); ++it)
      if (it->get() == this) {
        self = std::move(*it);
        roots.erase(it);
        break;
      }
  }
  ENG_ASSERT(self != nullptr, "setParent on an object nobody owns");
  parent_ = p;
  if (p) {
    p->children_.push_back(std::move(self));
  } else {
    auto& roots = const_cast<std::vector<std::unique_ptr<SceneObject>>&>(Engine::current().roots());
    roots.push_back(std::move(self));
  }
  if (keepWorld) {
    setPosition(wp);
    setRotation(wr);
    Vec3 ps = p ? p->lossyScale() : Vec3::one();
    auto div = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
    localScale_ = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
  }
  if (inWorld_ && Engine::exists()) {
    Engine::current().structureChanged();
    if (wasActive != activeInHierarchy()) Engine::current().refreshTree(*this);
  }
}

std::vector<SceneObject*> SceneObject::children() const {
  std::vector<SceneObject*> out;
  out.reserve(children_.size());
  for (auto& c : children_) out.push_back(c.get());
  return out;
}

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

bool SceneObject::isChildOf(const SceneObject& other) const {
  for (const SceneObject* o = parent_; o; o = o->parent_)
    if (o == &other) return true;
  return false;
}

void SceneObject::attach(std::unique_ptr<Component> c, const ClassInfo* cls) {
  c->object_ = this;
  c->class_ = cls;
  Component& ref = *c;
  components_.push_back(std::move(c));
  if (inWorld_ && Engine::exists()) {
    Engine::current().structureChanged();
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

Component::~Component() = default;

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
  Engine::current().scheduleCall(*this, op, delay, interval < 0 ? 0 : interval);
}
void Component::cancelCalls(const std::string& op) { Engine::current().cancelCalls(*this, op); }
void Component::cancelAllCalls() { Engine::current().cancelAllCalls(*this); }
bool Component::isCallPending(const std::string& op) const { return Engine::current().isCallPending(*this, op); }
void Component::startRoutine(TimedRoutine r) { Engine::current().startRoutine(*this, std::move(r)); }
void Component::stopAllRoutines() { Engine::current().stopRoutines(*this); }

}  // namespace eng
