/*
 * Finds named resources and keeps them in one map per kind. Templates are loaded one file at a
 * time when asked for, while clips, textures, meshes and materials come together from a single
 * manifest, read at the first lookup of any of them. Entries already in a map win over the
 * manifest, which is how assets added by code before that read stay in place. Clearing empties the
 * maps and lets the manifest be read again.
 */
#include "engine/resources/resources.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <filesystem>

#include "engine/core/log.h"
#include "engine/data/internal/scene_builder.h"

namespace eng {

namespace fs = std::filesystem;

void Resources::setRoot(std::string dir) {
  // Cached entries belong to the old folder, so they go first. Assets added by code go with them,
  // so add those after setting the root. An empty `dir` selects the default folder at the next
  // load.
  clear();
  root_ = std::move(dir);
}

void Resources::clear() {
  // Without this reset the emptied maps would stay empty, since loadManifest returns at once when
  // the flag is set. The root is kept, and resources still held through a shared_ptr elsewhere
  // live on.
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
bool num(const json::Value& x, float& out, std::string& err) {
  // The limit lies just under the largest float, about 3.4028e38, so 1e39 is refused although it
  // is a finite double.
  if (!x.isNumber() || !std::isfinite(x.toDouble()) || std::fabs(x.toDouble()) > 3.4e38) {
    err = "expected a number that fits a float, found " + dataExcerpt(x.dump());
    return false;
  }
  out = static_cast<float>(x.toDouble());
  return true;
}

// A size in pixels from the manifest: a whole number from 0 up that fits an
// int (a larger or fractional number would convert wrongly, or undefinedly).
bool pixels(const json::Value& x, int& out, std::string& err) {
  int64_t n = 0;
  if (!x.wholeIn(0, INT32_MAX, n)) {
    err = "expected a whole number of pixels, found " + dataExcerpt(x.dump());
    return false;
  }
  out = static_cast<int>(n);
  return true;
}

// Resource names are looked up below the resource root only.
bool safeName(const std::string& n) {
  // A slash inside the name is allowed, as in "Prefab/Car1". Any ".." is refused wherever it
  // stands, so "a..b" fails too.
  return !n.empty() && n.find("..") == std::string::npos && n.front() != '/' && n.find('\\') == std::string::npos;
}
}  // namespace

std::shared_ptr<const ObjectTemplate> Resources::getTemplate(const std::string& name) {
  // The cache is asked before the name is checked or the disk is touched, so a template added by
  // code needs no file and hides one of the same name.
  if (auto it = templates_.find(name); it != templates_.end()) return it->second;
  if (root_.empty()) root_ = std::string(GAME_DATA_DIR) + "/resources";
  if (!safeName(name)) return nullptr;
  std::string file = root_ + "/" + name + ".json";
  if (!fs::exists(file)) return nullptr;
  std::string err;
  auto t = SceneBuilder::loadTemplate(name, file, err);
  if (!t) {
    // A failure is not cached: the next request for this name reads the file and logs again.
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
  // Names are gathered in full before any template is loaded, because getTemplate inserts into
  // templates_, which the second loop walks.
  std::vector<std::string> names;
  std::error_code ec;
  if (fs::is_directory(dir, ec))
    for (auto& e : fs::directory_iterator(dir, ec))
      if (e.path().extension() == ".json") names.push_back(e.path().stem().string());
  // Templates added by code under this folder count too.
  for (auto& [n, t] : templates_)
    if (n.rfind(folder + "/", 0) == 0) {
      // The folder and its slash are cut off: "Prefab/Car1" under "Prefab" gives "Car1". The
      // search below keeps a template that is both on disk and in the map from being listed twice.
      // A cached "Prefab/Cars/Red" counts too, as "Cars/Red", although the disk scan does not go
      // into subfolders.
      std::string stem = n.substr(folder.size() + 1);
      if (std::find(names.begin(), names.end(), stem) == names.end()) names.push_back(stem);
    }
  // Directory iteration has no set order, so sorting is what makes the result repeatable.
  // Templates that fail to load are then left out.
  std::sort(names.begin(), names.end());
  for (auto& n : names)
    if (auto t = getTemplate(folder + "/" + n)) out.push_back(t);
  return out;
}

void Resources::loadManifest() {
  if (manifestLoaded_) return;
  // Set before reading, so a missing or unparsable manifest is tried once and not at each lookup;
  // clear() allows another try.
  manifestLoaded_ = true;
  if (root_.empty()) root_ = std::string(GAME_DATA_DIR) + "/resources";
  std::string file = root_ + "/assets.json";
  std::string text;
  if (!readDataFile(file, text)) return;
  json::Document doc;
  std::string err;
  if (!parseDataText(text, file, doc, err)) {
    logError(err);
    return;
  }
  const json::Value& j = doc.root();
  // Each entry is read on its own: a broken one is reported by its place and
  // the others still load.
  auto section = [&](const char* key, auto&& each) {
    // `each` returns false with its reason in `why`, and the reason is logged behind the entry's
    // place, such as "/textures/NAME". A section that is absent is no error.
    const json::Value* entries = j.find(key);
    if (!entries) return;
    if (!entries->isObject()) {
      logError(file + ": at /" + key + ": expected an object of named entries");
      return;
    }
    for (const json::Member& m : entries->members()) {
      const std::string name(m.key);
      if (!m.value.isObject()) {
        logError(file + ": at /" + key + "/" + name + ": expected an object");
        continue;
      }
      std::string why;
      if (!each(name, m.value, why)) logError(file + ": at /" + key + "/" + name + ": " + why);
    }
  };
  section("clips", [&](const std::string& n, const json::Value& v, std::string& why) {
    // The entry is skipped before its values are read, so a broken manifest entry hidden by a
    // code-made clip is not reported.
    if (clips_.count(n)) return true;
    auto c = std::make_shared<AudioClip>();
    c->name = n;
    // A missing length leaves the default 0; a bad one rejects the whole clip, since it is stored
    // only after this check.
    if (const json::Value* l = v.find("length"); l && !num(*l, c->length, why)) return false;
    clips_[n] = c;
    return true;
  });
  section("textures", [&](const std::string& n, const json::Value& v, std::string& why) {
    if (textures_.count(n)) return true;
    auto t = std::make_shared<Texture>();
    t->name = n;
    if (const json::Value* w = v.find("width"); w && !pixels(*w, t->width, why)) return false;
    if (const json::Value* h = v.find("height"); h && !pixels(*h, t->height, why)) return false;
    textures_[n] = t;
    return true;
  });
  section("meshes", [&](const std::string& n, const json::Value&, std::string&) {
    if (meshes_.count(n)) return true;
    auto m = std::make_shared<Mesh>();
    m->name = n;
    meshes_[n] = m;
    return true;
  });
  // The named colours, floats or textures of a material: an object of them.
  const auto named = [](const json::Value& v, const char* key, std::string& why, auto&& each) {
    // An absent group counts as success, so a material may leave out any of the three. The first
    // bad value ends the walk, with `each` having set `why`.
    const json::Value* group = v.find(key);
    if (!group) return true;
    if (!group->isObject()) {
      why = std::string(key) + " must be an object of named values";
      return false;
    }
    for (const json::Member& m : group->members())
      if (!each(std::string(m.key), m.value)) return false;
    return true;
  };
  section("materials", [&](const std::string& n, const json::Value& v, std::string& why) {
    if (materials_.count(n)) return true;
    auto m = std::make_shared<Material>();
    m->name = n;
    m->shader = "Standard";
    if (const json::Value* s = v.find("shader")) {
      if (!s->isString()) {
        why = "shader must be a string";
        return false;
      }
      m->shader = s->str();
    }
    // The groups are read in turn and && stops at the first failure, so `why` keeps that group's
    // reason.
    const bool ok = named(v, "colors", why,
                          [&](const std::string& k, const json::Value& c) {
                            // Alpha starts at 1 and changes only if a fourth number is given: [1,
                            // 0.5, 0] becomes (1, 0.5, 0, 1). Elements after the fourth are
                            // ignored.
                            Rgba col(0, 0, 0, 1);
                            if (!c.isArray() || c.size() < 3) {
                              why = "colour " + k + " must be [r,g,b(,a)]";
                              return false;
                            }
                            if (!num(c[0], col.r, why) || !num(c[1], col.g, why) || !num(c[2], col.b, why) ||
                                (c.size() > 3 && !num(c[3], col.a, why)))
                              return false;
                            m->colors[k] = col;
                            return true;
                          }) &&
                    named(v, "floats", why,
                          [&](const std::string& k, const json::Value& f) {
                            float x = 0;
                            if (!num(f, x, why)) return false;
                            m->floats[k] = x;
                            return true;
                          }) &&
                    named(v, "textures", why, [&](const std::string& k, const json::Value& t) {
                      if (!t.isString()) {
                        why = "texture " + k + " must be a texture name";
                        return false;
                      }
                      // Just the name is kept; whether such a texture exists is not checked here.
                      m->textures[k] = t.str();
                      return true;
                    });
    if (!ok) return false;
    // Stored last, so a material with one bad value is dropped whole instead of being kept half
    // filled.
    materials_[n] = m;
    return true;
  });
}

std::shared_ptr<const AudioClip> Resources::clip(const std::string& name) {
  // Called on each lookup, as the first one may come from any of the four getters; after that it
  // returns at the flag.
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
  // Answers by doing the real lookup, so asking may load a template or the manifest and log their
  // errors. An unknown kind is simply false.
  if (kind == "template") return getTemplate(name) != nullptr;
  if (kind == "clip") return clip(name) != nullptr;
  if (kind == "texture") return texture(name) != nullptr;
  if (kind == "mesh") return mesh(name) != nullptr;
  if (kind == "material") return material(name) != nullptr;
  return false;
}

}  // namespace eng
