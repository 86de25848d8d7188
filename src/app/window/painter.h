#pragma once
// The window's drawing kit on OpenGL 3.3 core: lit greybox shapes, flat 2D
// boxes, wedges and text (SDL2_ttf). Every frame is drawn into an off-screen
// buffer, then copied to the window, so the last frame can be read back for a
// screenshot whatever the window system did with its own buffer.
//
// Needs a current GL context for its whole life; main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/window/gl_math.h"
#include "app/window/ui_layout.h"
#include "engine/math/rgba.h"

namespace app::window {

enum class Shape { Box, Sphere, Cylinder, Plane, Count };

// The shape drawn for a mesh of that name: spheres for "Sphere", rocks and
// balls, cylinders for "Cylinder", flat quads for "Plane" and "Quad", a box
// for anything else (cars, characters, "Cube").
Shape shapeForMesh(const std::string& meshName);

class Painter {
 public:
  Painter();
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  // Compiles the shaders and builds the shapes; false with `err` set when
  // the context or the font cannot serve.
  bool init(const std::string& fontFile, std::string& err);

  // Starts a frame of `w` x `h` pixels cleared to `clear`.
  void beginFrame(int w, int h, eng::Rgba clear);
  // Copies the frame to the window's back buffer.
  void present();
  // The last frame, RGBA, top row first.
  std::vector<uint8_t> readPixels(int& w, int& h) const;

  // --- 3D ---
  void setView(const Mat4& viewProjection);
  // `dir` is the direction the light travels.
  void setLight(eng::Vec3 dir, eng::Rgba color, float ambient);
  // Lights that shine from a point, fading to nothing at `range` (a blast's
  // flash); `color` already scaled by the intensity. The first
  // `kMaxPointLights` are used.
  struct PointLight {
    eng::Vec3 position;
    eng::Rgba color;
    float range = 10;
  };
  static constexpr size_t kMaxPointLights = 4;
  void setPointLights(const std::vector<PointLight>& lights);
  // `model` without its scale in `rotation`, for the normals: shape space
  // is the unit box around the origin.
  void drawShape(Shape s, const Mat4& model, const Mat4& normalModel, eng::Rgba color);

  // --- 2D, in pixels from the bottom left ---
  void begin2d();
  void fillRect(Rect r, eng::Rgba c);
  void outlineRect(Rect r, eng::Rgba c, float width = 1);
  // A pie of `fill` (0..1) of the full turn, clockwise from the top.
  void wedge(Rect r, float fill, eng::Rgba c);
  // Text centred in `r` (or from its left edge), clipped to nothing.
  void text(const std::string& s, int fontSize, eng::Rgba c, Rect r, bool centred = true);
  void measure(const std::string& s, int fontSize, float& w, float& h);

  int width() const { return w_; }
  int height() const { return h_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int w_ = 0, h_ = 0;
};

}  // namespace app::window
