/*
 * Keeps a renderer's own material values and works out its box in world space. Access by property
 * name goes through one lookup, materialValue, which settles whether the name is a colour, a float
 * or a texture offset; setMaterialValue asks it first and then writes through the matching typed
 * setter. The world box is cached and rebuilt when the object's stamp or the local bounds differ
 * from those it was made from.
 */
#include "engine/render/renderer.h"

#include <cmath>

#include "engine/scene/scene_object.h"

namespace eng {

void Renderer::setSharedMaterial(std::shared_ptr<const Material> m) {
  // The copy must come before the move, which leaves `m` empty. Values written earlier through
  // this renderer are lost here.
  material_ = m ? *m : Material{};
  shared_ = std::move(m);
}

Rgba Renderer::getColor(const std::string& name) const {
  // Uses find, not [], so that reading a missing name does not create it and make materialValue
  // report it as present.
  auto it = material_.colors.find(name);
  return it == material_.colors.end() ? Rgba::white() : it->second;
}

void Renderer::setColor(const std::string& name, Rgba c) { material_.colors[name] = c; }

float Renderer::getFloat(const std::string& name) const {
  auto it = material_.floats.find(name);
  return it == material_.floats.end() ? 0.0f : it->second;
}

void Renderer::setFloat(const std::string& name, float v) { material_.floats[name] = v; }

namespace {
std::string materialKey(const std::string& name) { return name == "color" ? "_Color" : name; }
}  // namespace

// A property is looked up as a colour, then a float, then a texture offset
// (a texture without an offset reads (0, 0)); "color" is the main colour,
// which reads white even when the material does not name it.
bool Renderer::materialValue(const std::string& name, Value& out, std::string& err) const {
  std::string prop = materialKey(name);
  if (material_.colors.count(prop) || prop == "_Color")
    out = Value(getColor(prop));
  else if (material_.floats.count(prop))
    out = Value(getFloat(prop));
  else if (material_.textureOffsets.count(prop) || material_.textures.count(prop))
    out = Value(getTextureOffset(prop));
  else
    return err = "the material of " + object().path() + " has no property '" + name + "'", false;
  return true;
}

bool Renderer::setMaterialValue(const std::string& name, const Value& v, std::string& err) {
  // The kind of the present value decides what `v` must be, so a write cannot change a property's
  // kind. A texture without an offset reads as Vec2, so its first write adds the offset entry.
  Value now;
  if (!materialValue(name, now, err)) return false;
  std::string prop = materialKey(name);
  if (now.is<float>()) {
    float f;
    if (!v.toFloat(f)) return err = "expected a number, found " + v.toString(), false;
    setFloat(prop, f);
    return true;
  }
  if (now.is<Vec2>()) {
    auto off = v.as<Vec2>();
    if (!off) return err = "expected a texture offset (x, y), found " + v.toString(), false;
    setTextureOffset(prop, *off);
    return true;
  }
  auto col = v.as<Rgba>();
  if (!col) return err = "expected a colour (r, g, b, a), found " + v.toString(), false;
  setColor(prop, *col);
  return true;
}

Vec2 Renderer::getTextureOffset(const std::string& name) const {
  auto it = material_.textureOffsets.find(name);
  return it == material_.textureOffsets.end() ? Vec2() : it->second;
}

void Renderer::setTextureOffset(const std::string& name, Vec2 offset) { material_.textureOffsets[name] = offset; }

Bounds Renderer::worldBounds() const {
  const SceneObject& o = object();
  const uint64_t stamp = o.worldStamp();
  // `bounds` is a public field that can change without the object's stamp moving, so both are
  // compared.
  if (stamp == boxStamp_ && bounds.center == boxFrom_.center && bounds.size == boxFrom_.size) return box_;
  const Quat q = o.rotation();
  const Vec3 s = o.lossyScale();
  const Vec3 e = bounds.extents();
  // Each local half axis, moved into the world; the box around them reaches
  // as far as the sum of their absolute parts.
  const Vec3 ax = q * Vec3(s.x * e.x, 0, 0);
  const Vec3 ay = q * Vec3(0, s.y * e.y, 0);
  const Vec3 az = q * Vec3(0, 0, s.z * e.z);
  // Without the absolute values, parts of opposite sign would cancel. For half sizes (1, 2, 1)
  // turned 90 degrees about z, the axes become (0, 1, 0), (-2, 0, 0) and (0, 0, 1), so reach is
  // (2, 1, 1) and the box size (4, 2, 2).
  const Vec3 reach{std::fabs(ax.x) + std::fabs(ay.x) + std::fabs(az.x),
                   std::fabs(ax.y) + std::fabs(ay.y) + std::fabs(az.y),
                   std::fabs(ax.z) + std::fabs(ay.z) + std::fabs(az.z)};
  boxStamp_ = stamp;
  boxFrom_ = bounds;
  box_ = {o.transformPoint(bounds.center), reach * 2.0f};
  return box_;
}

}  // namespace eng
