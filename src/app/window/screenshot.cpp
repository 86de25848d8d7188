// PNG files of the window's frames (stb image write, kept private to this
// file so no other copy of it can clash).

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

#include "app/window/window_front_end.h"

namespace app::window {

bool WindowFrontEnd::writePng(const std::string& path, std::string& err) const {
  int w = 0, h = 0;
  std::vector<uint8_t> px = readPixels(w, h);
  if (px.empty()) {
    err = "no frame has been drawn yet";
    return false;
  }
  if (!stbi_write_png(path.c_str(), w, h, 4, px.data(), w * 4)) {
    err = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace app::window
