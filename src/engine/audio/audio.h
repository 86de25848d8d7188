#pragma once
// Audio: the `AudioSource` component and the audio service.

#include "engine/audio/audio_service.h"
#include "engine/audio/audio_source.h"
