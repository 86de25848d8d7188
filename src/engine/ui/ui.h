#pragma once
// The UI widgets: `Text`, `Image`, `Button`, the `ColorGradient` value type,
// and the UI service (pointer over elements).

#include "engine/ui/button.h"
#include "engine/ui/color_gradient.h"
#include "engine/ui/image.h"
#include "engine/ui/tap.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_service.h"
