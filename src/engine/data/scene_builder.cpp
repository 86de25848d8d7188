#include "engine/data/internal/scene_builder.h"

#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/reflect/class_info.h"

namespace eng {

using nlohmann::json;

class TemplateData {
 public:
  json object;
  std::string file;
};

std::string ObjectTemplate::rootName() const {
  if (!data) return name;
  return data->object.value("name", name);
}

namespace {

const char* const kLayerNames[32] = {
    "Default",  "TransparentFX", "Ignore Raycast",    "",       "Water",  "UI",    "",
    "",         "EyeCamLayer",   "DestroyableObject", "Ground", "Player", "Enemy", "Vehicle",
    "Obstacle", "Pickup",        "Occluder"};

bool readFile(const std::string& file, std::string& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::stringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

// Line and column of a byte offset, for parse errors.
std::string lineCol(const std::string& text, size_t byte) {
  int line = 1, col = 1;
  for (size_t i = 0; i < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      col = 1;
    } else {
      ++col;
    }
  }
  return std::to_string(line) + ":" + std::to_string(col);
}

}  // namespace

struct PendingRef {
  void* address;
  const TypeInfo* type;
  std::string path;
  std::string className;  // for component references given with a class
  std::string where;
};

namespace {
// A place in the data file, written out as its JSON path only when an error
// names it: a well-formed scene is built without making a path string for
// every object, component and field.
struct DataPlace {
  const DataPlace* up = nullptr;
  std::string_view key;  // an object key; unused for an array index
  size_t index = 0;
  bool isIndex = false;
  DataPlace child(std::string_view k) const { return {this, k, 0, false}; }
  DataPlace item(size_t i) const { return {this, {}, i, true}; }
  std::string str() const {
    std::string s = up ? up->str() : std::string();
    s += '/';
    s += isIndex ? std::to_string(index) : std::string(key);
    return s;
  }
};
}  // namespace

class SceneDataBuilder {
 public:
  SceneDataBuilder(std::string file, bool isTemplate) : file_(std::move(file)), isTemplate_(isTemplate) {}

  std::string error;
  std::vector<std::unique_ptr<SceneObject>> roots;

  bool fail(const std::string& where, const std::string& msg) {
    if (error.empty()) error = file_ + ": at " + (where.empty() ? "/" : where) + ": " + msg;
    return false;
  }
  bool fail(const DataPlace& where, const std::string& msg) { return error.empty() ? fail(where.str(), msg) : false; }

