#pragma once
// A dynamically typed value: what reflection reads out of and writes into
// fields, operation arguments, scene data and scenario scripts.

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/math/quat.h"
#include "engine/math/rgba.h"
#include "engine/math/vec2.h"
#include "engine/math/vec3.h"
#include "engine/scene/handle.h"

namespace eng {

class SceneObject;
class Component;

struct Value;
using ValueList = std::vector<Value>;

struct Value {
  using Variant = std::variant<std::monostate, bool, int32_t, float, std::string, Vec3, Quat, Rgba,
                               Ref<SceneObject>, Ref<Component>, std::shared_ptr<ValueList>, Vec2>;
  Variant v;

  Value() = default;
  Value(bool b) : v(b) {}
  Value(int32_t i) : v(i) {}
  Value(float f) : v(f) {}
  Value(std::string s) : v(std::move(s)) {}
  Value(const char* s) : v(std::string(s)) {}
  Value(Vec3 x) : v(x) {}
  Value(Vec2 x) : v(x) {}
  Value(Quat x) : v(x) {}
  Value(Rgba x) : v(x) {}
  Value(Ref<SceneObject> r) : v(r) {}
  Value(Ref<Component> r) : v(r) {}
  Value(ValueList l) : v(std::make_shared<ValueList>(std::move(l))) {}

  bool isNone() const { return std::holds_alternative<std::monostate>(v); }
  template <class T>
  bool is() const { return std::holds_alternative<T>(v); }
  template <class T>
  const T* as() const { return std::get_if<T>(&v); }
  // Numbers read either way: an int where a float is wanted and a whole float
  // where an int is wanted.
  bool toFloat(float& out) const;
  bool toInt(int32_t& out) const;
  // The object a reference names: an object itself, or a component's object;
  // null when unset or removed.
  SceneObject* asObject() const;
  // True for an unset or removed object/component reference and for none.
  bool isUnsetRef() const;

  std::string typeName() const;
  std::string toString() const;
};

}  // namespace eng
