/*
 * Describes the camera module to the engine: its name, the "engine" module it lists, and a
 * callback that adds the camera components to a registry.
 */
#include "cameras/module.h"

#include "cameras/camer_controller.h"
#include "cameras/camera_control.h"
#include "cameras/camera_follow.h"
#include "cameras/camera_look_at.h"
#include "cameras/look_at_cam.h"
#include "cameras/smooth_camera_orbit.h"
#include "cameras/smooth_mouse_look.h"
#include "engine/reflect/class_info.h"

const eng::Module& camerasModule() {
  // Built on the first call and kept, so the returned reference stays valid afterwards.
  static const eng::Module m{"cameras", {"engine"}, [](eng::ClassRegistry& r) {
                               r.add<CamerController, CameraLookAt, LookAtCam>();
                               r.add<SmoothMouseLook, SmoothCameraOrbit>();
                               r.add<CameraFollow>();
                               r.add<CameraControl>();
                             }};
  return m;
}
