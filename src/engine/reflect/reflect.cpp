/*
 * Converts loosely typed values to engine types, looks up members in class records, and runs
 * operations by name and argument list. The setters accept a value or fill an error text, and the
 * argument check uses the same conversion rules before an operation is called. Member lookups walk
 * from a class up through its bases. The registry owns the records and indexes them by name, by
 * type and in registration order, which modules fill through their registration callback.
 */
#include <cxxabi.h>
#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/core/assert.h"
#include "engine/core/module.h"
#include "engine/reflect/class_info.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"

namespace eng {

// Ints are accepted too, but above 16777216 a float cannot hold each one: 16777217 becomes
// 16777216.
bool Value::toFloat(float& out) const {
  if (auto f = as<float>()) return out = *f, true;
  if (auto i = as<int32_t>()) return out = static_cast<float>(*i), true;
  return false;
}

bool Value::toInt(int32_t& out) const {
  if (auto i = as<int32_t>()) return out = *i, true;
  if (auto f = as<float>()) {
    // Only whole floats inside the int32 range pass: 3.0 gives 3, 3.5 is refused. The bound keeps
    // the cast defined, since converting an out-of-range float is undefined behaviour. NaN fails
    // the equality and infinity fails the bound. On refusal out is not written.
    if (std::nearbyint(*f) == *f && std::fabs(*f) < 2147483520.0f) return out = static_cast<int32_t>(*f), true;
  }
  return false;
}

// A component reference yields the object that owns it; an empty reference or any other kind of
// value yields null.
SceneObject* Value::asObject() const {
  if (auto o = as<Ref<SceneObject>>()) return o->get();
  if (auto c = as<Ref<Component>>()) return c->get() ? &c->get()->object() : nullptr;
  return nullptr;
}

// True for none and for a reference that points at nothing. setFromValueComponent relies on this
// to tell a deliberate clear from a component that was not found.
bool Value::isUnsetRef() const {
  if (isNone()) return true;
  if (auto o = as<Ref<SceneObject>>()) return !o->get();
  if (auto c = as<Ref<Component>>()) return !c->get();
  return false;
}

std::string Value::typeName() const {
  // The cases follow the order of the alternatives in the variant, so reordering them or inserting
  // one means renumbering here.
  switch (v.index()) {
    case 0:
      return "none";
    case 1:
      return "bool";
    case 2:
      return "int";
    case 3:
      return "float";
    case 4:
      return "string";
    case 5:
      return "vector";
    case 6:
      return "quaternion";
    case 7:
      return "colour";
    case 8:
      return "object";
    case 9:
      return "component";
    case 10:
      return "list";
    case 11:
      return "vector2";
  }
  return "?";
}

namespace {
// Default stream formatting keeps six significant digits, so 1234567 prints as 1.23457e+06. The
// text is for people and does not restore the exact float.
std::string num(float f) {
  std::ostringstream s;
  s << f;
  return s.str();
}
}  // namespace

std::string Value::toString() const {
  struct V {
    std::string operator()(std::monostate) const { return "none"; }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(int32_t i) const { return std::to_string(i); }
    std::string operator()(float f) const { return num(f); }
    std::string operator()(const std::string& s) const { return "\"" + s + "\""; }
    std::string operator()(Vec3 x) const { return "(" + num(x.x) + ", " + num(x.y) + ", " + num(x.z) + ")"; }
    std::string operator()(Vec2 x) const { return "(" + num(x.x) + ", " + num(x.y) + ")"; }
    std::string operator()(Quat q) const {
      return "(" + num(q.x) + ", " + num(q.y) + ", " + num(q.z) + ", " + num(q.w) + ")";
    }
    std::string operator()(Rgba c) const {
      return "(" + num(c.r) + ", " + num(c.g) + ", " + num(c.b) + ", " + num(c.a) + ")";
    }
    std::string operator()(const Ref<SceneObject>& r) const { return r.get() ? "object:" + r.get()->path() : "none"; }
    std::string operator()(const Ref<Component>& r) const {
      Component* c = r.get();
      return c ? c->classInfo().name + "@" + c->object().path() : "none";
    }
    // Elements go back through toString, so nested lists print in nested brackets; a null list
    // prints as [].
    std::string operator()(const std::shared_ptr<ValueList>& l) const {
      std::string s = "[";
      if (l)
        for (size_t i = 0; i < l->size(); ++i) s += (i ? ", " : "") + (*l)[i].toString();
      return s + "]";
    }
  };
  return std::visit(V{}, v);
}

namespace detail {

// For want "int" and the string abc this gives: expected int, found string "abc".
std::string wrongType(const char* want, const Value& v) {
  return std::string("expected ") + want + ", found " + v.typeName() + " " + v.toString();
}

bool setFromValueBool(bool& dst, const Value& v, std::string& err) {
  if (auto b = v.as<bool>()) return dst = *b, true;
  err = wrongType("bool", v);
  return false;
}
// Takes whole floats as well, through toInt; dst keeps its value on failure.
bool setFromValueInt(int32_t& dst, const Value& v, std::string& err) {
  if (v.toInt(dst)) return true;
  err = wrongType("int", v);
  return false;
}
bool setFromValueFloat(float& dst, const Value& v, std::string& err) {
  if (v.toFloat(dst)) return true;
  err = wrongType("float", v);
  return false;
}
bool setFromValueString(std::string& dst, const Value& v, std::string& err) {
  if (auto s = v.as<std::string>()) return dst = *s, true;
  err = wrongType("string", v);
  return false;
}
bool setFromValueObject(Ref<SceneObject>& dst, const Value& v, std::string& err) {
  if (v.isNone()) return dst.reset(), true;
  if (auto o = v.as<Ref<SceneObject>>()) return dst = *o, true;
  // A component stands for its owning object; an empty component reference clears dst and still
  // succeeds.
  if (auto c = v.as<Ref<Component>>()) return dst = Ref<SceneObject>(c->get() ? &c->get()->object() : nullptr), true;
  err = wrongType("object", v);
  return false;
}
// Resolves a value to a component in three steps: pick a candidate, reject a miss, then store. A
// null target means any class will do. dst is written only on success.
bool setFromValueComponent(Ref<Component>& dst, const Value& v, const ClassInfo* target, std::string& err) {
  if (v.isNone()) return dst.reset(), true;
  Component* c = nullptr;
  if (auto r = v.as<Ref<Component>>()) {
    c = r->get();
    if (c && target && !target->isInstance(c)) {
      // A component of another class: take the wanted one on the same object.
      c = c->object().getComponent(*target);
    }
  } else if (auto o = v.as<Ref<SceneObject>>()) {
    // Without a target the object's first component is taken.
    if (o->get()) c = target ? o->get()->getComponent(*target) : o->get()->componentAt(0);
  } else {
    err = wrongType(target ? target->name.c_str() : "component", v);
    return false;
  }
  // The value pointed at something, yet no fitting component was found, so this is an error. An
  // unset reference passes and stores null.
  if (!c && !v.isUnsetRef()) {
    err = "the object has no " + (target ? target->name : std::string("component"));
    return false;
  }
  dst = Ref<Component>(c);
  return true;
}

std::string qualifiedName(const char* name) {
  int status = 0;
  char* d = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  std::string out = (status == 0 && d) ? d : name;
  // __cxa_demangle allocates its result with malloc, so it must be released with free; a null
  // result is fine here. When demangling fails, the raw name is returned.
  std::free(d);
  return out;
}

// Keeps what follows the last "::", so eng::Door becomes Door.
std::string demangle(const char* name) {
  std::string out = qualifiedName(name);
  if (auto p = out.rfind("::"); p != std::string::npos) out = out.substr(p + 2);
  return out;
}

}  // namespace detail

// The nearest class wins: a field in a derived class hides one of the same name in its base. The
// pointer refers to the entry inside the record.
const FieldInfo* ClassInfo::field(const std::string& n) const {
  for (const ClassInfo* c = this; c; c = c->base)
    for (auto& f : c->fields)
      if (f.name == n) return &f;
  return nullptr;
}

const FieldInfo* ClassInfo::staticField(const std::string& n) const {
  for (const ClassInfo* c = this; c; c = c->base)
    for (auto& f : c->statics)
      if (f.name == n) return &f;
  return nullptr;
}

// Overloads are told apart by argument count alone. The first match wins, starting at the most
// derived class, and parameter types play no part.
const OperationInfo* ClassInfo::operation(const std::string& n, size_t argCount) const {
  for (const ClassInfo* c = this; c; c = c->base)
    for (auto& o : c->operations)
      if (o.name == n && o.params.size() == argCount) return &o;
  return nullptr;
}

// Ignores the argument count, so it can tell an unknown name from a wrong number of arguments.
bool ClassInfo::hasOperation(const std::string& n) const {
  for (const ClassInfo* c = this; c; c = c->base)
    for (auto& o : c->operations)
      if (o.name == n) return true;
  return false;
}

const KeyedProperty* ClassInfo::keyedProperty(const std::string& n) const {
  for (const ClassInfo* c = this; c; c = c->base)
    for (auto& k : c->keyed)
      if (k.name == n) return &k;
  return nullptr;
}

// Compares record addresses, which works because a type keeps a single record. A class counts as
// being itself.
bool ClassInfo::isA(const ClassInfo& other) const {
  for (const ClassInfo* c = this; c; c = c->base)
    if (c == &other) return true;
  return false;
}

bool checkArguments(const OperationInfo& op, const ValueList& args, std::string& err) {
  if (args.size() != op.params.size()) {
    err = op.name + " takes " + std::to_string(op.params.size()) + " argument(s), given " + std::to_string(args.size());
    return false;
  }
  // Check every argument before calling, so a bad one calls nothing.
  for (size_t i = 0; i < args.size(); ++i) {
    const TypeInfo& t = *op.params[i];
    if (t.kind == Kind::List || t.kind == Kind::Record) {
      err = "argument " + std::to_string(i + 1) + ": lists and records cannot be passed";
      return false;
    }
    // A type without a setter has no conversion to test, so it is let through.
    if (!t.set) continue;
    // Dry run into a scratch value of the parameter type is not possible in
    // general; the leaf checks below match what `set` accepts.
    float f;
    int32_t n;
    bool ok = true;
    switch (t.kind) {
      case Kind::Bool:
        ok = args[i].is<bool>();
        break;
      case Kind::Int:
        // n and f only receive the converted number; what matters is whether the conversion
        // succeeds.
        ok = args[i].toInt(n);
        break;
      case Kind::Float:
        ok = args[i].toFloat(f);
        break;
      case Kind::String:
        ok = args[i].is<std::string>();
        break;
      case Kind::Vec3:
        ok = args[i].is<Vec3>();
        break;
      case Kind::Vec2:
        ok = args[i].is<Vec2>();
        break;
      case Kind::Quat:
        ok = args[i].is<Quat>();
        break;
      case Kind::Rgba:
        ok = args[i].is<Rgba>();
        break;
      case Kind::Object:
        ok = args[i].isNone() || args[i].is<Ref<SceneObject>>() || args[i].is<Ref<Component>>();
        break;
      // The call itself cannot report a failed conversion, so references and
      // names that would not convert are refused here rather than passed on
      // as defaults.
      case Kind::Component: {
        Ref<Component> scratch;
        std::string why;
        // Runs the real conversion into a scratch reference. Its own error text is dropped in
        // favour of the general message below.
        ok = detail::setFromValueComponent(scratch, args[i], t.targetClass ? t.targetClass() : nullptr, why);
        break;
      }
      case Kind::Asset: {
        auto s = args[i].as<std::string>();
        // None is allowed; otherwise the value must be a string naming an existing resource of the
        // wanted kind.
        ok = args[i].isNone() || (s && resources().exists(t.assetKind, *s));
        break;
      }
      case Kind::Enum: {
        auto s = args[i].as<std::string>();
        // A string must match a listed name exactly. A number only has to convert to int, just as
        // the enum setter accepts it.
        ok = s ? std::any_of(t.enumValues.begin(), t.enumValues.end(), [&](auto& e) { return e.first == *s; })
               : args[i].toInt(n);
        break;
      }
      default:
        break;
    }
    if (!ok) {
      err = "argument " + std::to_string(i + 1) + " of " + op.name + ": expected " + t.name + ", found " +
            args[i].typeName() + " " + args[i].toString();
      return false;
    }
  }
  return true;
}

// Checks arguments first, so a bad argument is reported even when self is also null. On failure
// nothing is called and result is left alone; result may be null when the caller does not need the
// value.
bool invoke(const OperationInfo& op, Component* self, const ValueList& args, Value* result, std::string& err) {
  if (!checkArguments(op, args, err)) return false;
  if (!op.isStatic && !self) {
    err = op.name + " needs a component";
    return false;
  }
  // A static operation gets null even if the caller passed a component.
  Value r = op.call(op.isStatic ? nullptr : self, args);
  if (result) *result = std::move(r);
  return true;
}

// byName_ owns the record, while byType_ and order_ hold plain pointers to it. Moving the
// unique_ptr does not move the record, so p stays valid.
ClassInfo& ClassRegistry::insert(std::unique_ptr<ClassInfo> info) {
  ClassInfo* p = info.get();
  if (auto it = byName_.find(p->name); it != byName_.end()) {
    // Replacing the record would free it under every lookup that holds it.
    std::string msg = "two classes registered as \"" + p->name +
                      "\": " + detail::qualifiedName(it->second->type.name()) + " and " +
                      detail::qualifiedName(p->type.name());
    contractFailed("unique class name", __FILE__, __LINE__, msg.c_str());
  }
  byType_[p->type] = p;
  // The index is the position in order_, so the first class gets 0. It must be read before the
  // push.
  p->index = static_cast<uint32_t>(order_.size());
  order_.push_back(p);
  byName_[p->name] = std::move(info);
  return *p;
}

const ClassInfo* ClassRegistry::find(const std::string& name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second.get();
}

const ClassInfo* ClassRegistry::find(std::type_index t) const {
  auto it = byType_.find(t);
  return it == byType_.end() ? nullptr : it->second;
}

// Runs the resets in registration order, so those of a base come before those of its derived
// classes.
void ClassRegistry::resetStatics() {
  for (ClassInfo* c : order_)
    for (auto& r : c->staticResets) r();
}

}  // namespace eng

namespace eng {

// A module without the callback adds no classes. Since add looks up the base at once, a module
// holding base classes must be registered before those that derive from them.
void registerModule(const Module& m) {
  if (m.registerClasses) m.registerClasses(classes());
}

}  // namespace eng
