#include "engine/ui/image.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/scene/scene_object.h"

namespace eng {

void Image::setFill(float amount) {
  if (std::isnan(amount)) {
    logError("Image " + object().path() + ": fill amount is not a number; kept " + std::to_string(fill_));
    return;
  }
  fill_ = amount < 0 ? 0.0f : amount > 1 ? 1.0f : amount;
}

bool Image::setPicture(const std::string& textureName) {
  auto t = resources().texture(textureName);
  if (!t) {
    logError("Image " + object().path() + ": no texture named \"" + textureName + "\"");
    return false;
  }
  picture = std::move(t);
  return true;
}

}  // namespace eng
