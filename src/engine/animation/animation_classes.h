#pragma once
// Animation: the `Animator` parameter recorder and the legacy `Animation`
// clip player.

#include "engine/animation/animation.h"
#include "engine/animation/animator.h"
