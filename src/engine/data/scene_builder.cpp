/*
 * Turns JSON text into trees of scene objects with their components, for whole scenes and for
 * templates. A file is read and parsed, then SceneDataBuilder walks the JSON depth first, creating
 * objects and setting fields, and puts references to other objects aside. Once the roots are in
 * place, a second pass resolves those references by path, since a target may stand later in the
 * file. The first error stops the build, and the result then carries a message and no objects. A
 * template keeps its parsed document, so each instantiation walks that tree again without reading
 * the disk.
 */
#include "engine/data/internal/scene_builder.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string_view>
#include <unordered_map>

#include "engine/reflect/class_info.h"

namespace eng {

// A template's text and its parsed tree, kept for every spawn.
class TemplateData {
 public:
  // Stored beside `doc` and filled before parsing, because the parser is handed a view of these
  // characters.
  std::string text;
  json::Document doc;
  // Points into `doc`, so it holds while that document is neither parsed again nor destroyed.
  // loadTemplate refuses a file that would leave it null.
  const json::Value* object = nullptr;
  std::string file;
};

// Reads the root's name from the parsed JSON without building anything. The template's own name
// stands in when there is no data or the root has no string "name".
std::string ObjectTemplate::rootName() const {
  if (!data) return name;
  const json::Value* n = data->object->find("name");
  return n && n->isString() ? std::string(n->str()) : name;
}

namespace {

// The index is the layer number. An empty string marks a slot without a name, and slots 17 to 31
// are null because the initializer stops at "Occluder", so lookups must cope with both.
const char* const kLayerNames[32] = {
    "Default",  "TransparentFX", "Ignore Raycast",    "",       "Water",  "UI",    "",
    "",         "EyeCamLayer",   "DestroyableObject", "Ground", "Player", "Enemy", "Vehicle",
    "Obstacle", "Pickup",        "Occluder"};

}  // namespace

// A reference read from the data but not yet set, waiting for resolveRefs.
struct PendingRef {
  // Points into the storage of a component built earlier, so that storage must not move or be
  // resized until the reference is resolved.
  void* address;
  const TypeInfo* type;
  std::string path;
  std::string className;    // for component references given with a class
  const json::Value* node;  // where it was given, for a message
};

namespace {
// A place in the data file, written out as its JSON path only when an error
// names it: a well-formed scene is built without making a path string for
// every object, component and field.
struct DataPlace {
  // Points at a place that lives in a caller's stack frame. A DataPlace must therefore not be
  // stored beyond the call that made it, which is why PendingRef keeps a JSON node instead.
  const DataPlace* up = nullptr;
  std::string_view key;  // an object key; unused for an array index
  size_t index = 0;
  bool isIndex = false;
  DataPlace child(std::string_view k) const { return {this, k, 0, false}; }
  DataPlace item(size_t i) const { return {this, {}, i, true}; }
  // Writes the outer places first by recursion: key "objects", then item 2, then key "name" gives
  // "/objects/2/name".
  std::string str() const {
    std::string s = up ? up->str() : std::string();
    s += '/';
    s += isIndex ? std::to_string(index) : std::string(key);
    return s;
  }
};
}  // namespace

// Serves one build of one document. The caller passes each root to buildObject, moves the result
// into `roots`, and then calls resolveRefs once, because paths are looked up through `roots`.
class SceneDataBuilder {
 public:
  // The document is held by reference and must outlive the builder: pending references and the
  // class cache point into it.
  SceneDataBuilder(std::string file, bool isTemplate, const json::Document& doc)
      : file_(std::move(file)), isTemplate_(isTemplate), doc_(doc) {}

  std::string error;
  std::vector<std::unique_ptr<SceneObject>> roots;

  // Keeps the first error and ignores later ones. It returns false so that a caller can report and
  // leave in one statement.
  bool fail(const std::string& where, const std::string& msg) {
    if (error.empty()) error = file_ + ": at " + (where.empty() ? "/" : where) + ": " + msg;
    return false;
  }
  // Skips writing out the path when an error is already held, as the message would be dropped
  // anyway.
  bool fail(const DataPlace& where, const std::string& msg) { return error.empty() ? fail(where.str(), msg) : false; }

