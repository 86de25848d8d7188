#pragma once
// The class registry: every component class, engine or game, registers its
// name, fields (private ones marked), statics and public operations once at
// start-up. One registry serves scene data, button bindings, delayed calls by
// name and the scenario runner.

#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/reflect/type_info.h"

namespace eng {

class Component;

// Which hooks a class overrides; a component joins a per-frame list only for
// the hooks it has.
enum HookBits : uint32_t {
  kHookTick = 1u << 0,
  kHookLateTick = 1u << 1,
  kHookPhysicsTick = 1u << 2,
  kHookStarted = 1u << 3,
  kHookSceneLoaded = 1u << 4,
  kHookVisibility = 1u << 5,
  kHookPostProcess = 1u << 6,
  // Services keep lists of these (renderers, cameras): the engine tells them
  // when one starts or stops hearing hooks.
  kHookLiveReported = 1u << 7,
  // contactBegan and the zone hooks.
  kHookPhysicsEvents = 1u << 8,
};

struct OperationInfo {
  std::string name;
  std::vector<const TypeInfo*> params;
  const TypeInfo* result = nullptr;  // null: no result
  bool isStatic = false;
  // `self` is ignored by statics. Arguments have been checked against
  // `params` by `invoke` below.
  std::function<Value(Component* self, const ValueList& args)> call;
  // The same, for an operation without arguments, with no argument list and
  // the result dropped (delayed calls go this way); null for the others.
  std::function<void(Component* self)> callNoArgs;
};

// A member reached with a name after it, like a field holding a map:
// `material.NAME` of a renderer (a colour or float of its own material),
// `trigger.NAME` of an animator. Kept apart from the fields: scene data does
// not set it.
struct KeyedProperty {
  std::string name;
  std::string owner;  // the class that bound it
  std::function<bool(Component& self, const std::string& key, Value& out, std::string& err)> get;
  // Null: read-only.
  std::function<bool(Component& self, const std::string& key, const Value& v, std::string& err)> set;
};

class ClassInfo {
 public:
  std::string name;
  std::type_index type = typeid(void);
  const ClassInfo* base = nullptr;
  uint32_t index = 0;  // registration order in its registry
  uint32_t hooks = 0;
  std::function<std::unique_ptr<Component>()> create;  // null for abstract classes
  std::function<bool(const Component*)> isInstance;
  std::vector<FieldInfo> fields;
  std::vector<FieldInfo> statics;
  std::vector<OperationInfo> operations;
  std::vector<KeyedProperty> keyed;
  std::vector<std::function<void()>> staticResets;

  // Looks in this class, then its bases.
  const FieldInfo* field(const std::string& n) const;
  const FieldInfo* staticField(const std::string& n) const;
  // Every operation of that name (overloads differ by parameter count).
  const OperationInfo* operation(const std::string& n, size_t argCount) const;
  bool hasOperation(const std::string& n) const;
  const KeyedProperty* keyedProperty(const std::string& n) const;
  bool isA(const ClassInfo& other) const;
};

// Whether `args` fit the operation's parameters (count, types, enum names,
// resource names); false with `err` set otherwise. `invoke` runs this first.
bool checkArguments(const OperationInfo& op, const ValueList& args, std::string& err);

// Calls an operation with arguments converted to its parameter types.
// Returns false with `err` set on an argument count or type mismatch.
bool invoke(const OperationInfo& op, Component* self, const ValueList& args, Value* result, std::string& err);

namespace detail {
// The demangled type name without its namespaces, and with them.
std::string demangle(const char* name);
std::string qualifiedName(const char* name);
template <class T>
std::string registeredName() {
  return demangle(typeid(T).name());
}
}  // namespace detail

class ClassRegistry {
 public:
  // Registers each class under its own type name without namespaces
  // (`eng::Text` is "Text", `GamePlay` is "GamePlay"), running its `bind`.
  // Registering a class again does nothing; a second class under a name that
  // is taken, and a class whose `Base` is not registered yet, are contract
  // errors naming both. A class without a `bind` of its own does not compile.
  template <class... T>
  requires(sizeof...(T) > 0) void add() { (add<T>(detail::registeredName<T>()), ...); }
  template <class T>
  ClassInfo& add(const std::string& name);

  const ClassInfo* find(const std::string& name) const;
  const ClassInfo* find(std::type_index t) const;
  const std::vector<ClassInfo*>& all() const { return order_; }
  // Puts every registered static back to the value it had when its class was
  // registered (a restart of the app, for the scenario runner).
  void resetStatics();

