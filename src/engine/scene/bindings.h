#pragma once
// Bindings: scene data that names an operation to call, as text
// "Class operation [argument]", e.g. "GamePlay pauseFunction",
// "LevelSelection LevelFun 3", "UIManager ShowMenu \"GameOver\"". The
// argument is an int, a float, a quoted string (\" and \\ escape) or
// true/false. Buttons call theirs on a press, scene events at their start.

#include <string>

#include "engine/reflect/class_info.h"

namespace eng {

class SceneObject;

struct Binding {
  std::string text;
  const ClassInfo* cls = nullptr;
  const OperationInfo* op = nullptr;  // null: the binding cannot be called
  ValueList args;
};

// Parses and checks one binding against the class registry; false with `err`
// set when it cannot be called (unknown class or operation, wrong argument
// count or type, bad syntax).
bool parseBinding(const std::string& text, Binding& out, std::string& err);

// Calls a parsed binding on behalf of `owner`: the target is the first
// component of the class on `owner`, else the first one in the loaded scenes;
// static operations need none. False with `err` set when there is no target
// or the call is refused.
bool callBinding(const Binding& b, SceneObject& owner, std::string& err);

}  // namespace eng
