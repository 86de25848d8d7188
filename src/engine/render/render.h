#pragma once
// Render data: cameras, renderers and meshes, lights, particle systems, and
// the render service (visibility reports, full-screen image effects).

#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_service.h"
#include "engine/render/renderer.h"
