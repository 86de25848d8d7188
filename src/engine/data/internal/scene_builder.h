#pragma once
// Builds object trees from JSON scene and template data. Engine-internal:
// game code reaches it through engine/data/layers.h and
// engine/data/off_world.h.
#ifndef GAME_ENGINE_INTERNAL
#error "engine-internal header: game code includes the public headers of this folder"
#endif
//
// Scene file: {"objects": [OBJECT...]}. Template file: {"object": OBJECT}.
// OBJECT: {"name": "...", "tag": "...", "layer": "EyeCamLayer" | 8,
//          "active": true, "survivesLoads": false,
//          "position": [x,y,z], "euler": [x,y,z] | "rotation": [x,y,z,w],
//          "scale": [x,y,z],
//          "components": [{"class": "GamePlay", "enabled": true, FIELD: VALUE...}],
//          "children": [OBJECT...]}
// Field values follow the field's type: numbers, strings, booleans, arrays of
// 2/3/4 numbers for vectors, quaternions and colours, arrays for lists,
// objects for records; object references are paths from a root of the same
// file ("Canvas/Timer") or, in a template, from the template's root ("" is
// the root itself); a component reference is a path (the first component of
// the field's class there) or {"path": P, "class": C}; resources by name.
// Any error stops the build with the file and the JSON path of the fault, and
// nothing is added to the world.

#include <memory>
#include <string>
#include <vector>

#include "engine/data/internal/json.h"
#include "engine/data/layers.h"
#include "engine/data/off_world.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"

namespace eng {

struct BuiltScene {
  std::vector<std::unique_ptr<SceneObject>> roots;
  std::string error;  // empty on success
};

// Data files nest arrays and objects at most this deep (an object of a scene
// tree takes two levels: the object and its "children" array). Reading stops
// where a file goes deeper, so no file can exhaust the stack or the memory
// while it is built or reported.
inline constexpr int kMaxDataNesting = 256;
// Reads a whole file; false when it cannot be opened or read.
bool readDataFile(const std::string& file, std::string& out);
// Parses a data file's text into `doc` (the text must outlive it); false with
// `err` naming the file, the line and the column of the fault otherwise.
bool parseDataText(std::string_view text, const std::string& file, json::Document& doc, std::string& err);
// A value quoted in a data error: at most a short excerpt of it.
std::string dataExcerpt(const std::string& text);

class SceneBuilder {
 public:
  static BuiltScene buildScene(const std::string& file);
  // Builds from JSON text (`file` names it in messages).
  static BuiltScene buildSceneText(const std::string& text, const std::string& file);
  static BuiltObject instantiate(const ObjectTemplate& t);
  // Parses and checks a template file.
  static std::shared_ptr<const ObjectTemplate> loadTemplate(const std::string& name, const std::string& file,
                                                            std::string& err);
  static std::vector<std::string> readBuildList(const std::string& file, std::string& err);
};

}  // namespace eng
