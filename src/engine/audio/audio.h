#pragma once
// Audio: the `AudioSource` component and the audio service.

#include "engine/audio/audio_service.h"
#include "engine/audio/audio_source.h"

namespace eng {

// Registers AudioSource with the class registry (once; later calls do
// nothing). Call before loading scene data that uses it.
void registerAudioClasses();

}  // namespace eng
