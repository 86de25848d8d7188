#pragma once
// Reflection of field and argument types. `typeOf<T>()` describes how to read,
// write and walk a value of type T; scene data, button bindings, delayed calls
// and the scenario runner all go through it.

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/reflect/value.h"

namespace eng {

class ClassInfo;
struct TypeInfo;

enum class Kind { Bool, Int, Float, String, Vec2, Vec3, Quat, Rgba, Object, Component, Asset, Enum, List, Record };

struct FieldInfo {
  std::string name;
  const TypeInfo* type = nullptr;
  bool isPrivate = false;
  // Address of the field inside its owner (a component or a record); statics
  // ignore the owner. Null for a property, which goes through get/set.
  std::function<void*(void* owner)> address;
  // Properties: a value read and written through the class's own accessors
  // (a fill amount that clamps, a flag that runs hooks).
  std::function<Value(void* owner)> getProperty;
  std::function<bool(void* owner, const Value&, std::string& err)> setProperty;

  bool isProperty() const { return !address; }
  // Reads the value (leaf kinds and lists).
  Value read(void* owner) const;
  // Writes a leaf value; false with `err` when it does not fit.
  bool write(void* owner, const Value& v, std::string& err) const;
};

struct TypeInfo {
  Kind kind{};
  std::string name;
  // Leaf kinds: read and write a value at an address. `set` returns false and
  // fills `err` when the value does not fit.
  std::function<Value(const void*)> get;
  std::function<bool(void*, const Value&, std::string& err)> set;
  // Lists.
  const TypeInfo* element = nullptr;
  std::function<size_t(const void*)> size;
  std::function<void(void*, size_t)> resize;
  std::function<void*(void*, size_t)> at;
  // Records.
  std::vector<FieldInfo> fields;
  const FieldInfo* field(const std::string& n) const {
    for (const auto& f : fields)
      if (f.name == n) return &f;
    return nullptr;
  }
  // Components: the class a reference must point at.
  std::function<const ClassInfo*()> targetClass;
  // Assets: the resource kind ("template", "clip", ...).
  std::string assetKind;
  // Enums.
  std::vector<std::pair<std::string, int>> enumValues;
};

inline Value FieldInfo::read(void* owner) const {
  return isProperty() ? getProperty(owner) : type->get(address(owner));
}
inline bool FieldInfo::write(void* owner, const Value& v, std::string& err) const {
  if (isProperty()) return setProperty ? setProperty(owner, v, err) : (err = name + " is read-only", false);
  return type->set ? type->set(address(owner), v, err) : (err = name + " cannot be set as a whole", false);
}

template <class T>
struct Reflect;  // specialised per supported type below

template <class T>
const TypeInfo& typeOf();

namespace detail {
bool setFromValueBool(bool& dst, const Value& v, std::string& err);
bool setFromValueInt(int32_t& dst, const Value& v, std::string& err);
bool setFromValueFloat(float& dst, const Value& v, std::string& err);
bool setFromValueString(std::string& dst, const Value& v, std::string& err);
bool setFromValueObject(Ref<SceneObject>& dst, const Value& v, std::string& err);
bool setFromValueComponent(Ref<Component>& dst, const Value& v, const ClassInfo* target, std::string& err);
std::string wrongType(const char* want, const Value& v);

template <class T>
TypeInfo leaf(Kind k, const char* name) {
  TypeInfo t;
  t.kind = k;
  t.name = name;
  t.get = [](const void* p) { return Reflect<T>::toValue(*static_cast<const T*>(p)); };
  t.set = [](void* p, const Value& v, std::string& err) { return Reflect<T>::fromValue(*static_cast<T*>(p), v, err); };
  return t;
}

template <class V, const char* Name>
struct PlainLeaf {
  static Value toValue(const V& x) { return Value(x); }
  static bool fromValue(V& dst, const Value& v, std::string& err) {
    if (auto p = v.as<V>()) {
      dst = *p;
      return true;
    }
    err = wrongType(Name, v);
    return false;
  }
};
inline constexpr char kVec2Name[] = "Vec2";
inline constexpr char kVec3Name[] = "Vec3";
inline constexpr char kQuatName[] = "Quat";
inline constexpr char kRgbaName[] = "Rgba";
}  // namespace detail

template <>
struct Reflect<bool> {
  static TypeInfo make() { return detail::leaf<bool>(Kind::Bool, "bool"); }
  static Value toValue(bool b) { return Value(b); }
  static bool fromValue(bool& d, const Value& v, std::string& e) { return detail::setFromValueBool(d, v, e); }
};
template <>
struct Reflect<int32_t> {
  static TypeInfo make() { return detail::leaf<int32_t>(Kind::Int, "int"); }
  static Value toValue(int32_t i) { return Value(i); }
  static bool fromValue(int32_t& d, const Value& v, std::string& e) { return detail::setFromValueInt(d, v, e); }
};
template <>
struct Reflect<float> {
  static TypeInfo make() { return detail::leaf<float>(Kind::Float, "float"); }
  static Value toValue(float f) { return Value(f); }
  static bool fromValue(float& d, const Value& v, std::string& e) { return detail::setFromValueFloat(d, v, e); }
};
template <>
struct Reflect<std::string> {
  static TypeInfo make() { return detail::leaf<std::string>(Kind::String, "string"); }
  static Value toValue(const std::string& s) { return Value(s); }
  static bool fromValue(std::string& d, const Value& v, std::string& e) { return detail::setFromValueString(d, v, e); }
};
template <>
struct Reflect<Vec2> : detail::PlainLeaf<Vec2, detail::kVec2Name> {
  static TypeInfo make() { return detail::leaf<Vec2>(Kind::Vec2, "Vec2"); }
};
template <>
struct Reflect<Vec3> : detail::PlainLeaf<Vec3, detail::kVec3Name> {
  static TypeInfo make() { return detail::leaf<Vec3>(Kind::Vec3, "Vec3"); }
};
template <>
struct Reflect<Quat> : detail::PlainLeaf<Quat, detail::kQuatName> {
  static TypeInfo make() { return detail::leaf<Quat>(Kind::Quat, "Quat"); }
};
template <>
struct Reflect<Rgba> : detail::PlainLeaf<Rgba, detail::kRgbaName> {
  static TypeInfo make() { return detail::leaf<Rgba>(Kind::Rgba, "Rgba"); }
};
template <>
struct Reflect<Ref<SceneObject>> {
  static TypeInfo make() { return detail::leaf<Ref<SceneObject>>(Kind::Object, "SceneObject"); }
  static Value toValue(const Ref<SceneObject>& r) { return Value(r); }
  static bool fromValue(Ref<SceneObject>& d, const Value& v, std::string& e) {
    return detail::setFromValueObject(d, v, e);
  }
};

// Reference to a component of class C (or a subclass).
template <class C>
  requires std::is_base_of_v<Component, C>
struct Reflect<Ref<C>> {
  static TypeInfo make();
  static Value toValue(const Ref<C>& r) { return Value(Ref<Component>(r.get())); }
  static bool fromValue(Ref<C>& d, const Value& v, std::string& e);
};

// Lists of any reflected type.
template <class E>
struct Reflect<std::vector<E>> {
  static TypeInfo make() {
    TypeInfo t;
    t.kind = Kind::List;
    t.element = &typeOf<E>();
    t.name = "List<" + t.element->name + ">";
    t.size = [](const void* p) { return static_cast<const std::vector<E>*>(p)->size(); };
    t.resize = [](void* p, size_t n) { static_cast<std::vector<E>*>(p)->resize(n); };
    t.at = [](void* p, size_t i) -> void* { return &(*static_cast<std::vector<E>*>(p))[i]; };
    t.get = [](const void* p) {
      ValueList out;
      // Records have no leaf reader: their elements read as none.
      const TypeInfo& et = typeOf<E>();
      for (const auto& e : *static_cast<const std::vector<E>*>(p)) out.push_back(et.get ? et.get(&e) : Value());
      return Value(std::move(out));
    };
    return t;
  }
};

// Enums: declare `inline auto enumValues(MyEnum) { return std::vector<std::pair<const char*, MyEnum>>{...}; }`
// next to the enum. Values read as their names; writes take a name or a number.
template <class E>
  requires std::is_enum_v<E>
struct Reflect<E> {
  static TypeInfo make() {
    TypeInfo t;
    t.kind = Kind::Enum;
    for (auto& [n, v] : enumValues(E{})) t.enumValues.push_back({n, static_cast<int>(v)});
    t.name = "enum";
    t.get = [](const void* p) {
      int v = static_cast<int>(*static_cast<const E*>(p));
      for (auto& [n, x] : typeOf<E>().enumValues)
        if (x == v) return Value(n);
      return Value(static_cast<int32_t>(v));
    };
    t.set = [](void* p, const Value& v, std::string& err) {
      if (auto s = v.as<std::string>()) {
        for (auto& [n, x] : typeOf<E>().enumValues)
          if (n == *s) {
            *static_cast<E*>(p) = static_cast<E>(x);
            return true;
          }
        err = "no enum value named \"" + *s + "\"";
        return false;
      }
      int32_t i;
      if (v.toInt(i)) {
        *static_cast<E*>(p) = static_cast<E>(i);
        return true;
      }
      err = detail::wrongType("enum name", v);
      return false;
    };
    return t;
  }
};

// Records: a struct with `static void reflect(RecordBinder<T>&)`.
template <class T>
class RecordBinder {
 public:
  explicit RecordBinder(TypeInfo& t) : t_(t) {}
  template <class F>
  RecordBinder& field(const char* name, F T::*member, bool isPrivate = false) {
    FieldInfo f;
    f.name = name;
    f.type = &typeOf<F>();
    f.isPrivate = isPrivate;
    f.address = [member](void* owner) -> void* { return &(static_cast<T*>(owner)->*member); };
    t_.fields.push_back(std::move(f));
    return *this;
  }

 private:
  TypeInfo& t_;
};

template <class T>
concept ReflectedRecord = requires(RecordBinder<T>& b) { T::reflect(b); };

template <ReflectedRecord T>
struct Reflect<T> {
  static TypeInfo make() {
    TypeInfo t;
    t.kind = Kind::Record;
    t.name = "record";
    RecordBinder<T> b(t);
    T::reflect(b);
    return t;
  }
};

// Assets: std::shared_ptr<const A> where A has `static constexpr const char* kAssetKind`.
template <class A>
  requires requires { A::kAssetKind; }
struct Reflect<std::shared_ptr<const A>> {
  static TypeInfo make();
};

template <class T>
const TypeInfo& typeOf() {
  static const TypeInfo info = Reflect<T>::make();
  return info;
}

}  // namespace eng
