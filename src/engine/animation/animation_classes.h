#pragma once
// Animation: the `Animator` parameter recorder and the legacy `Animation`
// clip player.

#include "engine/animation/animation.h"
#include "engine/animation/animator.h"

namespace eng {

// Registers Animator and Animation with the class registry (once; later
// calls do nothing). Call before loading scene data that uses them.
void registerAnimationClasses();

}  // namespace eng