  bool buildObject(const json& j, const DataPlace& where, SceneObject* parent, std::unique_ptr<SceneObject>& out) {
    if (!j.is_object()) return fail(where, "an object must be a JSON object");
    auto o = std::make_unique<SceneObject>();
    static const char* known[] = {"name",  "tag",      "layer", "active",     "survivesLoads", "position",
                                  "euler", "rotation", "scale", "components", "children"};
    for (auto& [k, v] : j.items()) {
      bool ok = false;
      for (auto* n : known) ok = ok || k == n;
      if (!ok) return fail(where.child(k), "unknown object key \"" + k + "\"");
      (void)v;
    }
    if (j.contains("name")) {
      if (!j["name"].is_string()) return fail(where.child("name"), "name must be a string");
      o->setName(j["name"].get<std::string>());
    }
    if (j.contains("tag")) {
      if (!j["tag"].is_string()) return fail(where.child("tag"), "tag must be a string");
      o->setTag(j["tag"].get<std::string>());
    }
    if (j.contains("layer")) {
      const json& l = j["layer"];
      if (l.is_number_integer() && l.get<int>() >= 0 && l.get<int>() < 32) {
        o->setLayer(l.get<int>());
      } else if (l.is_string() && layerByName(l.get<std::string>()) >= 0) {
        o->setLayer(layerByName(l.get<std::string>()));
      } else {
        return fail(where.child("layer"), "unknown layer " + dataExcerpt(l.dump()));
      }
    }
    if (j.contains("active")) {
      if (!j["active"].is_boolean()) return fail(where.child("active"), "active must be true or false");
      o->activeSelf_ = j["active"].get<bool>();
    }
    if (j.contains("survivesLoads")) {
      if (!j["survivesLoads"].is_boolean()) return fail(where.child("survivesLoads"), "must be true or false");
      o->setSurvivesLoads(j["survivesLoads"].get<bool>());
    }
    Vec3 v3;
    if (j.contains("position")) {
      if (!readVec3(j["position"], v3)) return fail(where.child("position"), "expected [x, y, z]");
      o->localPos_ = v3;
    }
    if (j.contains("euler")) {
      if (!readVec3(j["euler"], v3)) return fail(where.child("euler"), "expected [x, y, z] in degrees");
      o->localRot_ = Quat::euler(v3);
    }
    if (j.contains("rotation")) {
      const json& r = j["rotation"];
      if (!r.is_array() || r.size() != 4 || !allNumbers(r))
        return fail(where.child("rotation"), "expected [x, y, z, w]");
      o->localRot_ = Quat(r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>()).normalized();
    }
    if (j.contains("scale")) {
      if (!readVec3(j["scale"], v3)) return fail(where.child("scale"), "expected [x, y, z]");
      o->localScale_ = v3;
    }
    o->parent_ = parent;
    if (j.contains("components")) {
      const json& cs = j["components"];
      const DataPlace components = where.child("components");
      if (!cs.is_array()) return fail(where.child("components"), "components must be an array");
      for (size_t i = 0; i < cs.size(); ++i)
        if (!buildComponent(cs[i], components.item(i), *o)) return false;
    }
    if (j.contains("children")) {
      const json& ch = j["children"];
      const DataPlace children = where.child("children");
      if (!ch.is_array()) return fail(where.child("children"), "children must be an array");
      for (size_t i = 0; i < ch.size(); ++i) {
        std::unique_ptr<SceneObject> c;
        if (!buildObject(ch[i], children.item(i), o.get(), c)) return false;
        SceneObject::appendTo(o->children_, std::move(c));
      }
    }
    out = std::move(o);
    return true;
  }

  bool buildComponent(const json& j, const DataPlace& where, SceneObject& o) {
    if (!j.is_object()) return fail(where, "a component must be a JSON object");
    if (!j.contains("class") || !j["class"].is_string()) return fail(where.child("class"), "missing \"class\"");
    std::string cname = j["class"].get<std::string>();
    const ClassInfo* cls = classes().find(cname);
    if (!cls) return fail(where.child("class"), "unknown class \"" + cname + "\"");
    if (!cls->create) return fail(where.child("class"), "class \"" + cname + "\" cannot be created");
    auto c = cls->create();
    c->object_ = &o;
    c->class_ = cls;
    for (auto& [k, v] : j.items()) {
      if (k == "class") continue;
      const DataPlace at = where.child(k);
      if (k == "enabled") {
        if (!v.is_boolean()) return fail(at, "enabled must be true or false");
        c->enabledSelf_ = v.get<bool>();
        continue;
      }
      const FieldInfo* f = cls->field(k);
      if (!f) return fail(at, "class \"" + cname + "\" has no field \"" + k + "\"");
      if (f->isProperty()) {
        // Properties take leaf values only; they are set at once.
        Value val;
        if (!toValue(*f->type, v, val))
          return fail(at, "expected " + f->type->name + ", found " + dataExcerpt(v.dump()));
        std::string err;
        if (!f->write(c.get(), val, err)) return fail(at, err);
        continue;
      }
      if (!setField(*f->type, f->address(c.get()), v, at)) return false;
    }
    o.components_.push_back(std::move(c));
    return true;
  }

