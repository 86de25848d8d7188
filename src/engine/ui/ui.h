#pragma once
// The UI widgets: `Text`, `Image`, `Button`, the `ColorGradient` value type,
// and the UI service (pointer over elements).

#include "engine/ui/button.h"
#include "engine/ui/color_gradient.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_service.h"

namespace eng {

// Registers Text, Image and Button with the class registry (once; later
// calls do nothing). Call before loading scene data that uses them.
void registerUiClasses();

}  // namespace eng