 private:
  ClassInfo& insert(std::unique_ptr<ClassInfo> info);
  std::map<std::string, std::unique_ptr<ClassInfo>> byName_;
  std::map<std::type_index, ClassInfo*> byType_;
  std::vector<ClassInfo*> order_;
};

// The current runtime's registry (engine/runtime.h).
ClassRegistry& classes();

// The class info of T. T must be registered (through its module, or a test's
// own registration): using a class nobody registered is a contract error
// naming it, not a silent registration under some name.
template <class T>
const ClassInfo& classInfoOf();

namespace detail {
template <class T, class Sig>
struct MemberFn;
template <class T, class R, class... A>
struct MemberFn<T, R (T::*)(A...)> {
  using Result = R;
  using Args = std::tuple<std::decay_t<A>...>;
};

template <class Tuple, size_t... I>
bool convertArgs(Tuple& t, const ValueList& args, std::string& err, std::index_sequence<I...>) {
  bool ok = true;
  size_t i = 0;
  ((ok = ok && (typeOf<std::tuple_element_t<I, Tuple>>().set(&std::get<I>(t), args[I], err) ||
                (err = "argument " + std::to_string(I + 1) + ": " + err, false)),
    ++i),
   ...);
  (void)i;
  return ok;
}

template <class... A>
std::vector<const TypeInfo*> paramTypes() {
  return {&typeOf<std::decay_t<A>>()...};
}

template <class R, class Tuple, class F, size_t... I>
Value callWith(F&& f, Tuple& t, std::index_sequence<I...>) {
  if constexpr (std::is_void_v<R>) {
    f(std::get<I>(t)...);
    return Value();
  } else {
    return typeOf<std::decay_t<R>>().get(&static_cast<const std::decay_t<R>&>(f(std::get<I>(t)...)));
  }
}

template <class R, class... A>
OperationInfo makeOperation(const char* name, bool isStatic, std::function<R(Component*, A...)> fn) {
  OperationInfo op;
  op.name = name;
  op.isStatic = isStatic;
  op.params = paramTypes<A...>();
  if constexpr (!std::is_void_v<R>) op.result = &typeOf<std::decay_t<R>>();
  op.call = [fn](Component* self, const ValueList& args) -> Value {
    std::tuple<std::decay_t<A>...> t;
    std::string err;
    convertArgs(t, args, err, std::index_sequence_for<A...>{});
    if constexpr (std::is_void_v<R>) {
      std::apply([&](auto&... a) { fn(self, a...); }, t);
      return Value();
    } else {
      std::decay_t<R> r = std::apply([&](auto&... a) { return fn(self, a...); }, t);
      return typeOf<std::decay_t<R>>().get(&r);
    }
  };
  return op;
}

template <class T>
uint32_t hookMaskOf();

}  // namespace detail

// Lists a class's fields, statics and operations. Used in a class's
// `static void bind(ClassBinder<T>&)`.
template <class T>
class ClassBinder {
 public:
  explicit ClassBinder(ClassInfo& info) : info_(info) {}

