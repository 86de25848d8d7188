#pragma once
// An off-screen image that full-screen effects read from and draw into. The
// headless engine keeps no pixels: a texture is its name and size, and what
// is drawn into it is recorded by the render service.

#include <string>

namespace eng {

class RenderTexture {
 public:
  RenderTexture() = default;
  RenderTexture(std::string name, int width, int height) : name_(std::move(name)), width_(width), height_(height) {}

  const std::string& name() const { return name_; }
  int width() const { return width_; }
  int height() const { return height_; }
  void resize(int width, int height) {
    width_ = width;
    height_ = height;
  }

 private:
  std::string name_;
  int width_ = 0, height_ = 0;
};

}  // namespace eng
