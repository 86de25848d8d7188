#pragma once
// Named resources of the app: object templates (data/resources/NAME.json, a
// folder such as "Prefab" holds several), and the assets listed in
// data/resources/assets.json (clips, textures, meshes, materials). Loaded on
// first use; a missing or broken resource is logged with its file and place
// and answers null.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/rgba.h"
#include "engine/math/vec2.h"
#include "engine/reflect/type_info.h"

namespace eng {

class TemplateData;  // the stored tree (private to the data loader)

// A stored object tree with components and field values.
class ObjectTemplate {
 public:
  static constexpr const char* kAssetKind = "template";
  std::string name;  // resource name, e.g. "Prefab/Car1" or "UI"
  std::shared_ptr<const TemplateData> data;
  std::string rootName() const;
};

struct AudioClip {
  static constexpr const char* kAssetKind = "clip";
  std::string name;
  float length = 0;  // seconds
};

struct Texture {
  static constexpr const char* kAssetKind = "texture";
  std::string name;
  int width = 0, height = 0;
};

struct Mesh {
  static constexpr const char* kAssetKind = "mesh";
  std::string name;
};

// A material's named properties. Renderers hold their own copy.
struct Material {
  static constexpr const char* kAssetKind = "material";
  std::string name;
  std::string shader;
  std::map<std::string, Rgba> colors;
  std::map<std::string, float> floats;
  std::map<std::string, std::string> textures;
  std::map<std::string, Vec2> textureOffsets;
};

class Resources {
 public:
  // Folder holding templates and assets.json; defaults to the build's data/resources.
  void setRoot(std::string dir);
  const std::string& root() const { return root_; }

  std::shared_ptr<const ObjectTemplate> getTemplate(const std::string& name);
  // Every template in a folder ("Prefab"), in file name order.
  std::vector<std::shared_ptr<const ObjectTemplate>> templatesIn(const std::string& folder);
  std::shared_ptr<const AudioClip> clip(const std::string& name);
  std::shared_ptr<const Texture> texture(const std::string& name);
  std::shared_ptr<const Mesh> mesh(const std::string& name);
  std::shared_ptr<const Material> material(const std::string& name);

  // Assets made by code or tests; they shadow assets.json entries.
  void add(std::shared_ptr<const AudioClip> c) { clips_[c->name] = std::move(c); }
  void add(std::shared_ptr<const Texture> t) { textures_[t->name] = std::move(t); }
  void add(std::shared_ptr<const Mesh> m) { meshes_[m->name] = std::move(m); }
  void add(std::shared_ptr<const Material> m) { materials_[m->name] = std::move(m); }
  void add(std::shared_ptr<const ObjectTemplate> t) { templates_[t->name] = std::move(t); }

  // Generic lookup by kind name, for reflection.
  bool exists(const std::string& kind, const std::string& name);
  // Drops everything loaded (the app restarts).
  void clear();

 private:
  void loadManifest();
  std::string root_;
  bool manifestLoaded_ = false;
  std::map<std::string, std::shared_ptr<const ObjectTemplate>> templates_;
  std::map<std::string, std::shared_ptr<const AudioClip>> clips_;
  std::map<std::string, std::shared_ptr<const Texture>> textures_;
  std::map<std::string, std::shared_ptr<const Mesh>> meshes_;
  std::map<std::string, std::shared_ptr<const Material>> materials_;
};

// The current runtime's resources (engine/runtime.h).
Resources& resources();

namespace detail {
template <class A>
std::shared_ptr<const A> findAsset(const std::string& name) {
  if constexpr (std::is_same_v<A, ObjectTemplate>)
    return resources().getTemplate(name);
  else if constexpr (std::is_same_v<A, AudioClip>)
    return resources().clip(name);
  else if constexpr (std::is_same_v<A, Texture>)
    return resources().texture(name);
  else if constexpr (std::is_same_v<A, Mesh>)
    return resources().mesh(name);
  else
    return resources().material(name);
}
}  // namespace detail

template <class A>
  requires requires { A::kAssetKind; }
TypeInfo Reflect<std::shared_ptr<const A>>::make() {
  TypeInfo t;
  t.kind = Kind::Asset;
  t.assetKind = A::kAssetKind;
  t.name = A::kAssetKind;
  t.get = [](const void* p) {
    auto& a = *static_cast<const std::shared_ptr<const A>*>(p);
    return a ? Value(a->name) : Value();
  };
  t.set = [](void* p, const Value& v, std::string& err) {
    auto& a = *static_cast<std::shared_ptr<const A>*>(p);
    if (v.isNone()) {
      a.reset();
      return true;
    }
    auto s = v.as<std::string>();
    if (!s) {
      err = detail::wrongType("resource name", v);
      return false;
    }
    auto found = detail::findAsset<A>(*s);
    if (!found) {
      err = std::string("no ") + A::kAssetKind + " named \"" + *s + "\"";
      return false;
    }
    a = found;
    return true;
  };
  return t;
}

}  // namespace eng
