#pragma once
// What draws an object: `Renderer` (material and bounds), `MeshFilter` (the
// mesh it draws).
//
// A renderer holds its own copy of its material: setting `sharedMaterial`
// copies the resource, and every write through the renderer (colours,
// floats, texture offsets) changes that copy only, never the resource nor
// another renderer that uses it.

#include <memory>
#include <string>

#include "engine/math/rgba.h"
#include "engine/math/vec2.h"
#include "engine/reflect/class_info.h"
#include "engine/render/bounds.h"
#include "engine/resources/resources.h"

namespace eng {

class Renderer : public Component {
 public:
  // In the object's space; a unit box at the object by default. Used for
  // visibility.
  Bounds bounds;

  // The resource it was set from (null: none).
  std::shared_ptr<const Material> sharedMaterial() const { return shared_; }
  // Replaces the own copy with a copy of `m` (an empty material for null).
  void setSharedMaterial(std::shared_ptr<const Material> m);
  // The own copy.
  Material& material() { return material_; }
  const Material& material() const { return material_; }

  // Named properties of the own copy. Missing colours read white, missing
  // floats 0, missing offsets (0, 0).
  Rgba getColor(const std::string& name) const;
  void setColor(const std::string& name, Rgba c);
  float getFloat(const std::string& name) const;
  void setFloat(const std::string& name, float v);
  Vec2 getTextureOffset(const std::string& name) const;
  void setTextureOffset(const std::string& name, Vec2 offset);
  // The main colour, "_Color".
  Rgba color() const { return getColor("_Color"); }
  void setColor(Rgba c) { setColor("_Color", c); }

  // `bounds` in world space: the axis-aligned box around the moved,
  // rotated and scaled local box.
  Bounds worldBounds() const;
  // Seen by some camera at the last render phase.
  bool isVisible() const { return visible_; }

  // `material.NAME`: a named colour, float or texture offset of the own copy ("color" is
  // the main colour); false with `err` for a name the material lacks or a
  // value of the wrong kind.
  bool materialValue(const std::string& name, Value& out, std::string& err) const;
  bool setMaterialValue(const std::string& name, const Value& v, std::string& err);

  static void bind(ClassBinder<Renderer>& b) {
    b.field("bounds", &Renderer::bounds)
        .property("sharedMaterial", &Renderer::sharedMaterial, &Renderer::setSharedMaterial)
        .property("color", &Renderer::color, &Renderer::setColor)
        .keyed("material", &Renderer::materialValue, &Renderer::setMaterialValue);
  }

  // The render service lists the live ones.
  static constexpr bool kLiveReported = true;

 private:
  friend class RenderService;
  uint32_t liveIndex_ = UINT32_MAX;  // in the render service's list
  // The last world box, for the object's world stamp and `bounds` it was
  // worked out from.
  mutable uint64_t boxStamp_ = 0;
  mutable Bounds boxFrom_, box_;
  std::shared_ptr<const Material> shared_;
  Material material_;
  bool visible_ = false;
  uint64_t seenPass_ = 0;  // render pass in which a camera saw it
};

class MeshFilter : public Component {
 public:
  std::shared_ptr<const Mesh> mesh;

  static void bind(ClassBinder<MeshFilter>& b) { b.field("mesh", &MeshFilter::mesh); }
};

}  // namespace eng
