#pragma once
// Resolving references of the scenario language (parsed by
// reference_syntax.h) against the current engine: values are read at once,
// and a `Place` is only valid until the world changes (the next command).
// Members that take a name (`Renderer.material.color`, `Animator.trigger.X`)
// are the classes' keyed properties.

#include <functional>
#include <string>
#include <vector>

#include "app/reference_syntax.h"
#include "engine/engine.h"

namespace app {

// What a reference names, read now.
struct Place {
  eng::Value value;
  // Storage inside a component, a record or a static; null for values
  // computed on the spot (members, properties, the store...).
  void* addr = nullptr;
  const eng::TypeInfo* type = nullptr;
  // Writes a new value; null when the place is read-only.
  std::function<bool(const eng::Value&, std::string& err)> set;
  // What a written value must fit (coercion of tuples); may be null.
  const eng::TypeInfo* setType = nullptr;
};

// With `absentIsNone`, a reference that ends on an object or component that
// is not there (never loaded, removed, not on that object) reads as none
// instead of failing: what `expect REF == none` asks about.
bool resolve(const Reference& ref, Place& out, std::string& err, bool absentIsNone = false);
// Resolves all steps but the last (for `call` and kinds that take a name).
bool resolvePrefix(const Reference& ref, size_t stepCount, Place& out, std::string& err, bool absentIsNone = false);

// A component class by name; `err` names it when unknown.
const eng::ClassInfo* findClass(const std::string& name, std::string& err);
// Objects in scene order (depth first, inactive included) whose name or
// root path matches; the active ones first.
eng::SceneObject* findObject(const std::vector<std::string>& path);

}  // namespace app
