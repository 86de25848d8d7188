/*
 * Registers the animator and the legacy clip player under their class names.
 */
#include "engine/animation/animation_classes.h"

namespace eng {

void registerAnimationClasses() {
  classes().add<Animator>("Animator");
  classes().add<Animation>("Animation");
}

}  // namespace eng
