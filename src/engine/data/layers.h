#pragma once
// Layer names of the scene data and masks made of them.

#include <string>
#include <string_view>
#include <vector>

namespace eng {

// Named layers ("Default" = 0 ... "EyeCamLayer", "DestroyableObject").
int layerByName(std::string_view name);
std::string layerName(int layer);
// Bit mask of the named layers.
int layerMask(const std::vector<std::string>& names);

}  // namespace eng