  // Builds one object and, by recursion, its subtree. `out` is assigned at the very end, so on
  // failure it stays untouched and the half-built subtree is destroyed with the local owner `o`.
  bool buildObject(const json::Value& j, const DataPlace& where, SceneObject* parent,
                   std::unique_ptr<SceneObject>& out) {
    if (!j.isObject()) return fail(where, "an object must be a JSON object");
    enum Key {
      kName,
      kTag,
      kLayer,
      kActive,
      kSurvivesLoads,
      kPosition,
      kEuler,
      kRotation,
      kScale,
      kComponents,
      kChildren,
      kKeys
    };
    // The order must match enum Key, since the index found here is used as the slot in `at`. A new
    // key needs an entry in both.
    static constexpr std::string_view known[kKeys] = {"name",          "tag",        "layer",   "active",
                                                      "survivesLoads", "position",   "euler",   "rotation",
                                                      "scale",         "components", "children"};
    // Every key is checked before any is used, as the file names them (sorted).
    const json::Value* at[kKeys] = {};
    for (const json::Member& m : j.members()) {
      // Size and first character are compared before the whole text to reject most candidates
      // cheaply. An empty key matches no size in the table, so its first character is not read.
      int k = 0;
      while (k < kKeys && (known[k].size() != m.key.size() || known[k][0] != m.key[0] || known[k] != m.key)) ++k;
      if (k == kKeys) return fail(where.child(m.key), "unknown object key \"" + std::string(m.key) + "\"");
      at[k] = &m.value;
    }
    auto o = std::make_unique<SceneObject>();
    if (const json::Value* n = at[kName]) {
      if (!n->isString()) return fail(where.child("name"), "name must be a string");
      o->setName(std::string(n->str()));
    }
    if (const json::Value* t = at[kTag]) {
      if (!t->isString()) return fail(where.child("tag"), "tag must be a string");
      o->setTag(std::string(t->str()));
    }
    if (const json::Value* l = at[kLayer]) {
      // A layer is given as a number from 0 to 31 or by name: 4 and "Water" both give layer 4. A
      // number may pick a layer without a name, such as 20, while an unknown or empty name yields
      // -1 and is refused.
      int64_t layer = -1;
      if (l->wholeIn(0, 31, layer) || (l->isString() && (layer = layerByName(l->str())) >= 0))
        o->setLayer(static_cast<int>(layer));
      else
        return fail(where.child("layer"), "unknown layer " + dataExcerpt(l->dump()));
    }
    if (const json::Value* a = at[kActive]) {
      if (!a->isBool()) return fail(where.child("active"), "active must be true or false");
      o->activeSelf_ = a->boolean();
    }
    if (const json::Value* s = at[kSurvivesLoads]) {
      if (!s->isBool()) return fail(where.child("survivesLoads"), "must be true or false");
      o->setSurvivesLoads(s->boolean());
    }
    Vec3 v3;
    if (at[kPosition]) {
      if (!readVec3(*at[kPosition], v3)) return fail(where.child("position"), "expected [x, y, z]");
      o->localPos_ = v3;
    }
    if (at[kEuler]) {
      if (!readVec3(*at[kEuler], v3)) return fail(where.child("euler"), "expected [x, y, z] in degrees");
      o->localRot_ = Quat::euler(v3);
    }
    // Applied after "euler", so when both are given the quaternion wins.
    if (const json::Value* r = at[kRotation]) {
      if (!r->isArray() || r->size() != 4 || !allNumbers(*r))
        return fail(where.child("rotation"), "expected [x, y, z, w]");
      const json::Value& q = *r;
      // Scaled to unit length, so [0, 0, 0, 2] is stored as [0, 0, 0, 1].
      o->localRot_ = Quat(q[0].toFloat(), q[1].toFloat(), q[2].toFloat(), q[3].toFloat()).normalized();
    }
    if (at[kScale]) {
      if (!readVec3(*at[kScale], v3)) return fail(where.child("scale"), "expected [x, y, z]");
      o->localScale_ = v3;
    }
    // The parent is linked before components and children are built, so the chain upwards is
    // complete while they are filled in. The raw pointer stays good when ownership moves later,
    // because moving a unique_ptr leaves the object at its address.
    o->parent_ = parent;
    if (const json::Value* cs = at[kComponents]) {
      const DataPlace components = where.child("components");
      if (!cs->isArray()) return fail(components, "components must be an array");
      for (size_t i = 0; i < cs->size(); ++i)
        if (!buildComponent((*cs)[i], components.item(i), *o)) return false;
    }
    if (const json::Value* ch = at[kChildren]) {
      const DataPlace children = where.child("children");
      if (!ch->isArray()) return fail(children, "children must be an array");
      for (size_t i = 0; i < ch->size(); ++i) {
        std::unique_ptr<SceneObject> c;
        if (!buildObject((*ch)[i], children.item(i), o.get(), c)) return false;
        SceneObject::appendTo(o->children_, std::move(c));
      }
    }
    out = std::move(o);
    return true;
  }

