/*
 * Turns a parsed reference into a Place: the value it has now and, where writing is supported, a
 * function that sets it. resolvePrefix picks a starting place from the head, then step walks the
 * remaining names and indexes, replacing the current place as it goes. A place backed by storage
 * keeps its address and type, so later steps reach into live data; other places carry just a
 * value. Setters for object members and component properties hold a Ref and look the target up
 * again when called, so one that has gone yields an error.
 */
#include "app/reference.h"

#include <limits>

#include "app/service_bridge.h"

namespace app {

using eng::ClassInfo;
using eng::Component;
using eng::FieldInfo;
using eng::Kind;
using eng::Ref;
using eng::SceneObject;
using eng::TypeInfo;
using eng::Value;

namespace {

// The component's own flag (the non-const `enabled` is the hook).
bool ownFlag(const Component& c) { return c.isEnabled(); }

// Writes the first `n` steps back in reference syntax: a name step "items" followed by index 2
// gives ".items[2]". An `n` beyond the end is cut to the steps there are.
std::string stepsText(const Reference& r, size_t n) {
  std::string s;
  for (size_t i = 0; i < n && i < r.steps.size(); ++i)
    s += r.steps[i].isIndex ? "[" + std::to_string(r.steps[i].index) + "]" : "." + r.steps[i].name;
  return s;
}

// Gives a place with no setter and no storage behind it, so it is read only unless the caller adds
// a `set` afterwards, as the time scale and audio volume do.
Place valuePlace(Value v) {
  Place p;
  p.value = std::move(v);
  return p;
}

// A stored value read out: records (and lists of them) as the list of their
// field values, which the type's own reader does not give.
Value readStored(void* addr, const TypeInfo* t) {
  // Recurses, so a record inside a record becomes a nested list. The field names are lost in the
  // value; step finds fields by name through the address instead.
  if (t->kind == Kind::Record) {
    eng::ValueList out;
    for (const FieldInfo& f : t->fields) out.push_back(readStored(f.address(addr), f.type));
    return Value(std::move(out));
  }
  // Only a list directly of records is unpacked here; other lists go to the type's own reader
  // below.
  if (t->kind == Kind::List && t->element->kind == Kind::Record) {
    eng::ValueList out;
    for (size_t i = 0, n = t->size(addr); i < n; ++i) out.push_back(readStored(t->at(addr, i), t->element));
    return Value(std::move(out));
  }
  return t->get ? t->get(addr) : Value();
}

// Keeps the raw address both for later steps and in the setter, so the place must be used before
// that storage moves or is destroyed. Nothing here can detect that, unlike the Ref held by a
// property's setter.
Place storagePlace(void* addr, const TypeInfo* t) {
  Place p;
  p.addr = addr;
  p.type = t;
  p.setType = t;
  p.value = readStored(addr, t);
  // The value is coerced to the stored type before the type's own `set` sees it. A type without
  // `set` leaves the place read only.
  if (t->set) p.set = [addr, t](const Value& v, std::string& err) { return t->set(addr, coerceTo(*t, v), err); };
  return p;
}

// A plain field is exposed as storage, so steps can go on into it. A property has only what its
// getter returned, without an address, so a list from it can be indexed but its elements cannot be
// set.
Place fieldPlace(Component& c, const FieldInfo& f) {
  if (!f.isProperty()) return storagePlace(f.address(static_cast<void*>(&c)), f.type);
  Place p;
  p.value = f.read(static_cast<void*>(&c));
  p.setType = f.type;
  if (f.setProperty) {
    Ref<Component> ref(&c);
    const FieldInfo* fp = &f;
    p.set = [ref, fp](const Value& v, std::string& err) {
      Component* o = ref.get();
      // The comma stores the message and then returns false; the same form is used for failures
      // throughout.
      if (!o) return err = "the component is gone", false;
      return fp->write(static_cast<void*>(o), coerceTo(*fp->type, v), err);
    };
  }
  return p;
}

// Reads through `get` at once but defers `set`, which runs only if the object still exists at the
// time of writing.
template <class Get, class Set>
Place objectPlace(SceneObject& o, Get get, Set set) {
  Place p;
  p.value = get(o);
  Ref<SceneObject> ref(&o);
  p.set = [ref, set](const Value& v, std::string& err) {
    SceneObject* x = ref.get();
    if (!x) return err = "the object is gone", false;
    return set(*x, v, err);
  };
  return p;
}

// Takes nothing but a real Vec3; no coercion is tried, unlike for `rotation`. On failure `out` is
// left alone, so the callers return before touching the object.
bool wantVec3(const Value& v, eng::Vec3& out, std::string& err) {
  if (auto p = v.as<eng::Vec3>()) return out = *p, true;
  err = "expected a vector (x, y, z), found " + v.typeName() + " " + describe(v);
  return false;
}

// Returns false only for a name it does not know, leaving `out` and any error to the caller, which
// may try other meanings of the name or report it.
bool objectMember(SceneObject& o, const std::string& m, Place& out) {
  using V = const Value&;
  using E = std::string&;
  if (m == "active") {
    // `active` has no setter because it is the hierarchy's combined state; `activeSelf` is the one
    // to write.
    out = valuePlace(Value(o.activeInHierarchy()));
  } else if (m == "activeSelf") {
    out = objectPlace(
        o, [](SceneObject& x) { return Value(x.activeSelf()); },
        [](SceneObject& x, V v, E err) {
          auto b = v.as<bool>();
          if (!b) return err = "expected true or false, found " + describe(v), false;
          x.setActive(*b);
          return true;
        });
  } else if (m == "name") {
    out = valuePlace(Value(o.name()));
  } else if (m == "tag") {
    out = valuePlace(Value(o.tag()));
  } else if (m == "layer") {
    out = objectPlace(
        o, [](SceneObject& x) { return Value(static_cast<int32_t>(x.layer())); },
        [](SceneObject& x, V v, E err) {
          int32_t l;
          // Checked before the call, so 32 or -1 is refused and the object keeps its layer.
          if (!v.toInt(l) || l < 0 || l > 31) return err = "a layer is 0..31, found " + describe(v), false;
          x.setLayer(l);
          return true;
        });
  } else if (m == "position" || m == "localPosition" || m == "euler" || m == "scale") {
    // Which one by number, not by the name: an `until` reads this every
    // frame, and a setter holding a string no longer fits the place's
    // function without a heap block.
    enum Which { Position, LocalPosition, Euler, Scale };
    const Which which = m == "position"        ? Position
                        : m == "localPosition" ? LocalPosition
                        : m == "euler"         ? Euler
                                               : Scale;
    auto get = [which](SceneObject& x) {
      if (which == Position) return Value(x.position());
      if (which == LocalPosition) return Value(x.localPosition());
      if (which == Euler) return Value(x.eulerAngles());
      return Value(x.localScale());
    };
    auto set = [which](SceneObject& x, V v, E err) {
      eng::Vec3 p;
      if (!wantVec3(v, p, err)) return false;
      if (which == Position)
        x.setPosition(p);
      else if (which == LocalPosition)
        x.setLocalPosition(p);
      else if (which == Euler)
        x.setEulerAngles(p);
      else
        x.setLocalScale(p);
      return true;
    };
    out = objectPlace(o, get, set);
  } else if (m == "rotation") {
    out = objectPlace(
        o, [](SceneObject& x) { return Value(x.rotation()); },
        [](SceneObject& x, V v, E err) {
          // Goes through coerceTo first, so a value that converts to a quaternion is accepted as
          // well as a quaternion itself.
          Value q = coerceTo(eng::typeOf<eng::Quat>(), v);
          auto p = q.as<eng::Quat>();
          if (!p) return err = "expected a quaternion (x, y, z, w), found " + describe(v), false;
          x.setRotation(*p);
          return true;
        });
  } else if (m == "parent") {
    // An object without a parent gives an empty Ref, which reads as none; a further step from it
    // fails with "of none".
    out = valuePlace(Value(Ref<SceneObject>(o.parent())));
  } else if (m == "childCount") {
    out = valuePlace(Value(static_cast<int32_t>(o.childCount())));
  } else {
    return false;
  }
  return true;
}

// The floats of a vector, quaternion or colour value, in x y z w order.
bool vecFloats(const Value& v, std::vector<float>& out) {
  if (auto p = v.as<eng::Vec2>()) return out = {p->x, p->y}, true;
  if (auto p = v.as<eng::Vec3>()) return out = {p->x, p->y, p->z}, true;
  if (auto p = v.as<eng::Quat>()) return out = {p->x, p->y, p->z, p->w}, true;
  if (auto p = v.as<eng::Rgba>()) return out = {p->r, p->g, p->b, p->a}, true;
  return false;
}

// Needs `v` to be one of the four types vecFloats knows and `k` to be below its number of floats;
// swizzle checks both before it makes a setter that calls this. For example Vec3 (1, 2, 3) with k
// = 1 and x = 9 gives (1, 9, 3).
Value withFloat(const Value& v, size_t k, float x) {
  std::vector<float> f;
  vecFloats(v, f);
  f[k] = x;
  if (v.is<eng::Vec2>()) return Value(eng::Vec2{f[0], f[1]});
  if (v.is<eng::Vec3>()) return Value(eng::Vec3{f[0], f[1], f[2]});
  if (v.is<eng::Quat>()) return Value(eng::Quat{f[0], f[1], f[2], f[3]});
  return Value(eng::Rgba{f[0], f[1], f[2], f[3]});
}

// `.x` and friends; setting one writes the whole vector back.
bool swizzle(Place& cur, const std::string& m, bool& handled, std::string& err) {
  std::vector<float> f;
  // Not being a vector is no error here: `handled` is false, the result is true, and step words
  // the failure. A false result means it is a vector without that component.
  handled = vecFloats(cur.value, f);
  if (!handled) return true;
  static const std::string xyzw = "xyzw", rgba = "rgba";
  size_t k = std::string::npos;
  if (m.size() == 1) {
    k = xyzw.find(m[0]);
    // Colours answer to both spellings, so .g and .y are both slot 1. On the other types .g stays
    // unfound and fails below.
    if (k == std::string::npos && cur.value.is<eng::Rgba>()) k = rgba.find(m[0]);
  }
  // The size check catches letters that are valid in general but too far for this type: .z is slot
  // 2, and a Vec2 has only slots 0 and 1.
  if (k == std::string::npos || k >= f.size()) return err = "a " + cur.value.typeName() + " has no ." + m, false;
  Place p;
  p.value = Value(f[k]);
  // The setter needs a settable parent, since one float is stored by writing the whole vector. The
  // other components are those seen when the reference was resolved, so resolve again before a
  // write if they may have changed since.
  if (cur.set) {
    auto parentSet = cur.set;
    Value whole = cur.value;
    p.set = [parentSet, whole, k](const Value& v, std::string& e) {
      float x;
      if (!v.toFloat(x)) return e = "expected a number, found " + describe(v), false;
      return parentSet(withFloat(whole, k, x), e);
    };
  }
  cur = std::move(p);
  return true;
}

// A named colour, float or texture offset of a material a field holds (read
// only: the material is a shared resource). "color" is the main colour.
bool materialProperty(const std::shared_ptr<const eng::Material>& mat, const std::string& name, Place& out,
                      std::string& err) {
  if (!mat) return err = "." + name + " of none (no material is set)", false;
  const std::string prop = name == "color" ? "_Color" : name;
  Place p;
  // The first table that has the name wins: colours, then floats, then texture offsets. A texture
  // with no stored offset is still a known property and reads as a default Vec2 instead of
  // failing.
  if (auto c = mat->colors.find(prop); c != mat->colors.end())
    p.value = Value(c->second);
  else if (auto f = mat->floats.find(prop); f != mat->floats.end())
    p.value = Value(f->second);
  else if (auto o = mat->textureOffsets.find(prop); o != mat->textureOffsets.end())
    p.value = Value(o->second);
  else if (mat->textures.count(prop))
    p.value = Value(eng::Vec2{});
  else
    return err = "the material " + mat->name + " has no property '" + name + "'", false;
  out = std::move(p);
  return true;
}

// Has three outcomes. An unknown class gives true with `handled` false, so the caller can try
// something else; a known class missing from the object gives false with a message; a component
// that is found is put in `out`.
bool toComponentOf(SceneObject& o, const std::string& cls, Place& out, bool& handled, std::string& err) {
  const ClassInfo* c = eng::classes().find(cls);
  handled = c != nullptr;
  if (!c) return true;
  Component* comp = o.getComponent(*c);
  if (!comp) return err = "object " + o.path() + " has no " + cls, false;
  out = valuePlace(Value(Ref<Component>(comp)));
  return true;
}

// A missing component as the last step reads as none when asked to; `i`
// moves past it then.
bool absentAsNone(Place& cur, size_t& i, size_t n, bool absentIsNone) {
  // Applies only when the missing component is the final step: with n = 2 it must be step 1. If
  // more steps follow, the error stands. After success `err` still holds the message from
  // toComponentOf, so callers must go by the result.
  if (!absentIsNone || i + 1 != n) return false;
  cur = valuePlace(Value(Ref<Component>()));
  ++i;
  return true;
}

// One `.name` or `[i]` step from `cur`; kind members may take more steps.
bool step(Place& cur, const Reference& ref, size_t& i, size_t n, bool absentIsNone, std::string& err) {
  // Tries the meanings of a step in a fixed order. On success it has replaced `cur` and moved `i`
  // past what it used: one step, or two for a keyed property.
  const Step& st = ref.steps[i];
  std::string where = ref.text.empty() ? stepsText(ref, i) : ref.text;
  auto fail = [&](const std::string& msg) { return err = msg, false; };

  if (st.isIndex) {
    // The address comes before the value because a stored list has both, and only the address
    // gives an element that can be set and stepped into.
    if (cur.addr && cur.type && cur.type->kind == Kind::List) {
      size_t size = cur.type->size(cur.addr);
      if (st.index < 0 || static_cast<size_t>(st.index) >= size)
        return fail("index " + std::to_string(st.index) + " is out of range (" + std::to_string(size) + " elements)");
      cur = storagePlace(cur.type->at(cur.addr, static_cast<size_t>(st.index)), cur.type->element);
      ++i;
      return true;
    }
    // A list that exists only as a value, such as one returned by a property. Its element is
    // copied out and is read only.
    if (auto l = cur.value.as<std::shared_ptr<eng::ValueList>>(); l && *l) {
      if (st.index < 0 || static_cast<size_t>(st.index) >= (*l)->size())
        return fail("index " + std::to_string(st.index) + " is out of range (" + std::to_string((*l)->size()) +
                    " elements)");
      cur = valuePlace((**l)[static_cast<size_t>(st.index)]);
      ++i;
      return true;
    }
    return fail("[" + std::to_string(st.index) + "] needs a list, found " + cur.value.typeName());
  }

  const std::string& m = st.name;
  // Must come before the list test below: readStored gives a record as a list of values, so a
  // field name would otherwise be refused as a member of a list.
  if (cur.addr && cur.type && cur.type->kind == Kind::Record) {
    const FieldInfo* f = cur.type->field(m);
    if (!f) return fail("the record has no field '" + m + "'");
    cur = storagePlace(f->address(cur.addr), f->type);
    ++i;
    return true;
  }
  // Both the kind and the asset kind are checked because the cast that follows is valid only for
  // storage holding a shared pointer to a material.
  if (cur.addr && cur.type && cur.type->kind == Kind::Asset && cur.type->assetKind == eng::Material::kAssetKind) {
    if (!materialProperty(*static_cast<const std::shared_ptr<const eng::Material>*>(cur.addr), m, cur, err))
      return false;
    ++i;
    return true;
  }
  if ((cur.addr && cur.type && cur.type->kind == Kind::List) || cur.value.is<std::shared_ptr<eng::ValueList>>()) {
    if (m != "count") return fail("a list has no ." + m + " (use [i] or .count)");
    auto l = cur.value.as<std::shared_ptr<eng::ValueList>>();
    // Stored lists are asked for their size directly; for a value list, a null pointer counts as
    // 0.
    size_t size = cur.addr ? cur.type->size(cur.addr) : (l && *l ? (*l)->size() : 0);
    cur = valuePlace(Value(static_cast<int32_t>(size)));
    ++i;
    return true;
  }
  if (auto cr = cur.value.as<Ref<Component>>()) {
    Component* c = cr->get();
    if (!c) return fail("." + m + " of none (the component is not set or was removed)");
    const ClassInfo& cls = c->classInfo();
    // On a component the name is tried as a keyed property, then a field, then `enabled`, then a
    // class on the same object, and last an object member. An earlier meaning hides a later one,
    // so a field called `enabled` wins over the component's flag.
    if (const eng::KeyedProperty* kp = cls.keyedProperty(m)) {
      // The key is the next step and must lie within the `n` steps being resolved. With i = 1 and
      // n = 3, steps 1 and 2 are used and `i` becomes 3.
      if (i + 1 >= n || ref.steps[i + 1].isIndex) return fail(kp->owner + "." + m + " needs 1 name(s) after it");
      // Copied, since the setter keeps the key and may be called after the reference is gone.
      const std::string key = ref.steps[i + 1].name;
      Place p;
      if (!kp->get(*c, key, p.value, err)) return false;
      if (kp->set) {
        Ref<Component> keep(c);
        p.set = [keep, kp, key](const Value& v, std::string& e) {
          Component* x = keep.get();
          if (!x) return e = "the component is gone", false;
          return kp->set(*x, key, v, e);
        };
      }
      cur = std::move(p);
      i += 2;
      return true;
    }
    if (const FieldInfo* f = cls.field(m)) {
      cur = fieldPlace(*c, *f);
      ++i;
      return true;
    }
    if (m == "enabled") {
      Ref<Component> keep(c);
      cur = valuePlace(Value(ownFlag(*c)));
      cur.set = [keep](const Value& v, std::string& e) {
        auto b = v.as<bool>();
        if (!b) return e = "expected true or false, found " + describe(v), false;
        if (!keep) return e = "the component is gone", false;
        keep->setEnabled(*b);
        return true;
      };
      ++i;
      return true;
    }
    bool handled = false;
    // A class name comes before the object's members here, and a known class with no component on
    // the object ends the search: the members are not tried.
    if (!toComponentOf(c->object(), m, cur, handled, err)) return absentAsNone(cur, i, n, absentIsNone);
    if (!handled && !objectMember(c->object(), m, cur)) return fail(cls.name + " has no field or member '" + m + "'");
    ++i;
    return true;
  }
  if (auto orf = cur.value.as<Ref<SceneObject>>()) {
    SceneObject* o = orf->get();
    if (!o) return fail("." + m + " of none (the object is not set or was removed)");
    // From an object the order is the reverse of that for a component: built-in members first,
    // then class names, so a class named like a member cannot hide it.
    if (objectMember(*o, m, cur)) {
      ++i;
      return true;
    }
    bool handled = false;
    if (!toComponentOf(*o, m, cur, handled, err)) return absentAsNone(cur, i, n, absentIsNone);
    if (!handled) return fail("an object has no member '" + m + "' and no class is named so");
    ++i;
    return true;
  }
  // Comes last, for values that are neither list, component nor object: vector and colour parts.
  // Whatever is left has no members.
  bool handled = false;
  if (!swizzle(cur, m, handled, err)) return false;
  if (handled) {
    ++i;
    return true;
  }
  (void)where;
  return fail("cannot take ." + m + " of " + cur.value.typeName() + " " + describe(cur.value));
}

}  // namespace

const ClassInfo* findClass(const std::string& name, std::string& err) {
  const ClassInfo* c = eng::classes().find(name);
  if (!c) err = "unknown class '" + name + "'";
  return c;
}

namespace {
// Follows `path` from `o` (which matched path[k - 1]) in scene order: the
// first active match, noting the first match of any kind in `first`.
SceneObject* firstActiveAlong(SceneObject& o, const std::vector<std::string>& path, size_t k, SceneObject*& first) {
  // The whole path has matched. An inactive match is remembered but returns null, so the search
  // goes on to later branches.
  if (k == path.size()) {
    if (!first) first = &o;
    return o.activeInHierarchy() ? &o : nullptr;
  }
  // Every child with the name is tried, not just the first. If the first "A" holds an inactive "B"
  // and a second "A" an active one, "A/B" finds the second.
  for (size_t c = 0; c < o.childCount(); ++c)
    if (SceneObject* ch = o.child(c); ch->name() == path[k])
      if (SceneObject* f = firstActiveAlong(*ch, path, k + 1, first)) return f;
  return nullptr;
}
}  // namespace

// Visits the matches in scene order and stops at the first active one (an
// `until` asks this every frame).
SceneObject* findObject(const std::vector<std::string>& path) {
  SceneObject* first = nullptr;
  // Also keeps the path[0] reads below in range.
  if (path.empty()) return nullptr;
  // A single name matches at any depth, whereas a longer path must start at a root: "Door" finds
  // any Door, "House/Door" only one directly under a root House.
  if (path.size() == 1) {
    SceneObject* active = nullptr;
    eng::engine().forEachObject([&](SceneObject& o) {
      // The walk cannot be broken off from the callback, so once an active match is known the
      // remaining calls return at once.
      if (active || o.name() != path[0]) return;
      if (!first) first = &o;
      if (o.activeInHierarchy()) active = &o;
    });
    // Falling back to an inactive match lets a reference read an object that is switched off, or
    // switch it on.
    return active ? active : first;
  }
  for (auto& r : eng::engine().roots())
    if (r->name() == path[0])
      if (SceneObject* f = firstActiveAlong(*r, path, 1, first)) return f;
  return first;
}

bool resolve(const Reference& ref, Place& out, std::string& err, bool absentIsNone) {
  return resolvePrefix(ref, ref.steps.size(), out, err, absentIsNone);
}

// Resolves the head and the first `n` steps; `n` must not exceed the number of steps, as step
// indexes them unchecked. `out` is written only on success.
bool resolvePrefix(const Reference& ref, size_t n, Place& out, std::string& err, bool absentIsNone) {
  eng::Engine& e = eng::engine();
  Place cur;
  size_t i = 0;
  switch (ref.head) {
    case Reference::Head::Scene:
      cur = valuePlace(ref.name == "name" ? Value(e.activeSceneName())
                                          : Value(static_cast<int32_t>(e.activeSceneIndex())));
      break;
    case Reference::Head::Time:
      if (ref.name == "scale") {
        cur = valuePlace(Value(e.time().timeScale()));
        cur.set = [](const Value& v, std::string& er) {
          float s;
          if (!v.toFloat(s)) return er = "expected a number, found " + describe(v), false;
          // Zero is allowed; a refused value leaves the current scale in place.
          if (s < 0) return er = "the time scale cannot be negative", false;
          eng::engine().time().setTimeScale(s);
          return true;
        };
      } else if (ref.name == "now") {
        cur = valuePlace(Value(e.time().time()));
      } else {
        uint64_t f = e.time().frameCount();
        // Clamped because values hold 32-bit integers: frame 3,000,000,000 reads as 2,147,483,647
        // and not as a negative number.
        cur = valuePlace(Value(static_cast<int32_t>(std::min<uint64_t>(f, std::numeric_limits<int32_t>::max()))));
      }
      break;
    case Reference::Head::Audio: {
      const AudioBridge& a = bridges().audio;
      // The reader and the setter are checked separately: without a reader the reference fails
      // here, while a missing setter is reported only when something is written.
      if (!a.volume) return err = "audio.volume: " + notInBuild("the audio service"), false;
      cur = valuePlace(Value(a.volume()));
      cur.set = [](const Value& v, std::string& er) {
        float x;
        if (!v.toFloat(x)) return er = "expected a number, found " + describe(v), false;
        if (!bridges().audio.setVolume) return er = "audio.volume cannot be set in this build", false;
        bridges().audio.setVolume(x);
        return true;
      };
      break;
    }
    case Reference::Head::Store: {
      eng::SaveStore& s = e.store();
      if (ref.storeString) {
        cur = valuePlace(Value(s.getString(ref.name)));
      } else {
        // Without an explicit string request the stored kind decides. Any key not held as a
        // string, including an absent one, goes to getInt.
        cur = valuePlace(s.holdsString(ref.name) ? Value(s.getString(ref.name)) : Value(s.getInt(ref.name)));
      }
      break;
    }
    case Reference::Head::Count: {
      int32_t count = 0;
      if (ref.name == "tag") {
        count = static_cast<int32_t>(e.findAllWithTag(ref.countWhat).size());
      } else if (ref.name == "name") {
        e.forEachObject([&](SceneObject& o) { count += o.name() == ref.countWhat && o.activeInHierarchy(); });
      } else {
        // An unknown class is an error and not a count of 0, so a misspelt name cannot pass as
        // "none". The count uses the same query as the class head below: 3 means picks #0 to #2
        // exist.
        const ClassInfo* c = findClass(ref.countWhat, err);
        if (!c) return false;
        count = static_cast<int32_t>(e.findComponents(*c, true).size());
      }
      cur = valuePlace(Value(count));
      break;
    }
    case Reference::Head::Tagged: {
      SceneObject* o = e.findWithTag(ref.name);
      // None is given only when the object itself is what is asked about. With steps still to
      // take, its absence is an error.
      if (!o && absentIsNone && n == 0) {
        cur = valuePlace(Value(Ref<SceneObject>()));
        break;
      }
      if (!o) return err = "no active object is tagged " + quoted(ref.name), false;
      cur = valuePlace(Value(Ref<SceneObject>(o)));
      break;
    }
    case Reference::Head::Object: {
      SceneObject* o = findObject(ref.path);
      if (!o && absentIsNone && n == 0) {
        cur = valuePlace(Value(Ref<SceneObject>()));
        break;
      }
      if (!o) {
        std::string p;
        for (auto& x : ref.path) p += (p.empty() ? "" : "/") + x;
        return err = "no object " + quoted(p) + " in the loaded scenes", false;
      }
      cur = valuePlace(Value(Ref<SceneObject>(o)));
      break;
    }
    case Reference::Head::Class: {
      const ClassInfo* cls = findClass(ref.name, err);
      if (!cls) return false;
      // A static field needs no component, so it is looked up before any instance is searched for.
      // This applies only without an explicit pick, and an instance field of the same name takes
      // precedence.
      if (n > 0 && !ref.steps[0].isIndex && ref.pick == Reference::Pick::First && !cls->field(ref.steps[0].name)) {
        if (const FieldInfo* sf = cls->staticField(ref.steps[0].name)) {
          cur = storagePlace(sf->address(nullptr), sf->type);
          // The static field's name was step 0, so the walk starts after it.
          i = 1;
          break;
        }
      }
      std::vector<Component*> all = e.findComponents(*cls, true);
      Component* c = nullptr;
      // Only asking whether there is one: an absent one is none.
      const bool askingIfSet = absentIsNone && n == 0;
      if (ref.pick == Reference::Pick::First) {
        if (all.empty()) {
          // With no component loaded, a first name that is neither a field nor a static is
          // reported as such, which tells a misspelling from a missing component.
          if (n > 0 && !ref.steps[0].isIndex && !cls->field(ref.steps[0].name) && !cls->staticField(ref.steps[0].name))
            return err = cls->name + " has no field or static '" + ref.steps[0].name + "'", false;
          if (!askingIfSet) return err = "no " + cls->name + " in the loaded scenes", false;
        } else {
          c = all.front();
        }
      } else if (ref.pick == Reference::Pick::ByName) {
        // Either the object's plain name or its full path may match, and the first hit in query
        // order is taken.
        for (Component* x : all)
          if (x->object().name() == ref.pickName || x->object().path() == ref.pickName) {
            c = x;
            break;
          }
        if (!c && !askingIfSet) return err = "no " + cls->name + " on an object named " + quoted(ref.pickName), false;
      } else {
        // Picks count from 0 and must not be negative: with 3 components, #2 is the last and #3
        // fails.
        if (ref.pickIndex < static_cast<long long>(all.size()))
          c = all[static_cast<size_t>(ref.pickIndex)];
        else if (!askingIfSet)
          return err = cls->name + "#" + std::to_string(ref.pickIndex) + ": only " + std::to_string(all.size()) + " " +
                       cls->name + " component(s) loaded",
                 false;
      }
      // `c` is still null here only when asking whether there is one, and the empty Ref then reads
      // as none.
      cur = valuePlace(Value(Ref<Component>(c)));
      break;
    }
  }
  // Ends because each successful step moves `i` forward, and a failed one returns before `out` is
  // changed.
  while (i < n)
    if (!step(cur, ref, i, n, absentIsNone, err)) return false;
  out = std::move(cur);
  return true;
}

}  // namespace app