  bool setField(const TypeInfo& t, void* addr, const json& v, const DataPlace& at) {
    std::string err;
    switch (t.kind) {
      case Kind::List: {
        if (!v.is_array()) return fail(at, "expected an array for " + t.name);
        t.resize(addr, v.size());
        for (size_t i = 0; i < v.size(); ++i)
          if (!setField(*t.element, t.at(addr, i), v[i], at.item(i))) return false;
        return true;
      }
      case Kind::Record: {
        if (!v.is_object()) return fail(at, "expected an object for a record");
        for (auto& [k, x] : v.items()) {
          const FieldInfo* f = t.field(k);
          if (!f) return fail(at.child(k), "record has no field \"" + k + "\"");
          if (!setField(*f->type, f->address(addr), x, at.child(k))) return false;
        }
        return true;
      }
      case Kind::Object:
      case Kind::Component: {
        if (v.is_null()) return true;
        PendingRef r{addr, &t, "", "", at.str()};
        if (v.is_string()) {
          r.path = v.get<std::string>();
        } else if (t.kind == Kind::Component && v.is_object() && v.contains("path") && v["path"].is_string()) {
          r.path = v["path"].get<std::string>();
          if (v.contains("class")) {
            if (!v["class"].is_string()) return fail(at.child("class"), "class must be a string");
            r.className = v["class"].get<std::string>();
          }
        } else {
          return fail(at, "expected a path to an object in this file");
        }
        refs_.push_back(std::move(r));
        return true;
      }
      default: {
        Value val;
        if (!toValue(t, v, val)) return fail(at, "expected " + t.name + ", found " + dataExcerpt(v.dump()));
        if (!t.set(addr, val, err)) return fail(at, err);
        return true;
      }
    }
  }

  // A number that fits a float: converting a larger double to float is
  // undefined, so such values are refused as data errors.
  static bool isFloat(const json& x) {
    if (!x.is_number()) return false;
    const double d = x.get<double>();
    return std::isfinite(d) && std::fabs(d) <= std::numeric_limits<float>::max();
  }
  static bool allNumbers(const json& a) {
    for (auto& x : a)
      if (!isFloat(x)) return false;
    return true;
  }
  static bool readVec3(const json& a, Vec3& out) {
    if (!a.is_array() || a.size() != 3 || !allNumbers(a)) return false;
    out = {a[0].get<float>(), a[1].get<float>(), a[2].get<float>()};
    return true;
  }

  static bool toValue(const TypeInfo& t, const json& v, Value& out) {
    switch (t.kind) {
      case Kind::Bool:
        if (!v.is_boolean()) return false;
        out = Value(v.get<bool>());
        return true;
      case Kind::Int:
        if (!v.is_number_integer()) return false;
        if (v.get<int64_t>() < INT32_MIN || v.get<int64_t>() > INT32_MAX) return false;
        out = Value(static_cast<int32_t>(v.get<int64_t>()));
        return true;
      case Kind::Float:
        if (!isFloat(v)) return false;
        out = Value(v.get<float>());
        return true;
      case Kind::String:
        if (!v.is_string()) return false;
        out = Value(v.get<std::string>());
        return true;
      case Kind::Vec2:
        if (!v.is_array() || v.size() != 2 || !allNumbers(v)) return false;
        out = Value(Vec2(v[0].get<float>(), v[1].get<float>()));
        return true;
      case Kind::Vec3: {
        Vec3 x;
        if (!readVec3(v, x)) return false;
        out = Value(x);
        return true;
      }
      case Kind::Quat:
        if (!v.is_array() || !allNumbers(v)) return false;
        if (v.size() == 3) {
          out = Value(Quat::euler(v[0].get<float>(), v[1].get<float>(), v[2].get<float>()));
          return true;
        }
        if (v.size() != 4) return false;
        out = Value(Quat(v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v[3].get<float>()));
        return true;
      case Kind::Rgba:
        if (!v.is_array() || (v.size() != 3 && v.size() != 4) || !allNumbers(v)) return false;
        out = Value(
            Rgba(v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v.size() == 4 ? v[3].get<float>() : 1.0f));
        return true;
      case Kind::Asset:
        if (v.is_null()) {
          out = Value();
          return true;
        }
        if (!v.is_string()) return false;
        out = Value(v.get<std::string>());
        return true;
      case Kind::Enum:
        if (v.is_string()) {
          out = Value(v.get<std::string>());
          return true;
        }
        if (!v.is_number_integer()) return false;
        out = Value(v.get<int32_t>());
        return true;
      default:
        return false;
    }
  }