  // Creates one component from its registered class and fills it from the remaining keys. Fields
  // the data leaves out keep what create() gave them.
  bool buildComponent(const json::Value& j, const DataPlace& where, SceneObject& o) {
    if (!j.isObject()) return fail(where, "a component must be a JSON object");
    const json::Value* cv = j.find("class");
    if (!cv || !cv->isString()) return fail(where.child("class"), "missing \"class\"");
    const std::string cname(cv->str());
    const ClassInfo* cls = findClass(cv->str(), cname);
    if (!cls) return fail(where.child("class"), "unknown class \"" + cname + "\"");
    if (!cls->create) return fail(where.child("class"), "class \"" + cname + "\" cannot be created");
    auto c = cls->create();
    // Owner and class are set before the loop, because writing a property may run the component's
    // own code.
    c->object_ = &o;
    c->class_ = cls;
    for (const json::Member& m : j.members()) {
      const std::string_view k = m.key;
      const json::Value& v = m.value;
      if (k == "class") continue;
      const DataPlace at = where.child(k);
      if (k == "enabled") {
        if (!v.isBool()) return fail(at, "enabled must be true or false");
        c->enabledSelf_ = v.boolean();
        continue;
      }
      // Looked up by name in the component's class; an unknown key is an error, so a misspelt
      // field does not pass unnoticed.
      const FieldInfo* f = cls->field(std::string(k));
      if (!f) return fail(at, "class \"" + cname + "\" has no field \"" + std::string(k) + "\"");
      // A property is written through its accessor and has no address to fill in later. Lists,
      // records and object references are therefore refused here: toValue returns false for those
      // kinds.
      if (f->isProperty()) {
        // Properties take leaf values only; they are set at once.
        Value val;
        if (!toValue(*f->type, v, val))
          return fail(at, "expected " + f->type->name + ", found " + dataExcerpt(v.dump()));
        std::string err;
        if (!f->write(c.get(), val, err)) return fail(at, err);
        continue;
      }
      // A plain field is written in place, which lets setField descend into lists and records and
      // remember addresses for references.
      if (!setField(*f->type, f->address(c.get()), v, at)) return false;
    }
    // Added after every key has been accepted. Moving the owner leaves the component where it is,
    // so addresses in `refs_` still hold.
    o.components_.push_back(std::move(c));
    return true;
  }

