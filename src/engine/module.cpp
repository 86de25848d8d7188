/*
 * Bundles the engine's component classes and services into one `Module` value. One stored callback
 * adds the classes to the `ClassRegistry` it is given, the other installs the services on an
 * `Engine`, in the order listed.
 */
#include "engine/module.h"

#include "engine/animation/animation_classes.h"
#include "engine/audio/audio.h"
#include "engine/input/input.h"
#include "engine/input/pointer_service.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/physics.h"
#include "engine/reflect/class_info.h"
#include "engine/render/render.h"
#include "engine/scene/scene_events.h"
#include "engine/ui/ui.h"

namespace eng {

const Module& engineModule() {
  // Built on the first call and shared by later ones, so the returned reference stays valid until
  // static destruction at exit.
  static const Module m{"engine",
                        {},
                        [](ClassRegistry& r) {
                          // A new engine component class has to be added to this list for this
                          // module to register it.
                          r.add<Text, Image, Button>();
                          r.add<SceneEvents>();
                          r.add<Camera, Renderer, MeshFilter, Light, ParticleSystem>();
                          r.add<AudioSource>();
                          r.add<Rigidbody, Collider, BoxCollider, SphereCollider, CapsuleCollider, WheeledVehicle>();
                          r.add<Animator, Animation>();
                          r.add<NavMeshSettings, NavMeshSource, NavAgent>();
                        },
                        [](Engine& e) {
                          installInput(e);
                          installUi(e);
                          installRender(e);
                          installAudio(e);
                          installPhysics(e);
                          installPointer(e);
                          installNavigation(e);
                        }};
  return m;
}

}  // namespace eng
