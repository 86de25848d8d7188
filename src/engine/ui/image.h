#pragma once
// A UI picture: tint colour, an override picture and a fill amount (bars,
// radial timers).

#include <memory>
#include <string>

#include "engine/math/rgba.h"
#include "engine/reflect/class_info.h"
#include "engine/resources/resources.h"

namespace eng {

class Image : public Component {
 public:
  Rgba color = Rgba::white();
  // Null: the element shows its own picture.
  std::shared_ptr<const Texture> picture;
  // A dialog's backdrop: while shown, taps reach nothing drawn before it
  // (see tap.h).
  bool blocksTaps = false;

  // Fill amount, 0..1. Writes clamp into that range; a value that is not a
  // number is refused with a log line and the amount stays as it was.
  float fill() const { return fill_; }
  void setFill(float amount);
  // Sets `picture` to the texture of that name; an unknown name is logged and
  // the picture stays as it was. Returns whether it changed.
  bool setPicture(const std::string& textureName);

  static void bind(ClassBinder<Image>& b) {
    b.property("fill", &Image::fill, &Image::setFill).field("color", &Image::color).field("picture", &Image::picture)
        .field("blocksTaps", &Image::blocksTaps);
  }

 private:
  float fill_ = 1;
};

}  // namespace eng
