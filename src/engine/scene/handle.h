#pragma once
// Weak handles. Every object and component owns a slot in its runtime's
// table; a handle is the slot index plus the slot's generation, so a handle
// to something that has been removed tests as not set everywhere, and never
// dangles. Generations are drawn from one counter for every table, so a
// handle of an earlier run never names a thing of a later one.

#include <cstdint>
#include <vector>

namespace eng {

struct HandleId {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0: not set
  constexpr bool operator==(const HandleId&) const = default;
};

class Handled;

class HandleTable {
 public:
  HandleId add(Handled* h);
  void remove(HandleId id);
  Handled* get(HandleId id) const {
    if (id.generation == 0 || id.index >= slots_.size()) return nullptr;
    const Slot& s = slots_[id.index];
    return s.generation == id.generation ? s.ptr : nullptr;
  }
  size_t liveCount() const { return slots_.size() - free_.size(); }

 private:
  struct Slot {
    Handled* ptr = nullptr;
    uint32_t generation = 0;
  };
  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;
};

namespace detail {
// Constant-initialised (empty vectors), so usable from any static
// constructor: the outermost runtime's table.
inline HandleTable gProcessHandles;
// The current runtime's table (engine/runtime.h switches it).
inline HandleTable* gCurrentHandles = &gProcessHandles;
}  // namespace detail
inline HandleTable& handles() { return *detail::gCurrentHandles; }

// Base of everything a handle can name. Not copyable: the slot belongs to
// this one instance.
class Handled {
 public:
  Handled() : table_(&handles()), id_(table_->add(this)) {}
  Handled(const Handled&) = delete;
  Handled& operator=(const Handled&) = delete;
  virtual ~Handled() { table_->remove(id_); }
  HandleId handleId() const { return id_; }

 private:
  HandleTable* table_;  // of the runtime it was made in
  HandleId id_;
};

// Weak reference to a T (a SceneObject or a component class).
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : id_(p ? static_cast<const Handled*>(p)->handleId() : HandleId{}) {}
  Ref(T& p) : Ref(&p) {}
  template <class U>
  requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.get())) {}

  T* get() const {
    // The generation check rejects a reused slot, so a live slot still holds
    // the very T this handle was made from.
    return static_cast<T*>(handles().get(id_));
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool isSet() const { return get() != nullptr; }
  HandleId id() const { return id_; }
  void reset() { id_ = {}; }
  // Two handles are equal when they name the same live thing, or are both unset.
  template <class U>
  bool operator==(const Ref<U>& o) const {
    return static_cast<const void*>(dynamicHandled()) == static_cast<const void*>(o.dynamicHandled());
  }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  Handled* dynamicHandled() const { return handles().get(id_); }

 private:
  HandleId id_;
};

}  // namespace eng
