#include "engine/resources/resources.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/data/internal/scene_builder.h"

namespace eng {

namespace fs = std::filesystem;
using nlohmann::json;


void Resources::setRoot(std::string dir) {
  clear();
  root_ = std::move(dir);
}

void Resources::clear() {
  manifestLoaded_ = false;
  templates_.clear();
  clips_.clear();
  textures_.clear();
  meshes_.clear();
  materials_.clear();
}

namespace {
// A float from the manifest; a value that is not a number or does not fit a
// float is an error of that entry (converting it would be undefined).
float num(const json& x) {
  if (!x.is_number() || !std::isfinite(x.get<double>()) || std::fabs(x.get<double>()) > 3.4e38)
    throw json::type_error::create(302, "expected a number that fits a float, found " + dataExcerpt(x.dump()), &x);
  return static_cast<float>(x.get<double>());
}

// A size in pixels from the manifest: a whole number from 0 up that fits an
// int (a larger or fractional number would convert wrongly, or undefinedly).
int pixels(const json& x) {
  // (An unsigned number beyond int64 reads as negative here: refused too.)
  if (!x.is_number_integer() || x.get<int64_t>() < 0 || x.get<int64_t>() > INT32_MAX)
    throw json::type_error::create(302, "expected a whole number of pixels, found " + dataExcerpt(x.dump()), &x);
  return static_cast<int>(x.get<int64_t>());
}

// Resource names are looked up below the resource root only.
bool safeName(const std::string& n) {
  return !n.empty() && n.find("..") == std::string::npos && n.front() != '/' && n.find('\\') == std::string::npos;
}
}  // namespace

std::shared_ptr<const ObjectTemplate> Resources::getTemplate(const std::string& name) {
  if (auto it = templates_.find(name); it != templates_.end()) return it->second;
  if (root_.empty()) root_ = std::string(GAME_DATA_DIR) + "/resources";
  if (!safeName(name)) return nullptr;
  std::string file = root_ + "/" + name + ".json";
  if (!fs::exists(file)) return nullptr;
  std::string err;
  auto t = SceneBuilder::loadTemplate(name, file, err);
  if (!t) {
    logError(err);
    return nullptr;
  }
  templates_[name] = t;
  return t;
}

std::vector<std::shared_ptr<const ObjectTemplate>> Resources::templatesIn(const std::string& folder) {
  if (root_.empty()) root_ = std::string(GAME_DATA_DIR) + "/resources";
  std::vector<std::shared_ptr<const ObjectTemplate>> out;
  if (!safeName(folder)) return out;
  fs::path dir = fs::path(root_) / folder;
  std::vector<std::string> names;
  std::error_code ec;
  if (fs::is_directory(dir, ec))
    for (auto& e : fs::directory_iterator(dir, ec))
      if (e.path().extension() == ".json") names.push_back(e.path().stem().string());
  // Templates added by code under this folder count too.
  for (auto& [n, t] : templates_)
    if (n.rfind(folder + "/", 0) == 0) {
      std::string stem = n.substr(folder.size() + 1);
      if (std::find(names.begin(), names.end(), stem) == names.end()) names.push_back(stem);
    }
  std::sort(names.begin(), names.end());
  for (auto& n : names)
    if (auto t = getTemplate(folder + "/" + n)) out.push_back(t);
  return out;
}

void Resources::loadManifest() {
  if (manifestLoaded_) return;
  manifestLoaded_ = true;
  if (root_.empty()) root_ = std::string(GAME_DATA_DIR) + "/resources";
  std::string file = root_ + "/assets.json";
  std::ifstream in(file);
  if (!in) return;
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  if (std::string deep = checkDataNesting(text, file); !deep.empty()) {
    logError(deep);
    return;
  }
  json j;
  try {
    j = json::parse(text);
  } catch (const json::exception& e) {
    logError(file + ": bad JSON: " + e.what());
    return;
  }
  auto section = [&](const char* key, auto&& each) {
    if (!j.contains(key)) return;
    if (!j[key].is_object()) {
      logError(file + ": at /" + key + ": expected an object of named entries");
      return;
    }
    for (auto& [name, v] : j[key].items()) {
      if (!v.is_object()) {
        logError(file + ": at /" + key + "/" + name + ": expected an object");
        continue;
      }
      try {
        each(name, v);
      } catch (const json::exception& e) {
        logError(file + ": at /" + key + "/" + name + ": " + e.what());
      }
    }
  };
  section("clips", [&](const std::string& n, const json& v) {
    if (clips_.count(n)) return;
    auto c = std::make_shared<AudioClip>();
    c->name = n;
    c->length = v.contains("length") ? num(v["length"]) : 0.0f;
    clips_[n] = c;
  });
  section("textures", [&](const std::string& n, const json& v) {
    if (textures_.count(n)) return;
    auto t = std::make_shared<Texture>();
    t->name = n;
    t->width = v.contains("width") ? pixels(v["width"]) : 0;
    t->height = v.contains("height") ? pixels(v["height"]) : 0;
    textures_[n] = t;
  });
  section("meshes", [&](const std::string& n, const json&) {
    if (meshes_.count(n)) return;
    auto m = std::make_shared<Mesh>();
    m->name = n;
    meshes_[n] = m;
  });
  section("materials", [&](const std::string& n, const json& v) {
    if (materials_.count(n)) return;
    auto m = std::make_shared<Material>();
    m->name = n;
    m->shader = v.value("shader", "Standard");
    if (v.contains("colors"))
      for (auto& [k, c] : v["colors"].items()) {
        if (!c.is_array() || c.size() < 3) throw json::type_error::create(302, "colour " + k + " must be [r,g,b(,a)]", &c);
        m->colors[k] = Rgba(num(c[0]), num(c[1]), num(c[2]), c.size() > 3 ? num(c[3]) : 1.0f);
      }
    if (v.contains("floats"))
      for (auto& [k, f] : v["floats"].items()) m->floats[k] = num(f);
    if (v.contains("textures"))
      for (auto& [k, t] : v["textures"].items()) m->textures[k] = t.get<std::string>();
    materials_[n] = m;
  });
}

std::shared_ptr<const AudioClip> Resources::clip(const std::string& name) {
  loadManifest();
  auto it = clips_.find(name);
  return it == clips_.end() ? nullptr : it->second;
}
std::shared_ptr<const Texture> Resources::texture(const std::string& name) {
  loadManifest();
  auto it = textures_.find(name);
  return it == textures_.end() ? nullptr : it->second;
}
std::shared_ptr<const Mesh> Resources::mesh(const std::string& name) {
  loadManifest();
  auto it = meshes_.find(name);
  return it == meshes_.end() ? nullptr : it->second;
}
std::shared_ptr<const Material> Resources::material(const std::string& name) {
  loadManifest();
  auto it = materials_.find(name);
  return it == materials_.end() ? nullptr : it->second;
}

bool Resources::exists(const std::string& kind, const std::string& name) {
  if (kind == "template") return getTemplate(name) != nullptr;
  if (kind == "clip") return clip(name) != nullptr;
  if (kind == "texture") return texture(name) != nullptr;
  if (kind == "mesh") return mesh(name) != nullptr;
  if (kind == "material") return material(name) != nullptr;
  return false;
}

}  // namespace eng
