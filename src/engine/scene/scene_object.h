#pragma once
// Objects of the loaded scenes: name, tag, layer, own active flag, a
// transform with parent and ordered children, and components.
//
// Objects are owned by the engine (roots) or by their parent; code holds
// `Ref<SceneObject>` across frames. Removal is queued and takes effect at the
// end of the frame; until then the object still answers reads.

#include <memory>
#include <string>
#include <vector>

#include "engine/math/quat.h"
#include "engine/math/vec3.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace eng {

class ClassInfo;

class SceneObject final : public Handled {
 public:
  explicit SceneObject(std::string name = "GameObject");
  ~SceneObject() override;

  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string t);
  bool compareTag(const std::string& t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void setLayer(int l) { layer_ = l; }

  // Own flag, and the flag of it and every parent. Switching runs the
  // components' hooks when the object is in the world.
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  void setActive(bool on);

  // Kept across scene loads (roots only).
  bool survivesLoads() const { return survives_; }
  void setSurvivesLoads(bool on) { survives_ = on; }
  // Removal requested (still answers reads until the end of the frame).
  bool removalPending() const { return removalQueued_; }

  // --- transform ---
  // World values are cached and worked out again only after this object's
  // or a parent's transform changed.
  Vec3 localPosition() const { return localPos_; }
  void setLocalPosition(Vec3 p) {
    localPos_ = p;
    worldChanged();
  }
  Quat localRotation() const { return localRot_; }
  void setLocalRotation(Quat q) {
    localRot_ = q.normalized();
    worldChanged();
  }
  Vec3 localScale() const { return localScale_; }
  void setLocalScale(Vec3 s) {
    localScale_ = s;
    worldChanged();
  }
  Vec3 localEulerAngles() const { return localRot_.eulerAngles(); }
  void setLocalEulerAngles(Vec3 e) {
    localRot_ = Quat::euler(e);
    worldChanged();
  }

  Vec3 position() const {
    if (worldDirty_) updateWorld();
    return worldPos_;
  }
  void setPosition(Vec3 p);
  Quat rotation() const {
    if (worldDirty_) updateWorld();
    return worldRot_;
  }
  void setRotation(Quat q);
  Vec3 eulerAngles() const { return rotation().eulerAngles(); }
  void setEulerAngles(Vec3 e) { setRotation(Quat::euler(e)); }
  Vec3 lossyScale() const {
    if (worldDirty_) updateWorld();
    return worldScale_;
  }
  // Changes each time the world values are worked out again: what a cache of
  // something derived from them (a renderer's world box) is keyed on.
  uint64_t worldStamp() const {
    if (worldDirty_) updateWorld();
    return worldStamp_;
  }

  Vec3 forward() const { return rotation() * Vec3::forward(); }
  Vec3 right() const { return rotation() * Vec3::right(); }
  Vec3 up() const { return rotation() * Vec3::up(); }
  Vec3 transformPoint(Vec3 local) const;
  Vec3 inverseTransformPoint(Vec3 world) const;
  Vec3 transformDirection(Vec3 local) const { return rotation() * local; }
  Vec3 inverseTransformDirection(Vec3 world) const { return rotation().inverse() * world; }
  void translate(Vec3 delta, bool worldSpace = false);
  void rotate(Vec3 eulerDeg, bool worldSpace = false);
  void lookAt(Vec3 target, Vec3 up = Vec3::up());

  // --- hierarchy ---
  SceneObject* parent() const { return parent_; }
  // Moves this object under `p` (null: to the roots). With keepWorld the
  // world position, rotation and scale stay as they are.
  void setParent(SceneObject* p, bool keepWorld = true);
  size_t childCount() const { return children_.size(); }
  SceneObject* child(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
  std::vector<SceneObject*> children() const;
  // Finds a descendant by a path of names, "A/B/C" (inactive ones included).
  SceneObject* find(const std::string& path) const;
  // "Root/Child/Leaf".
  std::string path() const;
  SceneObject* root();
  bool isChildOf(const SceneObject& other) const;

  // --- components ---
  Component* addComponent(const ClassInfo& cls);
  template <class T>
  T& addComponent() {
    auto c = std::make_unique<T>();
    T& ref = *c;
    attach(std::move(c), &classInfoOfT<T>());
    return ref;
  }
  // Queues removal of one component at the end of the frame (after `delay`
  // scaled seconds when given).
  void removeComponent(Component& c, float delay = 0);
  size_t componentCount() const { return components_.size(); }
  Component* componentAt(size_t i) const { return i < components_.size() ? components_[i].get() : nullptr; }
  Component* getComponent(const ClassInfo& cls) const;
  template <class T>
  T* getComponent() const {
    for (auto& c : components_)
      if (auto p = dynamic_cast<T*>(c.get())) return p;
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto p = dynamic_cast<T*>(c.get())) out.push_back(p);
    return out;
  }
  // This object and its descendants, depth first.
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (auto p = getComponent<T>()) return p;
    for (auto& ch : children_)
      if (auto p = ch->getComponentInChildren<T>(includeInactive)) return p;
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    collect<T>(out, includeInactive);
    return out;
  }
  template <class T>
  T* getComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->parent_)
      if (auto p = o->getComponent<T>()) return p;
    return nullptr;
  }

  // Engine side: in the world (hooks run) or still being built by a loader.
  bool inWorld() const { return inWorld_; }

 private:
  friend class Engine;
  friend class SceneDataBuilder;
  friend class SceneBuilder;
  template <class T>
  static const ClassInfo& classInfoOfT();
  template <class T>
  void collect(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (auto& c : components_)
      if (auto p = dynamic_cast<T*>(c.get())) out.push_back(p);
    for (auto& ch : children_) ch->collect<T>(out, includeInactive);
  }
  void attach(std::unique_ptr<Component> c, const ClassInfo* cls);
  std::unique_ptr<SceneObject> detachChild(SceneObject* c);
  // Marks the world values of this object and every descendant stale. A
  // stale object's descendants are all stale, so a stale one ends the walk.
  void worldChanged() {
    if (!worldDirty_) markWorldDirty();
  }
  void markWorldDirty();
  void updateWorld() const;
  // Children and roots know their place in their list, so taking one out
  // needs no search (only the ones after it move up).
  using ObjectList = std::vector<std::unique_ptr<SceneObject>>;
  static void appendTo(ObjectList& list, std::unique_ptr<SceneObject> o);
  static std::unique_ptr<SceneObject> takeFrom(ObjectList& list, SceneObject* o);

  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool survives_ = false;
  bool inWorld_ = false;
  bool removalQueued_ = false;
  Vec3 localPos_;
  Quat localRot_;
  Vec3 localScale_ = Vec3::one();
  mutable bool worldDirty_ = true;
  mutable Vec3 worldPos_;
  mutable Quat worldRot_;
  mutable Vec3 worldScale_ = Vec3::one();
  mutable uint64_t worldStamp_ = 0;
  static constexpr uint32_t kNoTagSlot = UINT32_MAX;
  uint32_t tagSlot_ = kNoTagSlot;  // in the engine's index of tagged objects
  SceneObject* parent_ = nullptr;
  uint32_t siblingIndex_ = 0;  // in the parent's children or the engine's roots
  std::vector<std::unique_ptr<SceneObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace eng

#include "engine/reflect/class_info.h"

template <class T>
const eng::ClassInfo& eng::SceneObject::classInfoOfT() {
  return classInfoOf<T>();
}
