#pragma once
// Lookups that the framework makes every frame or every hit (the arena's
// bounds, the wave system, the global audio player, the weapon pickups)
// without walking the scene: each such component lists itself in its
// `created` hook, and a lookup reads the list.
//
// A lookup answers what a scene walk (`Engine::findComponent`) would: the
// components on objects in the world and active in the hierarchy, enabled or
// not. When several qualify, the walk itself decides which comes first.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/engine.h"
#include "engine/scene/component.h"

namespace brawler {

class Instances : public eng::EngineService {
 public:
  ~Instances() override;
  template <class T>
  void add(T& c) {
    const size_t slot = slotOf<T>();
    auto& l = list(slot);
    std::erase_if(l, [](const eng::Ref<eng::Component>& r) { return !r; });
    l.emplace_back(&c);
    firstOf(slot).version = 0;
  }
  // The listed components of T that a scene walk finds, in listing order.
  template <class T>
  void found(std::vector<T*>& out) {
    out.clear();
    for (const eng::Ref<eng::Component>& r : list(slotOf<T>())) {
      eng::Component* c = r.get();
      if (!c) continue;
      const eng::SceneObject& o = c->object();
      if (o.inWorld() && o.activeInHierarchy()) out.push_back(static_cast<T*>(c));
    }
  }
  // The first component of T in scene order, as `Engine::findComponent<T>()`.
  // Units ask every frame, so the answer is kept until the engine's lookup
  // version moves (objects added, removed, re-parented or switched on or
  // off) or another T is listed: nothing else changes what it would be.
  template <class T>
  T* first() {
    First& f = firstOf(slotOf<T>());
    const uint64_t version = eng::engine().lookupVersion();
    if (f.version != version) {
      f.found = eng::Ref<eng::Component>(findFirst<T>());
      f.version = version;
    }
    return static_cast<T*>(f.found.get());
  }

 private:
  static size_t nextSlot();
  template <class T>
  static size_t slotOf() {
    static const size_t s = nextSlot();
    return s;
  }
  std::vector<eng::Ref<eng::Component>>& list(size_t slot) {
    if (lists_.size() <= slot) lists_.resize(slot + 1);
    return lists_[slot];
  }
  template <class T>
  T* findFirst() {
    static thread_local std::vector<T*> buf;
    found(buf);
    if (buf.size() <= 1) return buf.empty() ? nullptr : buf.front();
    return eng::engine().findComponent<T>();
  }
  struct First {
    uint64_t version = 0;  // 0: not worked out (engines count from 1)
    eng::Ref<eng::Component> found;
  };
  First& firstOf(size_t slot) {
    if (firsts_.size() <= slot) firsts_.resize(slot + 1);
    return firsts_[slot];
  }
  std::vector<std::vector<eng::Ref<eng::Component>>> lists_;
  std::vector<First> firsts_;
};

// The current engine's lists (installed on first use).
Instances& instances();

}  // namespace brawler