  SceneObject* resolvePath(const std::string& path) {
    if (isTemplate_) {
      if (roots.empty()) return nullptr;
      if (path.empty()) return roots[0].get();
      return roots[0]->find(path);
    }
    size_t slash = path.find('/');
    std::string first = path.substr(0, slash);
    for (auto& r : roots)
      if (r->name() == first) {
        if (slash == std::string::npos) return r.get();
        if (SceneObject* o = r->find(path.substr(slash + 1))) return o;
      }
    return nullptr;
  }

  bool resolveRefs() {
    for (auto& r : refs_) {
      SceneObject* o = resolvePath(r.path);
      if (!o) return fail(r.where, "no object at path \"" + r.path + "\" in this file");
      std::string err;
      if (r.type->kind == Kind::Object) {
        if (!r.type->set(r.address, Value(Ref<SceneObject>(o)), err)) return fail(r.where, err);
        continue;
      }
      const ClassInfo* want = r.type->targetClass();
      if (!r.className.empty()) {
        const ClassInfo* named = classes().find(r.className);
        if (!named) return fail(r.where, "unknown class \"" + r.className + "\"");
        if (!named->isA(*want)) return fail(r.where, "class \"" + r.className + "\" is not a " + want->name);
        want = named;
      }
      Component* c = o->getComponent(*want);
      if (!c) return fail(r.where, "object \"" + r.path + "\" has no " + want->name + " component");
      if (!r.type->set(r.address, Value(Ref<Component>(c)), err)) return fail(r.where, err);
    }
    return true;
  }

 private:
  std::string file_;
  bool isTemplate_;
  std::vector<PendingRef> refs_;
};

namespace {

bool parseJson(const std::string& text, const std::string& file, json& out, std::string& err) {
  if (err = checkDataNesting(text, file); !err.empty()) return false;
  try {
    out = json::parse(text);
    return true;
  } catch (const json::parse_error& e) {
    err = file + ":" + lineCol(text, e.byte > 0 ? e.byte - 1 : 0) + ": bad JSON: " + e.what();
    return false;
  } catch (const json::exception& e) {
    // A number too large for a double ("3e455") is reported without a byte
    // offset; the message quotes the number, so find it for the line.
    std::string what = e.what();
    size_t a = what.find('\''), b = a == std::string::npos ? a : what.find('\'', a + 1);
    size_t at = b == std::string::npos ? std::string::npos : text.find(what.substr(a + 1, b - a - 1));
    err = file + (at == std::string::npos ? "" : ":" + lineCol(text, at)) + ": bad JSON: " + what;
    return false;
  }
}

}  // namespace

std::string checkDataNesting(const std::string& text, const std::string& file) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxDataNesting)
        return file + ":" + lineCol(text, i) + ": data nested deeper than " + std::to_string(kMaxDataNesting) +
               " levels";
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return {};
}

std::string dataExcerpt(const std::string& text) {
  constexpr size_t kMax = 60;
  if (text.size() <= kMax) return text;
  return text.substr(0, kMax) + "... (" + std::to_string(text.size()) + " characters)";
}

int layerByName(const std::string& name) {
  for (int i = 0; i < 32; ++i)
    if (kLayerNames[i] && name == kLayerNames[i] && !name.empty()) return i;
  return -1;
}

