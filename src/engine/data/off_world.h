#pragma once
// A template's object tree built without placing it in the world: for data a
// component reads from a template (settings sheets), never ticked or found.

#include <memory>
#include <string>

#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"

namespace eng {

struct BuiltObject {
  std::unique_ptr<SceneObject> root;
  std::string error;  // names the template and the place when `root` is null
};

BuiltObject buildOffWorld(const ObjectTemplate& t);

}  // namespace eng
