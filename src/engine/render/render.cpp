/*
 * Adds the five render component types to the class registry under their text names.
 */
#include "engine/render/render.h"

namespace eng {

void registerRenderClasses() {
  classes().add<Camera>("Camera");
  classes().add<Renderer>("Renderer");
  classes().add<MeshFilter>("MeshFilter");
  classes().add<Light>("Light");
  classes().add<ParticleSystem>("ParticleSystem");
}

}  // namespace eng