std::string layerName(int layer) { return layer >= 0 && layer < 32 && kLayerNames[layer] ? kLayerNames[layer] : ""; }

int layerMask(const std::vector<std::string>& names) {
  int m = 0;
  for (auto& n : names)
    if (int l = layerByName(n); l >= 0) m |= 1 << l;
  return m;
}

BuiltScene SceneBuilder::buildScene(const std::string& file) {
  std::string text;
  if (!readFile(file, text)) return {{}, file + ": cannot read the file"};
  return buildSceneText(text, file);
}

BuiltScene SceneBuilder::buildSceneText(const std::string& text, const std::string& file) {
  BuiltScene out;
  json j;
  if (!parseJson(text, file, j, out.error)) return out;
  if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array()) {
    out.error = file + ": at /: a scene is {\"objects\": [...]}";
    return out;
  }
  SceneDataBuilder b(file, false);
  const json& objs = j["objects"];
  const DataPlace objects{nullptr, "objects"};
  for (size_t i = 0; i < objs.size(); ++i) {
    std::unique_ptr<SceneObject> o;
    if (!b.buildObject(objs[i], objects.item(i), nullptr, o)) break;
    b.roots.push_back(std::move(o));
  }
  if (b.error.empty()) b.resolveRefs();
  if (!b.error.empty()) {
    out.error = b.error;
    return out;  // the partly built objects die here, no hook has run
  }
  out.roots = std::move(b.roots);
  return out;
}

BuiltObject SceneBuilder::instantiate(const ObjectTemplate& t) {
  BuiltObject out;
  if (!t.data) {
    out.error = "template \"" + t.name + "\" has no data";
    return out;
  }
  SceneDataBuilder b(t.data->file, true);
  std::unique_ptr<SceneObject> o;
  if (b.buildObject(t.data->object, DataPlace{nullptr, "object"}, nullptr, o)) {
    b.roots.push_back(std::move(o));
    b.resolveRefs();
  }
  if (!b.error.empty()) {
    out.error = b.error;
    return out;
  }
  out.root = std::move(b.roots[0]);
  return out;
}

std::shared_ptr<const ObjectTemplate> SceneBuilder::loadTemplate(const std::string& name, const std::string& file,
                                                                 std::string& err) {
  std::string text;
  if (!readFile(file, text)) {
    err = file + ": cannot read the file";
    return nullptr;
  }
  json j;
  if (!parseJson(text, file, j, err)) return nullptr;
  if (!j.is_object() || !j.contains("object")) {
    err = file + ": at /: a template is {\"object\": {...}}";
    return nullptr;
  }
  auto data = std::make_shared<TemplateData>();
  data->object = j["object"];
  data->file = file;
  auto t = std::make_shared<ObjectTemplate>();
  t->name = name;
  t->data = data;
  // Build once to check it; a template that cannot be built is refused now
  // rather than at every spawn.
  BuiltObject check = instantiate(*t);
  if (!check.root) {
    err = check.error;
    return nullptr;
  }
  return t;
}

std::vector<std::string> SceneBuilder::readBuildList(const std::string& file, std::string& err) {
  std::string text;
  if (!readFile(file, text)) return {};  // no build list: scenes load by name only
  json j;
  if (!parseJson(text, file, j, err)) return {};
  if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array()) {
    err = file + ": at /scenes: expected {\"scenes\": [names...]}";
    return {};
  }
  std::vector<std::string> out;
  for (size_t i = 0; i < j["scenes"].size(); ++i) {
    const json& n = j["scenes"][i];
    if (!n.is_string()) {
      err = file + ": at /scenes/" + std::to_string(i) + ": expected a scene name";
      return {};
    }
    out.push_back(n.get<std::string>());
  }
  return out;
}

BuiltObject buildOffWorld(const ObjectTemplate& t) { return SceneBuilder::instantiate(t); }

}  // namespace eng
