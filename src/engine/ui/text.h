#pragma once
// A UI label. Shown while the component is enabled on an active object; the
// game reads and writes `text` (scores, timers, messages).

#include <cstdint>
#include <string>

#include "engine/math/rgba.h"
#include "engine/reflect/class_info.h"

namespace eng {

class Text : public Component {
 public:
  std::string text;
  Rgba color = Rgba(0.196f, 0.196f, 0.196f, 1);
  int32_t fontSize = 14;

  static void bind(ClassBinder<Text>& b) {
    b.field("text", &Text::text).field("color", &Text::color).field("fontSize", &Text::fontSize);
  }
};

}  // namespace eng