  // Writes a JSON value into memory of type `t`, recursing through lists and records. Leaves are
  // set at once, while references are queued with the address they belong to.
  bool setField(const TypeInfo& t, void* addr, const json::Value& v, const DataPlace& at) {
    std::string err;
    switch (t.kind) {
      case Kind::List: {
        if (!v.isArray()) return fail(at, "expected an array for " + t.name);
        // Sized in one step before any element is visited. Growing the list element by element
        // could move the storage and leave queued references with stale addresses.
        t.resize(addr, v.size());
        for (size_t i = 0; i < v.size(); ++i)
          if (!setField(*t.element, t.at(addr, i), v[i], at.item(i))) return false;
        return true;
      }
      case Kind::Record: {
        if (!v.isObject()) return fail(at, "expected an object for a record");
        // Walks the keys that are given, so record fields missing from the data keep their present
        // values.
        for (const json::Member& m : v.members()) {
          const FieldInfo* f = t.field(std::string(m.key));
          if (!f) return fail(at.child(m.key), "record has no field \"" + std::string(m.key) + "\"");
          if (!setField(*f->type, f->address(addr), m.value, at.child(m.key))) return false;
        }
        return true;
      }
      case Kind::Object:
      case Kind::Component: {
        // Null queues nothing and leaves the field as it was constructed.
        if (v.isNull()) return true;
        PendingRef r{addr, &t, "", "", &v};
        // A component reference may be a plain path or an object with "path" and an optional
        // "class" that narrows the search. An object reference takes the plain path form alone.
        const json::Value* path = t.kind == Kind::Component ? v.find("path") : nullptr;
        if (v.isString()) {
          r.path = v.str();
        } else if (path && path->isString()) {
          r.path = path->str();
          if (const json::Value* cls = v.find("class")) {
            if (!cls->isString()) return fail(at.child("class"), "class must be a string");
            r.className = cls->str();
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
  static bool isFloat(const json::Value& x) {
    if (!x.isNumber()) return false;
    const double d = x.toDouble();
    // The range is tested on the double, before any conversion: 1e39 is refused, while 0.1 passes
    // and is merely rounded.
    return std::isfinite(d) && std::fabs(d) <= std::numeric_limits<float>::max();
  }
  static bool allNumbers(const json::Value& a) {
    for (const json::Value& x : a.elements())
      if (!isFloat(x)) return false;
    return true;
  }
  // Takes exactly three numbers and leaves `out` unchanged on failure.
  static bool readVec3(const json::Value& a, Vec3& out) {
    if (!a.isArray() || a.size() != 3 || !allNumbers(a)) return false;
    out = {a[0].toFloat(), a[1].toFloat(), a[2].toFloat()};
    return true;
  }

  // Converts a leaf to a Value, checking its JSON shape against the kind. `out` is written on
  // success alone. Kinds without a leaf form fall to the default and fail.
  static bool toValue(const TypeInfo& t, const json::Value& v, Value& out) {
    int64_t whole = 0;
    switch (t.kind) {
      case Kind::Bool:
        if (!v.isBool()) return false;
        out = Value(v.boolean());
        return true;
      case Kind::Int:
        if (!v.wholeIn(INT32_MIN, INT32_MAX, whole)) return false;
        out = Value(static_cast<int32_t>(whole));
        return true;
      case Kind::Float:
        if (!isFloat(v)) return false;
        out = Value(v.toFloat());
        return true;
      case Kind::String:
        if (!v.isString()) return false;
        out = Value(std::string(v.str()));
        return true;
      case Kind::Vec2:
        if (!v.isArray() || v.size() != 2 || !allNumbers(v)) return false;
        out = Value(Vec2(v[0].toFloat(), v[1].toFloat()));
        return true;
      case Kind::Vec3: {
        Vec3 x;
        if (!readVec3(v, x)) return false;
        out = Value(x);
        return true;
      }
      case Kind::Quat:
        if (!v.isArray() || !allNumbers(v)) return false;
        // Three numbers are read as Euler angles, four as x, y, z, w.
        if (v.size() == 3) {
          out = Value(Quat::euler(v[0].toFloat(), v[1].toFloat(), v[2].toFloat()));
          return true;
        }
        if (v.size() != 4) return false;
        out = Value(Quat(v[0].toFloat(), v[1].toFloat(), v[2].toFloat(), v[3].toFloat()));
        return true;
      case Kind::Rgba:
        if (!v.isArray() || (v.size() != 3 && v.size() != 4) || !allNumbers(v)) return false;
        // Alpha defaults to 1 when three numbers are given.
        out = Value(Rgba(v[0].toFloat(), v[1].toFloat(), v[2].toFloat(), v.size() == 4 ? v[3].toFloat() : 1.0f));
        return true;
      case Kind::Asset:
        // Null is a legal asset value and becomes an empty Value, unlike a null for a string
        // field, which is refused.
        if (v.isNull()) {
          out = Value();
          return true;
        }
        if (!v.isString()) return false;
        out = Value(std::string(v.str()));
        return true;
      case Kind::Enum:
        // The name is passed on as text; whether the enum has it is left to the later set or
        // write, which reports through its error string.
        if (v.isString()) {
          out = Value(std::string(v.str()));
          return true;
        }
        // A number beyond int32 is no enum value (it is not cut down to one).
        if (!v.wholeIn(INT32_MIN, INT32_MAX, whole)) return false;
        out = Value(static_cast<int32_t>(whole));
        return true;
      default:
        return false;
    }
  }

  // Finds the target of a reference. Template paths start below the root, and an empty path means
  // the root itself. Scene paths begin with a root's name: "A/B/C" looks for "B/C" under root "A".
  SceneObject* resolvePath(const std::string& path) {
    if (isTemplate_) {
      if (roots.empty()) return nullptr;
      if (path.empty()) return roots[0].get();
      return roots[0]->find(path);
    }
    size_t slash = path.find('/');
    std::string first = path.substr(0, slash);
    // Roots may share a name. If the rest of the path is not under the first match, the next root
    // of that name is tried; a path without a slash takes the first match.
    for (auto& r : roots)
      if (r->name() == first) {
        if (slash == std::string::npos) return r.get();
        if (SceneObject* o = r->find(path.substr(slash + 1))) return o;
      }
    return nullptr;
  }

  // Second pass, run when every root is in `roots`. It stops at the first reference that cannot be
  // set.
  bool resolveRefs() {
    for (auto& r : refs_) {
      SceneObject* o = resolvePath(r.path);
      // The place of a reference is written out only when it is reported.
      const auto where = [&] { return doc_.pathOf(r.node); };
      if (!o) return fail(where(), "no object at path \"" + r.path + "\" in this file");
      std::string err;
      if (r.type->kind == Kind::Object) {
        if (!r.type->set(r.address, Value(Ref<SceneObject>(o)), err)) return fail(where(), err);
        continue;
      }
      // The field's declared class is the starting point. A class named in the data may replace it
      // if it is that class or derives from it, which picks a particular component when an object
      // has several that fit.
      const ClassInfo* want = r.type->targetClass();
      if (!r.className.empty()) {
        const ClassInfo* named = classes().find(r.className);
        if (!named) return fail(where(), "unknown class \"" + r.className + "\"");
        if (!named->isA(*want)) return fail(where(), "class \"" + r.className + "\" is not a " + want->name);
        want = named;
      }
      Component* c = o->getComponent(*want);
      if (!c) return fail(where(), "object \"" + r.path + "\" has no " + want->name + " component");
      if (!r.type->set(r.address, Value(Ref<Component>(c)), err)) return fail(where(), err);
    }
    return true;
  }

 private:
  // A scene names few classes many times: each is looked up in the registry once.
  const ClassInfo* findClass(std::string_view key, const std::string& name) {
    auto [it, added] = classCache_.try_emplace(key, nullptr);
    if (added) it->second = classes().find(name);
    return it->second;
  }

  std::string file_;
  bool isTemplate_;
  const json::Document& doc_;
  std::vector<PendingRef> refs_;
  std::unordered_map<std::string_view, const ClassInfo*> classCache_;
};

// Reads a whole file as bytes. An empty file succeeds with an empty `out`; after a failure the
// contents of `out` are not meaningful.
bool readDataFile(const std::string& file, std::string& out) {
  // Only a regular file has a size to trust: a folder opens as a stream too,
  // and its end is wherever the file system puts it (near 2^63 on some).
  std::error_code ec;
  // A path with an embedded NUL is refused because the system would take the name to end there and
  // open a different file.
  if (file.find('\0') != std::string::npos || !std::filesystem::is_regular_file(file, ec)) return false;
  // Opened at the end so that tellg gives the size, and in binary so that no line-end translation
  // makes the count differ from it.
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  if (!in) return false;
  const std::streamoff size = in.tellg();
  if (size < 0) return false;
  out.resize(static_cast<size_t>(size));
  in.seekg(0);
  // A short read counts as failure, for instance when the file shrinks after its size was taken.
  return size == 0 || in.read(out.data(), size).gcount() == size;
}

// On failure `err` names the file and the line and column of the error. The builder recurses along
// the nesting of the tree, so the limit passed here bounds its stack depth too.
bool parseDataText(std::string_view text, const std::string& file, json::Document& doc, std::string& err) {
  if (doc.parse(text, kMaxDataNesting)) return true;
  err = file + ":" + json::lineColumn(text, doc.errorOffset) + ": " + doc.error;
  return false;
}

// Keeps messages short: 60 characters pass unchanged, while 61 become the first 60 followed by
// "... (61 characters)".
std::string dataExcerpt(const std::string& text) {
  constexpr size_t kMax = 60;
  if (text.size() <= kMax) return text;
  return text.substr(0, kMax) + "... (" + std::to_string(text.size()) + " characters)";
}

// Returns -1 for an unknown name. An empty name is refused explicitly, since it would otherwise
// match the first unnamed slot, 3. The null test comes first because a null pointer cannot be
// compared as text.
int layerByName(std::string_view name) {
  for (int i = 0; i < 32; ++i)
    if (kLayerNames[i] && name == kLayerNames[i] && !name.empty()) return i;
  return -1;
}

// Gives an empty string for a number out of range and for a slot without a name; a null slot must
// not reach the std::string constructor.
std::string layerName(int layer) { return layer >= 0 && layer < 32 && kLayerNames[layer] ? kLayerNames[layer] : ""; }

// Unknown names add no bit and raise no error. {"Water", "UI"} gives 1<<4 | 1<<5 = 48, and
// repeating a name changes nothing.
int layerMask(const std::vector<std::string>& names) {
  int m = 0;
  for (auto& n : names)
    if (int l = layerByName(n); l >= 0) m |= 1 << l;
  return m;
}

BuiltScene SceneBuilder::buildScene(const std::string& file) {
  std::string text;
  if (!readDataFile(file, text)) return {{}, file + ": cannot read the file"};
  return buildSceneText(text, file);
}

// Builds a scene from text already in memory; `file` serves as the name in messages. An empty
// "objects" array is valid and gives a scene without roots.
BuiltScene SceneBuilder::buildSceneText(const std::string& text, const std::string& file) {
  BuiltScene out;
  json::Document doc;
  if (!parseDataText(text, file, doc, out.error)) return out;
  const json::Value* objs = doc.root().find("objects");
  if (!objs || !objs->isArray()) {
    out.error = file + ": at /: a scene is {\"objects\": [...]}";
    return out;
  }
  // Declared after `doc`, so it is destroyed first and its references into the document stay good
  // throughout.
  SceneDataBuilder b(file, false, doc);
  const DataPlace objects{nullptr, "objects"};
  for (size_t i = 0; i < objs->size(); ++i) {
    std::unique_ptr<SceneObject> o;
    if (!b.buildObject((*objs)[i], objects.item(i), nullptr, o)) break;
    b.roots.push_back(std::move(o));
  }
  // References are resolved when every root was built; after a break some targets could be absent,
  // and the first error is already held.
  if (b.error.empty()) b.resolveRefs();
  if (!b.error.empty()) {
    out.error = b.error;
    return out;  // the partly built objects die here, no hook has run
  }
  out.roots = std::move(b.roots);
  return out;
}

// Builds a fresh tree from the template's parsed document, which is read but not changed, so one
// template can serve many calls.
BuiltObject SceneBuilder::instantiate(const ObjectTemplate& t) {
  BuiltObject out;
  if (!t.data) {
    out.error = "template \"" + t.name + "\" has no data";
    return out;
  }
  SceneDataBuilder b(t.data->file, true, t.data->doc);
  std::unique_ptr<SceneObject> o;
  if (b.buildObject(*t.data->object, DataPlace{nullptr, "object"}, nullptr, o)) {
    // The root must be in `roots` before resolveRefs, because template paths are looked up from
    // roots[0].
    b.roots.push_back(std::move(o));
    b.resolveRefs();
  }
  if (!b.error.empty()) {
    out.error = b.error;
    return out;
  }
  // roots[0] exists here: each failing path in buildObject records an error, so no error means the
  // root was pushed.
  out.root = std::move(b.roots[0]);
  return out;
}

// Loads and checks a template. It returns null with `err` set when the file cannot be read, parsed
// or built.
std::shared_ptr<const ObjectTemplate> SceneBuilder::loadTemplate(const std::string& name, const std::string& file,
                                                                 std::string& err) {
  // Allocated first and then filled in place, so that `object` and the text handed to the parser
  // keep their addresses for as long as a template shares the data.
  auto data = std::make_shared<TemplateData>();
  if (!readDataFile(file, data->text)) {
    err = file + ": cannot read the file";
    return nullptr;
  }
  if (!parseDataText(data->text, file, data->doc, err)) return nullptr;
  data->object = data->doc.root().find("object");
  if (!data->object) {
    err = file + ": at /: a template is {\"object\": {...}}";
    return nullptr;
  }
  // Must be set before the trial build below, whose error messages start with it.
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

// Returns the scene names in file order. An unreadable file gives an empty list and leaves `err`
// alone, so a caller tells it from a malformed one by `err`.
std::vector<std::string> SceneBuilder::readBuildList(const std::string& file, std::string& err) {
  std::string text;
  if (!readDataFile(file, text)) return {};  // no build list: scenes load by name only
  json::Document doc;
  if (!parseDataText(text, file, doc, err)) return {};
  const json::Value* scenes = doc.root().find("scenes");
  if (!scenes || !scenes->isArray()) {
    err = file + ": at /scenes: expected {\"scenes\": [names...]}";
    return {};
  }
  std::vector<std::string> out;
  for (size_t i = 0; i < scenes->size(); ++i) {
    const json::Value& n = (*scenes)[i];
    if (!n.isString()) {
      err = file + ": at /scenes/" + std::to_string(i) + ": expected a scene name";
      // One bad entry discards the whole list, so names are not returned with gaps that would
      // shift later positions.
      return {};
    }
    out.emplace_back(n.str());
  }
  return out;
}

BuiltObject buildOffWorld(const ObjectTemplate& t) { return SceneBuilder::instantiate(t); }

}  // namespace eng
