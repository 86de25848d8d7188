#pragma once
// Lookups that the framework makes every frame or every hit (the arena's
// bounds, the wave system, the global audio player, the weapon pickups, the
// enemies) without walking the scene: each such component lists itself in its
// `created` hook, and a lookup reads the list.
//
// A lookup answers what a scene walk (`Engine::findComponent`) would: the
// components on objects in the world and active in the hierarchy, enabled or
// not. When several qualify, the walk itself decides which comes first.
// Units ask every frame, so answers are kept until the engine's lookup
// version moves (objects added, removed, re-parented, switched on or off) or
// another component of the kind is listed: nothing else changes them.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/engine.h"
#include "engine/scene/component.h"

namespace brawler {

class Instances : public eng::EngineService {
 public:
  ~Instances() override;
  template <class T>
  void add(T& c) {
    Kind& k = kind(slotOf<T>());
    std::erase_if(k.listed, [](const eng::Ref<eng::Component>& r) { return !r; });
    k.listed.emplace_back(&c);
    k.firstVersion = k.foundVersion = 0;
  }
  // The listed components of T that a scene walk finds, in listing order.
  template <class T>
  void found(std::vector<T*>& out) {
    out.clear();
    forEachFound<T>([&](T& c) { out.push_back(&c); });
  }
  // Calls f(T&) for each of them, in the same order. `f` must not add,
  // remove or switch objects, nor ask for this list again.
  template <class T, class F>
  void forEachFound(F&& f) {
    for (eng::Component* c : refreshed(slotOf<T>()).found) f(*static_cast<T*>(c));
  }
  // A number that changes whenever that list may have: what is kept per list
  // (as bare pointers) stays good while it holds.
  template <class T>
  uint64_t foundStamp() {
    return refreshed(slotOf<T>()).foundStamp;
  }
  // The first component of T in scene order, as `Engine::findComponent<T>()`.
  template <class T>
  T* first() {
    Kind& k = kind(slotOf<T>());
    const uint64_t version = eng::engine().lookupVersion();
    if (k.firstVersion != version) {
      k.first = findFirst<T>();
      k.firstVersion = version;
    }
    return static_cast<T*>(k.first);
  }

 private:
  static size_t nextSlot();
  template <class T>
  static size_t slotOf() {
    static const size_t s = nextSlot();
    return s;
  }
  template <class T>
  T* findFirst() {
    static thread_local std::vector<T*> buf;
    found(buf);
    if (buf.size() <= 1) return buf.empty() ? nullptr : buf.front();
    return eng::engine().findComponent<T>();
  }
  struct Kind {
    std::vector<eng::Ref<eng::Component>> listed;
    // Versions 0: not worked out (engines count from 1). The answers are
    // bare pointers: nothing found is freed before the version moves.
    uint64_t foundVersion = 0;
    std::vector<eng::Component*> found;
    uint64_t foundStamp = 0;
    uint64_t firstVersion = 0;
    eng::Component* first = nullptr;
  };
  // Kept apart: a kind listed during another's walk leaves that one in place.
  Kind& kind(size_t slot) {
    if (slot < kinds_.size() && kinds_[slot]) [[likely]]
      return *kinds_[slot];
    return newKind(slot);
  }
  Kind& newKind(size_t slot);
  Kind& refreshed(size_t slot) {
    Kind& k = kind(slot);
    const uint64_t version = eng::engine().lookupVersion();
    if (k.foundVersion != version) {
      k.found.clear();
      for (const eng::Ref<eng::Component>& r : k.listed) {
        eng::Component* c = r.get();
        if (!c) continue;
        const eng::SceneObject& o = c->object();
        if (o.inWorld() && o.activeInHierarchy()) k.found.push_back(c);
      }
      k.foundVersion = version;
      k.foundStamp = ++stamps_;
    }
    return k;
  }
  std::vector<std::unique_ptr<Kind>> kinds_;
  uint64_t stamps_ = 0;
};

namespace detail {
// One engine at a time: its lists are looked up once and forgotten when they
// go with it.
inline Instances* currentInstances = nullptr;
Instances& installInstances();
}  // namespace detail

// The current engine's lists (installed on first use).
inline Instances& instances() {
  return detail::currentInstances ? *detail::currentInstances : detail::installInstances();
}

}  // namespace brawler