  template <class F>
  ClassBinder& field(const char* name, F T::*member) {
    FieldInfo f;
    f.name = name;
    f.type = &typeOf<F>();
    // Owners are passed as Component*; the cast to T goes through it so that
    // classes with several bases land on the right address.
    f.address = [member](void* o) -> void* { return &(static_cast<T*>(static_cast<Component*>(o))->*member); };
    info_.fields.push_back(std::move(f));
    return *this;
  }
  template <class F>
  ClassBinder& privateField(const char* name, F T::*member) {
    field(name, member);
    info_.fields.back().isPrivate = true;
    return *this;
  }
  // A value behind accessors: `get` returns it, `set` stores it (null: read-only).
  template <class F>
  ClassBinder& property(const char* name, F (T::*get)() const, void (T::*set)(F) = nullptr) {
    FieldInfo f;
    f.name = name;
    f.type = &typeOf<std::decay_t<F>>();
    f.getProperty = [get](void* o) {
      std::decay_t<F> v = (static_cast<T*>(static_cast<Component*>(o))->*get)();
      return typeOf<std::decay_t<F>>().get(&v);
    };
    if (set)
      f.setProperty = [set](void* o, const Value& v, std::string& err) {
        std::decay_t<F> x{};
        if (!typeOf<std::decay_t<F>>().set(&x, v, err)) return false;
        (static_cast<T*>(static_cast<Component*>(o))->*set)(x);
        return true;
      };
    info_.fields.push_back(std::move(f));
    return *this;
  }
  template <class F>
  ClassBinder& property(const char* name, const F& (T::*get)() const, void (T::*set)(const F&)) {
    FieldInfo f;
    f.name = name;
    f.type = &typeOf<F>();
    f.getProperty = [get](void* o) { return typeOf<F>().get(&(static_cast<T*>(static_cast<Component*>(o))->*get)()); };
    f.setProperty = [set](void* o, const Value& v, std::string& err) {
      F x{};
      if (!typeOf<F>().set(&x, v, err)) return false;
      (static_cast<T*>(static_cast<Component*>(o))->*set)(x);
      return true;
    };
    info_.fields.push_back(std::move(f));
    return *this;
  }
  // A keyed property: `get(key, out, err)` and `set(key, value, err)` on the
  // class (`set` null: read-only); both false with `err` for a bad key or value.
  ClassBinder& keyed(const char* name, bool (T::*get)(const std::string&, Value&, std::string&) const,
                     bool (T::*set)(const std::string&, const Value&, std::string&) = nullptr) {
    KeyedProperty k;
    k.name = name;
    k.owner = info_.name;
    k.get = [get](Component& self, const std::string& key, Value& out, std::string& err) {
      return (static_cast<const T&>(self).*get)(key, out, err);
    };
    if (set)
      k.set = [set](Component& self, const std::string& key, const Value& v, std::string& err) {
        return (static_cast<T&>(self).*set)(key, v, err);
      };
    info_.keyed.push_back(std::move(k));
    return *this;
  }
  template <class F>
  ClassBinder& staticField(const char* name, F* ptr) {
    FieldInfo f;
    f.name = name;
    f.type = &typeOf<F>();
    f.address = [ptr](void*) -> void* { return ptr; };
    info_.statics.push_back(std::move(f));
    F initial = *ptr;
    info_.staticResets.push_back([ptr, initial] { *ptr = initial; });
    return *this;
  }
  template <class F>
  ClassBinder& privateStaticField(const char* name, F* ptr) {
    staticField(name, ptr);
    info_.statics.back().isPrivate = true;
    return *this;
  }
  template <class R, class... A>
  ClassBinder& op(const char* name, R (T::*fn)(A...)) {
    info_.operations.push_back(detail::makeOperation<R, std::decay_t<A>...>(
        name, false, std::function<R(Component*, std::decay_t<A>...)>([fn](Component* self, std::decay_t<A>... a) -> R {
          return (static_cast<T*>(self)->*fn)(a...);
        })));
    if constexpr (sizeof...(A) == 0)
      info_.operations.back().callNoArgs = [fn](Component* self) { (static_cast<T*>(self)->*fn)(); };
    return *this;
  }
  template <class R, class... A>
  ClassBinder& op(const char* name, R (T::*fn)(A...) const) {
    info_.operations.push_back(detail::makeOperation<R, std::decay_t<A>...>(
        name, false, std::function<R(Component*, std::decay_t<A>...)>([fn](Component* self, std::decay_t<A>... a) -> R {
          return (static_cast<const T*>(self)->*fn)(a...);
        })));
    if constexpr (sizeof...(A) == 0)
      info_.operations.back().callNoArgs = [fn](Component* self) { (static_cast<const T*>(self)->*fn)(); };
    return *this;
  }
  template <class R, class... A>
  ClassBinder& staticOp(const char* name, R (*fn)(A...)) {
    info_.operations.push_back(detail::makeOperation<R, std::decay_t<A>...>(
        name, true, std::function<R(Component*, std::decay_t<A>...)>([fn](Component*, std::decay_t<A>... a) -> R {
          return fn(a...);
        })));
    if constexpr (sizeof...(A) == 0) info_.operations.back().callNoArgs = [fn](Component*) { fn(); };
    return *this;
  }

 private:
  ClassInfo& info_;
};

// T declares `static void bind(ClassBinder<T>&)` itself. One inherited from
// a base binds only the base's members, and the class would look complete
// while its own fields never load.
template <class T>
concept BindableClass = requires {
  { &T::bind } -> std::same_as<void (*)(ClassBinder<T>&)>;
};

}  // namespace eng

#include "engine/reflect/class_info_impl.h"
