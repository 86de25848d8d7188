/*
 * Guards writes to a picture element: a NaN fill amount or an unknown texture name is reported and
 * leaves the old value in place.
 */
#include "engine/ui/image.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/report.h"
#include "engine/scene/scene_object.h"

namespace eng {

void Image::setFill(float amount) {
  if (std::isnan(amount)) {
    report({.module = "Image",
            .place = object().path(),
            .message = "fill amount is not a number; kept " + std::to_string(fill_)});
    return;
  }
  // 1.5 is stored as 1 and -0.2 as 0. NaN would fail both comparisons and be stored.
  fill_ = amount < 0 ? 0.0f : amount > 1 ? 1.0f : amount;
}

bool Image::setPicture(const std::string& textureName) {
  auto t = resources().texture(textureName);
  if (!t) {
    report({.module = "Image", .place = object().path(), .message = "no texture named \"" + textureName + "\""});
    return false;
  }
  picture = std::move(t);
  return true;
}

}  // namespace eng
